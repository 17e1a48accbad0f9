#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace platform::render {

using core::Vec2;
using core::Vec4;

// A small RGBA8 picture drawn by code (flags, button faces, the mini-map). Coordinates are
// pixels from the top-left corner; every shape is anti-aliased by its distance field and
// blended over what is there.
class Canvas {
 public:
  Canvas(int w, int h, Vec4 fill = Vec4(0));
  int width() const { return w_; }
  int height() const { return h_; }
  const std::uint8_t* pixels() const { return px_.data(); }
  Vec4 at(int x, int y) const;

  void fill(Vec4 c);
  void rect(float x0, float y0, float x1, float y1, Vec4 c);
  void roundedRect(float x0, float y0, float x1, float y1, float radius, Vec4 c);
  void disc(float cx, float cy, float r, Vec4 c);
  void ring(float cx, float cy, float r, float width, Vec4 c);
  void line(float x0, float y0, float x1, float y1, float width, Vec4 c);  // round caps
  void triangle(Vec2 a, Vec2 b, Vec2 c, Vec4 col);
  void star(float cx, float cy, float r, Vec4 c, float rotationDeg = 0);
  // An arrow from (x0,y0) to (x1,y1) with a head of the given size.
  void arrow(float x0, float y0, float x1, float y1, float width, float head, Vec4 c);
  // Radial alpha falloff (shadows): alpha(r) = c.a * (1 - (r/R)^2)^2.
  void blob(float cx, float cy, float r, Vec4 c);
  // Text from a TrueType font; (x, baseline) is the left end, or the centre when centred.
  void text(const std::vector<unsigned char>& font, std::string_view utf8, float x, float baseline, float px,
            Vec4 c, bool centred = true);

  // Blends colour c with the given coverage 0..1 into pixel (x, y).
  void blend(int x, int y, Vec4 c, float coverage);
  // Runs a signed distance (negative inside) over a box and blends the covered pixels.
  void shade(float x0, float y0, float x1, float y1, const std::function<float(float, float)>& sdf, Vec4 c);

 private:
  int w_, h_;
  std::vector<std::uint8_t> px_;
};

// Decodes one UTF-8 code point at s[i], advancing i; malformed bytes read as U+FFFD.
std::uint32_t nextCodepoint(std::string_view s, size_t& i);

}  // namespace platform::render
