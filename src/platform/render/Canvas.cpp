/*
 * Draws shapes and text on the CPU into one row-major array of RGBA bytes. The hard-edged shapes
 * hand shade() a bounding box and a signed distance function; shade() turns distance into coverage
 * and passes it to blend(), which does the clipping and alpha compositing. The soft blob and the
 * glyph bitmaps skip the distance step and call blend() directly. Later calls paint over earlier
 * ones, so drawing order decides what ends up on top.
 */
#include "platform/render/Canvas.h"

#include <algorithm>
#include <cmath>

#include <stb/stb_truetype.h>

namespace platform::render {

Canvas::Canvas(int w, int h, Vec4 fill) : w_(w), h_(h), px_(size_t(w) * size_t(h) * 4) { this->fill(fill); }

// Unlike blend(), this does no bounds check: x must lie in 0..width-1 and y in 0..height-1.
Vec4 Canvas::at(int x, int y) const {
  const std::uint8_t* p = &px_[(size_t(y) * size_t(w_) + size_t(x)) * 4];
  return Vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

// Overwrites alpha as well as colour instead of blending. Adding 0.5 rounds to the nearest byte,
// so 0.5 is stored as 128.
void Canvas::fill(Vec4 c) {
  for (size_t i = 0; i < px_.size(); i += 4)
    for (int k = 0; k < 4; ++k)
      px_[i + size_t(k)] = std::uint8_t(std::clamp(c[k], 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Composites c over the pixel with straight (not premultiplied) alpha. Half-covered opaque white
// over opaque black gives a = 0.5, oa = 1 and oc = 0.5, stored as 128. Over a fully transparent
// pixel the colour stays c and only alpha drops, so edges pick up no dark fringe.
void Canvas::blend(int x, int y, Vec4 c, float coverage) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_ || coverage <= 0.0f) return;
  float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
  std::uint8_t* p = &px_[(size_t(y) * size_t(w_) + size_t(x)) * 4];
  float da = p[3] / 255.0f;
  float oa = a + da * (1.0f - a);
  for (int k = 0; k < 3; ++k) {
    float dc = p[k] / 255.0f;
    // Dividing by oa undoes the alpha weighting; the test covers the case where both alphas are
    // zero.
    float oc = oa > 0 ? (c[k] * a + dc * da * (1.0f - a)) / oa : 0.0f;
    p[k] = std::uint8_t(std::clamp(oc, 0.0f, 1.0f) * 255.0f + 0.5f);
  }
  p[3] = std::uint8_t(oa * 255.0f + 0.5f);
}

void Canvas::shade(float x0, float y0, float x1, float y1, const std::function<float(float, float)>& sdf,
                   Vec4 c) {
  // The box grows by at least a pixel on each side to take in partly covered edge pixels, then is
  // clipped to the picture.
  int ix0 = std::max(0, int(std::floor(x0)) - 1), iy0 = std::max(0, int(std::floor(y0)) - 1);
  int ix1 = std::min(w_ - 1, int(std::ceil(x1)) + 1), iy1 = std::min(h_ - 1, int(std::ceil(y1)) + 1);
  for (int y = iy0; y <= iy1; ++y)
    for (int x = ix0; x <= ix1; ++x) {
      // Sampling at the pixel centre makes the edge a ramp one pixel wide: distance -0.5 gives
      // coverage 1, 0 gives 0.5 and +0.5 gives 0.
      float d = sdf(float(x) + 0.5f, float(y) + 0.5f);
      blend(x, y, c, std::clamp(0.5f - d, 0.0f, 1.0f));
    }
}

void Canvas::rect(float x0, float y0, float x1, float y1, Vec4 c) {
  float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f, hx = (x1 - x0) * 0.5f, hy = (y1 - y0) * 0.5f;
  shade(
      x0, y0, x1, y1,
      [=](float x, float y) { return std::max(std::fabs(x - cx) - hx, std::fabs(y - cy) - hy); }, c);
}

void Canvas::roundedRect(float x0, float y0, float x1, float y1, float r, Vec4 c) {
  // The shape is an inner box grown by r, which rounds the corners. For a 10 by 10 box with r = 2,
  // hx and hy are 3; a radius above half the shorter side would make one negative.
  float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f, hx = (x1 - x0) * 0.5f - r, hy = (y1 - y0) * 0.5f - r;
  shade(
      x0, y0, x1, y1,
      [=](float x, float y) {
        float qx = std::max(std::fabs(x - cx) - hx, 0.0f), qy = std::max(std::fabs(y - cy) - hy, 0.0f);
        float outside = std::sqrt(qx * qx + qy * qy);
        float inside = std::min(std::max(std::fabs(x - cx) - hx, std::fabs(y - cy) - hy), 0.0f);
        return outside + inside - r;
      },
      c);
}

void Canvas::disc(float cx, float cy, float r, Vec4 c) {
  shade(
      cx - r, cy - r, cx + r, cy + r, [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; }, c);
}

void Canvas::ring(float cx, float cy, float r, float width, Vec4 c) {
  // The band straddles r: radius 10 with width 4 covers 8 to 12, and R is that outer edge.
  float R = r + width * 0.5f;
  shade(
      cx - R, cy - R, cx + R, cy + R,
      [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - width * 0.5f; }, c);
}

static float segmentDistance(float px, float py, float x0, float y0, float x1, float y1) {
  float dx = x1 - x0, dy = y1 - y0;
  float len2 = dx * dx + dy * dy;
  // t places the nearest point along the segment; clamping it to 0..1 gives line() its round caps.
  // Equal end points give t = 0, so the line becomes a dot.
  float t = len2 > 0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0f, 1.0f) : 0.0f;
  return std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
}

void Canvas::line(float x0, float y0, float x1, float y1, float width, Vec4 c) {
  float h = width * 0.5f;
  shade(
      std::min(x0, x1) - h, std::min(y0, y1) - h, std::max(x0, x1) + h, std::max(y0, y1) + h,
      [=](float x, float y) { return segmentDistance(x, y, x0, y0, x1, y1) - h; }, c);
}

void Canvas::triangle(Vec2 a, Vec2 b, Vec2 c, Vec4 col) {
  // Make the winding consistent so every edge distance is negative inside.
  float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  if (area < 0) std::swap(b, c);
  auto edge = [](Vec2 p, Vec2 q, float x, float y) {
    Vec2 d = q - p;
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    // Coinciding corners give no direction, and this avoids dividing by their zero distance.
    if (len <= 0) return 0.0f;
    return -((d.x * (y - p.y) - d.y * (x - p.x)) / len);
  };
  shade(
      std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}),
      std::max({a.y, b.y, c.y}),
      [=](float x, float y) {
        // The largest of the three is negative only where the point lies inside all three edges.
        return std::max({edge(a, b, x, y), edge(b, c, x, y), edge(c, a, x, y)});
      },
      col);
}

