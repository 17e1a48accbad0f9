#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <stb/stb_truetype.h>

#include "platform/render/Canvas.h"

namespace platform::render {

// One RGBA texture holding every generated sprite and the baked glyphs of the interface
// font, so the whole interface draws with a single texture and a single draw call.
class Atlas {
 public:
  struct Region {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // v0 is the top row
    int w = 0, h = 0;
  };
  struct Glyph {
    float x0, y0, x1, y1;  // offsets from the pen in pixels at the baked size, y down
    float u0, v0, u1, v1;
    float advance;
  };

  static constexpr int kSize = 4096;
  static constexpr int kFontRows = 1024;

  // Loads the font (DejaVu Sans Bold) and bakes it; throws when no font file can be read.
  explicit Atlas(const std::string& fontPath);

  // Adds a picture under a name (replacing nothing: the first one stays). False when full.
  bool add(const std::string& name, const Canvas& c);
  const Region* find(std::string_view name) const;
  const Region& white() const { return white_; }

  // Glyph lookup for a wanted pixel size: picks the baked size and returns the scale to it.
  const Glyph* glyph(std::uint32_t codepoint, float px, float& scale) const;
  float lineHeight(float px) const { return px * 1.2f; }
  float ascent(float px) const { return px * ascentRatio_; }
  float measure(std::string_view utf8, float px) const;

  const std::vector<unsigned char>& fontData() const { return font_; }
  const std::uint8_t* pixels() const { return px_.data(); }
  // Rows changed since the last call (for a partial upload); empty range when none.
  bool takeDirty(int& y0, int& y1);

 private:
  struct Baked {
    float px;
    std::unordered_map<std::uint32_t, Glyph> glyphs;
  };
  const Baked& pick(float px, float& scale) const;

  std::vector<unsigned char> font_;
  std::vector<std::uint8_t> px_;
  std::vector<Baked> baked_;
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, Region, NameHash, std::equal_to<>>
      regions_;  // looked up without copying names
  Region white_;
  float ascentRatio_ = 0.8f;
  int shelfX_ = 0, shelfY_ = kFontRows, shelfH_ = 0;
  int dirtyY0_ = 0, dirtyY1_ = kSize;
};

}  // namespace platform::render

namespace platform::render {
// Path of the interface font (DejaVu Sans, bold or regular): $ELEVEN_FONT, then the usual
// system font folders. Empty when none is found.
std::string findUiFont(bool bold = true);
}  // namespace platform::render
