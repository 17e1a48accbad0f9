/*
 * Packs glyphs and pictures into one square RGBA image, so that text and sprites can be drawn from
 * a single texture. The constructor bakes the font at three sizes and adds a white patch; add then
 * places pictures on shelves from left to right and records their texture coordinates. Each
 * picture widens a range of changed rows, which takeDirty hands out and resets. Text lookups
 * choose a baked size and return the scale to apply to it. A separate helper looks for a usable
 * font file.
 */
#include "platform/render/Atlas.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <stb/stb_rect_pack.h>

namespace platform::render {
namespace {

// Latin, Latin-1, Latin Extended-A, the horned vowels and the Vietnamese tone-marked letters.
const int kRanges[][2] = {{32, 126}, {160, 255}, {256, 383}, {416, 417}, {431, 432}, {0x1EA0, 0x1EF9}};

}  // namespace

Atlas::Atlas(const std::string& fontPath) : px_(size_t(kSize) * size_t(kSize) * 4, 0) {
  std::ifstream in(fontPath, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open font " + fontPath);
  font_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, font_.data(), stbtt_GetFontOffsetForIndex(font_.data(), 0)))
    throw std::runtime_error("not a TrueType font: " + fontPath);
  int asc, desc, gap;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  // Descent is negative in stb_truetype, so asc - desc is the full height: 1900 and -500 give 1900
  // / 2400 = 0.79.
  ascentRatio_ = float(asc) / float(asc - desc);

  std::vector<unsigned char> alpha(size_t(kSize) * size_t(kFontRows));
  stbtt_pack_context pc;
  if (!stbtt_PackBegin(&pc, alpha.data(), kSize, kFontRows, 0, 1, nullptr))
    throw std::runtime_error("font pack failed");
  // Must stay in rising order: pick stops at the first size that is large enough and takes the
  // last as the largest.
  const float sizes[] = {18.0f, 30.0f, 54.0f};
  for (float size : sizes) {
    Baked b{size, {}};
    for (auto& r : kRanges) {
      int n = r[1] - r[0] + 1;
      std::vector<stbtt_packedchar> chars(static_cast<size_t>(n));
      stbtt_PackFontRange(&pc, font_.data(), 0, size, r[0], n, chars.data());
      for (int i = 0; i < n; ++i) {
        const stbtt_packedchar& p = chars[size_t(i)];
        // Offsets and advance stay in pixels of the baked size, so users multiply them by the
        // scale from glyph; the corners become fractions of the texture.
        Glyph g{p.xoff,
                p.yoff,
                p.xoff2,
                p.yoff2,
                float(p.x0) / kSize,
                float(p.y0) / kSize,
                float(p.x1) / kSize,
                float(p.y1) / kSize,
                p.xadvance};
        b.glyphs.emplace(std::uint32_t(r[0] + i), g);
      }
    }
    baked_.push_back(std::move(b));
  }
  stbtt_PackEnd(&pc);
  // Coverage goes into alpha over plain white, so a drawing colour can tint the glyphs. Both
  // buffers have rows of kSize, so index i means the same texel in each.
  for (size_t i = 0; i < alpha.size(); ++i) {
    std::uint8_t* p = &px_[i * 4];
    p[0] = p[1] = p[2] = 255;
    p[3] = alpha[i];
  }
  Canvas w(4, 4, Vec4(1));
  add("render/white", w);
  white_ = *find("render/white");
  // Sample the middle of the white patch so filtering never reaches its neighbours.
  float cu = (white_.u0 + white_.u1) * 0.5f, cv = (white_.v0 + white_.v1) * 0.5f;
  white_.u0 = white_.u1 = cu;
  white_.v0 = white_.v1 = cv;
}