void Canvas::star(float cx, float cy, float r, Vec4 c, float rotationDeg) {
  // Five triangles from the centre through each point, plus the inner pentagon.
  float inner = r * 0.382f;
  float rot = rotationDeg * core::kDeg2Rad;
  for (int i = 0; i < 5; ++i) {
    // With y pointing down, -90 degrees puts the first tip at the top. Tips are 72 degrees apart,
    // with an inner corner 36 degrees to either side of each.
    float a = rot - core::kPi / 2 + float(i) * 2 * core::kPi / 5;
    Vec2 tip(cx + r * std::cos(a), cy + r * std::sin(a));
    Vec2 l(cx + inner * std::cos(a - core::kPi / 5), cy + inner * std::sin(a - core::kPi / 5));
    Vec2 rr(cx + inner * std::cos(a + core::kPi / 5), cy + inner * std::sin(a + core::kPi / 5));
    triangle(tip, l, rr, c);
    triangle(Vec2(cx, cy), l, rr, c);
  }
}

void Canvas::arrow(float x0, float y0, float x1, float y1, float width, float head, Vec4 c) {
  float dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
  if (len <= 0) return;
  dx /= len;
  dy /= len;
  // The shaft ends at the base of the head, not at the tip, so its round cap does not blunt the
  // point. A head of 10 is 14 wide at the base.
  float bx = x1 - dx * head, by = y1 - dy * head;
  line(x0, y0, bx, by, width, c);
  triangle(Vec2(x1, y1), Vec2(bx - dy * head * 0.7f, by + dx * head * 0.7f),
           Vec2(bx + dy * head * 0.7f, by - dx * head * 0.7f), c);
}