// Returns true if the name is already present, keeping the old picture, and false if there is no
// room. Two spare pixels on the right and below separate neighbours: after a 128 wide picture at x
// = 0 the next starts at 130. A shelf is as high as its tallest picture, and a full one is closed
// for good.
bool Atlas::add(const std::string& name, const Canvas& c) {
  if (regions_.count(name)) return true;
  const int pad = 2;
  int w = c.width() + pad, h = c.height() + pad;
  if (shelfX_ + w > kSize) {
    shelfX_ = 0;
    shelfY_ += shelfH_;
    shelfH_ = 0;
  }
  if (shelfY_ + h > kSize || w > kSize) return false;
  int x = shelfX_, y = shelfY_;
  for (int row = 0; row < c.height(); ++row)
    std::copy_n(c.pixels() + size_t(row) * size_t(c.width()) * 4, size_t(c.width()) * 4,
                &px_[(size_t(y + row) * kSize + size_t(x)) * 4]);
  shelfX_ += w;
  shelfH_ = std::max(shelfH_, h);
  // Half-texel inset keeps bilinear sampling inside the picture.
  Region r{(float(x) + 0.5f) / kSize,
           (float(y) + 0.5f) / kSize,
           (float(x + c.width()) - 0.5f) / kSize,
           (float(y + c.height()) - 0.5f) / kSize,
           c.width(),
           c.height()};
  regions_.emplace(name, r);
  dirtyY0_ = std::min(dirtyY0_, y);
  dirtyY1_ = std::max(dirtyY1_, y + c.height());
  return true;
}

const Atlas::Region* Atlas::find(std::string_view name) const {
  auto it = regions_.find(name);
  return it == regions_.end() ? nullptr : &it->second;
}

// Takes the first baked size of at least 85% of the request, allowing slight enlargement. For 34
// the limit is 28.9, so 30 is used at scale 1.13; for 40 it is 34, so 54 is used at 0.74. Beyond
// that the largest is stretched.
const Atlas::Baked& Atlas::pick(float px, float& scale) const {
  const Baked* best = &baked_.back();
  for (const Baked& b : baked_)
    if (b.px >= px * 0.85f) {
      best = &b;
      break;
    }
  scale = px / best->px;
  return *best;
}

const Atlas::Glyph* Atlas::glyph(std::uint32_t cp, float px, float& scale) const {
  const Baked& b = pick(px, scale);
  auto it = b.glyphs.find(cp);
  // Characters that were not baked show as a question mark.
  if (it == b.glyphs.end()) it = b.glyphs.find('?');
  return it == b.glyphs.end() ? nullptr : &it->second;
}

float Atlas::measure(std::string_view s, float px) const {
  float w = 0, best = 0;
  for (size_t i = 0; i < s.size();) {
    // nextCodepoint moves i forward; the loop has no step of its own.
    std::uint32_t cp = nextCodepoint(s, i);
    if (cp == '\n') {
      best = std::max(best, w);
      w = 0;
      continue;
    }
    float scale;
    if (const Glyph* g = glyph(cp, px, scale)) w += g->advance * scale;
  }
  // The last line has no newline to close it, so it is compared here.
  return std::max(best, w);
}

bool Atlas::takeDirty(int& y0, int& y1) {
  if (dirtyY1_ <= dirtyY0_) return false;
  y0 = dirtyY0_;
  y1 = dirtyY1_;
  // An empty range, upside down on purpose, so that the min and max in add take the next picture's
  // rows as they are.
  dirtyY0_ = kSize;
  dirtyY1_ = 0;
  return true;
}

}  // namespace platform::render

#include <sys/stat.h>
#include <cstdlib>

namespace platform::render {

std::string findUiFont(bool bold) {
  auto exists = [](const std::string& p) {
    struct stat st;
    return !p.empty() && stat(p.c_str(), &st) == 0;
  };
  // The environment variable wins over the bold flag, but only if its path exists.
  if (const char* env = std::getenv("ELEVEN_FONT"); env && exists(env)) return env;
  const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
  for (const char* dir : {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/TTF/",
                          "/usr/share/fonts/dejavu/", "/usr/local/share/fonts/", "/Library/Fonts/"}) {
    std::string p = std::string(dir) + file;
    if (exists(p)) return p;
  }
  return {};
}

}  // namespace platform::render