void Canvas::blob(float cx, float cy, float r, Vec4 c) {
  for (int y = std::max(0, int(cy - r)); y < std::min(h_, int(cy + r) + 1); ++y)
    for (int x = std::max(0, int(cx - r)); x < std::min(w_, int(cx + r) + 1); ++x) {
      // d runs from 0 at the centre to 1 at the rim. Halfway out, f is 0.75 and the coverage
      // 0.5625.
      float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy) / r;
      if (d >= 1) continue;
      float f = (1 - d * d);
      blend(x, y, c, f * f);
    }
}

// Needs i < s.size(). The leading bits of the first byte tell how many bytes follow, with -1 for a
// byte that cannot start a character. Malformed input advances i by one byte only, so decoding
// resumes at the very next byte and loops over a string still end.
std::uint32_t nextCodepoint(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  int extra = b0 < 0x80 ? 0 : (b0 >> 5) == 6 ? 1 : (b0 >> 4) == 14 ? 2 : (b0 >> 3) == 30 ? 3 : -1;
  if (extra < 0 || (extra > 0 && i + size_t(extra) >= s.size())) {
    ++i;
    return 0xFFFD;
  }
  if (extra == 0) {
    ++i;
    return b0;
  }
  // The mask keeps the payload bits of the first byte. For E2 82 AC it leaves 2, and the loop then
  // makes 0x82 and 0x20AC.
  std::uint32_t cp = b0 & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char b = byte(i + size_t(k));
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  i += size_t(extra) + 1;
  return cp;
}

void Canvas::text(const std::vector<unsigned char>& font, std::string_view utf8, float x, float baseline,
                  float px, Vec4 c, bool centred) {
  if (font.empty()) return;
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, font.data(), stbtt_GetFontOffsetForIndex(font.data(), 0))) return;
  float scale = stbtt_ScaleForPixelHeight(&info, px);
  // The first pass only adds up advances, because centring needs the whole width before the first
  // glyph is placed.
  float width = 0;
  for (size_t i = 0; i < utf8.size();) {
    int adv, lsb;
    stbtt_GetCodepointHMetrics(&info, int(nextCodepoint(utf8, i)), &adv, &lsb);
    width += float(adv) * scale;
  }
  float pen = centred ? x - width * 0.5f : x;
  for (size_t i = 0; i < utf8.size();) {
    int cp = int(nextCodepoint(utf8, i));
    int adv, lsb, x0, y0, x1, y1;
    stbtt_GetCodepointHMetrics(&info, cp, &adv, &lsb);
    stbtt_GetCodepointBitmapBox(&info, cp, scale, scale, &x0, &y0, &x1, &y1);
    int gw = x1 - x0, gh = y1 - y0;
    // A glyph with an empty box, such as a space, draws nothing but still moves the pen below.
    if (gw > 0 && gh > 0) {
      std::vector<unsigned char> bmp(size_t(gw) * size_t(gh));
      stbtt_MakeCodepointBitmap(&info, bmp.data(), gw, gh, gw, scale, scale, cp);
      // Glyphs land on whole pixels while pen keeps its fraction, so rounding errors do not add up
      // along the line.
      int ox = int(std::lround(pen)) + x0, oy = int(std::lround(baseline)) + y0;
      for (int yy = 0; yy < gh; ++yy)
        for (int xx = 0; xx < gw; ++xx)
          blend(ox + xx, oy + yy, c, bmp[size_t(yy) * size_t(gw) + size_t(xx)] / 255.0f);
    }
    pen += float(adv) * scale;
  }
}

}  // namespace platform::render
