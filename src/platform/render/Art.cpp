/*
 * Paints the game's pictures in code: flags, buttons, panels, pitch drawings and the fixture card,
 * and picks kit and grass colours from texture names. A caller asks by name; paintSprite looks
 * through the button table first and then a chain of fixed names, while paintFlag falls back to a
 * design hashed from the name. Each painter fills a fresh Canvas and returns it by value, so the
 * only shared state is constant tables. Shapes are laid down back to front, with y growing
 * downwards. Custom shapes go through Canvas::shade with a distance function that is negative
 * inside and positive outside.
 */
#include "platform/render/Art.h"

#include <cmath>
#include <functional>

namespace platform::render {
namespace {

// Splits 0xRRGGBB into channels from 0 to 1: 0xFF8200 gives 1.0, 130/255 = 0.51 and 0. Alpha is
// separate because the hex value has no room for it here.
Vec4 rgb(int hex, float a = 1.0f) {
  return Vec4(float((hex >> 16) & 255) / 255.0f, float((hex >> 8) & 255) / 255.0f, float(hex & 255) / 255.0f,
              a);
}
Vec3 col(int hex) { return Vec3(rgb(hex)); }

bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

}  // namespace

// Matches a case-sensitive piece of the name and the first hit wins, so the order of the tests
// matters if a name holds two of them. The colours follow KitScheme's field order: shirt, sleeves,
// shorts, socks, shoes.
KitScheme kitForTexture(std::string_view t) {
  if (contains(t, "Red")) return {col(0xD81E1E), col(0xD81E1E), col(0xF2F2F2), col(0xD81E1E), col(0x1A1A1A)};
  if (contains(t, "Nau")) return {col(0x7A4A24), col(0x7A4A24), col(0xEDE3D2), col(0x7A4A24), col(0x101010)};
  if (contains(t, "Xanh")) return {col(0x1F5FD6), col(0xF2F2F2), col(0x0E2E6E), col(0x1F5FD6), col(0xF0F0F0)};
  if (contains(t, "Vang")) return {col(0xF6CF1A), col(0x1B7A3A), col(0x1B7A3A), col(0xF6CF1A), col(0x101010)};
  return {col(0xF2F2F2), col(0xF2F2F2), col(0x202020), col(0xF2F2F2), col(0x101010)};
}

KitScheme keeperKit(bool opponentSide) {
  if (opponentSide) return {col(0xB03ADB), col(0xB03ADB), col(0x2A1036), col(0xB03ADB), col(0x101010)};
  return {col(0x222428), col(0x222428), col(0x111111), col(0x3FD16A), col(0x101010)};
}

GrassTones grassForTexture(std::string_view t) {
  // Only "_02" is tested; any other name, an empty one included, gets the first pitch's tones.
  if (contains(t, "_02")) return {col(0x5FB43C), col(0x4E9E30)};
  return {col(0x4FB84A), col(0x3E9F3B)};
}

// The list is built on first use and lives until the program ends, so callers may keep the
// reference. paintFlag compares whole strings, so a spelling such as "Italia" has to be the same
// in both places; a differing one would get the generated design.
const std::vector<std::string>& builtInNations() {
  static const std::vector<std::string> n{
      "Viet Nam", "Japan",     "Saudi Arabia", "Oman",           "China",       "Australia",
      "Italia",   "Spain",     "Thailand",     "Korea Republic", "Germany",     "France",
      "Brazil",   "Argentina", "England",      "Portugal",       "Netherlands", "Iran",
      "Qatar",    "Indonesia", "Malaysia",     "Singapore",      "Philippines", "Iraq",
      "Jordan",   "Syria",     "Kuwait",       "Belgium",        "Uruguay",     "Mexico"};
  return n;
}

namespace {

// Stacks bands from the top, with heights given as weights rather than pixels. Spain's 1, 2, 1 on
// a 64 pixel high flag become 16, 32 and 16. The weights must not add up to zero, as each is
// divided by their total.
void hBands(Canvas& c, std::initializer_list<std::pair<float, int>> bands) {
  float total = 0;
  for (auto& b : bands) total += b.first;
  float y = 0;
  for (auto& b : bands) {
    float h = b.first / total * float(c.height());
    c.rect(0, y, float(c.width()), y + h, rgb(b.second));
    y += h;
  }
}
// Equal columns from left to right: three colours on a width of 96 take 32 pixels each.
void vBands(Canvas& c, std::initializer_list<int> bands) {
  float w = float(c.width()) / float(bands.size());
  float x = 0;
  for (int b : bands) {
    c.rect(x, 0, x + w, float(c.height()), rgb(b));
    x += w;
  }
}

}  // namespace

// Positions are fractions of the width and height, so one design serves both the default 96 by 64
// and the 150 by 100 of the fixture card. The canvas starts white, which the designs for Japan,
// England and Korea Republic rely on for their background.
Canvas paintFlag(std::string_view n, int w, int h) {
  Canvas c(w, h, rgb(0xFFFFFF));
  float W = float(w), H = float(h);
  if (n == "Viet Nam") {
    c.fill(rgb(0xDA251D));
    c.star(W / 2, H / 2 + H * 0.03f, H * 0.32f, rgb(0xFFEB00));
  } else if (n == "Japan") {
    c.disc(W / 2, H / 2, H * 0.3f, rgb(0xBC002D));
  } else if (n == "Saudi Arabia") {
    c.fill(rgb(0x006C35));
    c.line(W * 0.25f, H * 0.4f, W * 0.75f, H * 0.4f, H * 0.09f, rgb(0xFFFFFF));
    c.line(W * 0.3f, H * 0.66f, W * 0.72f, H * 0.66f, H * 0.05f, rgb(0xFFFFFF));
  } else if (n == "Oman") {
    hBands(c, {{1, 0xFFFFFF}, {1, 0xDB161B}, {1, 0x008000}});
    // Painted after the bands so that the red column covers their left ends.
    c.rect(0, 0, W * 0.28f, H, rgb(0xDB161B));
  } else if (n == "China") {
    c.fill(rgb(0xEE1C25));
    c.star(W * 0.17f, H * 0.27f, H * 0.16f, rgb(0xFFFF00));
    // The four small stars zigzag: x alternates between 0.32 and 0.37 of the width while y steps
    // through 0.12, 0.23, 0.34 and 0.45 of the height.
    for (int i = 0; i < 4; ++i)
      c.star(W * (0.32f + 0.05f * float(i % 2)), H * (0.12f + 0.11f * float(i)), H * 0.05f, rgb(0xFFFF00));
  } else if (n == "Australia") {
    c.fill(rgb(0x00247D));
    c.rect(0, 0, W * 0.5f, H * 0.5f, rgb(0x00247D));
    // The order builds the crosses: white diagonals, then a broad white cross, then a narrower red
    // one on top. The upright is white from 0.22 to 0.28 of the width and red from 0.235 to 0.265,
    // which leaves a white margin of 0.015 on each side.
    c.line(0, 0, W * 0.5f, H * 0.5f, H * 0.06f, rgb(0xFFFFFF));
    c.line(W * 0.5f, 0, 0, H * 0.5f, H * 0.06f, rgb(0xFFFFFF));
    c.rect(W * 0.22f, 0, W * 0.28f, H * 0.5f, rgb(0xFFFFFF));
    c.rect(0, H * 0.21f, W * 0.5f, H * 0.29f, rgb(0xFFFFFF));
    c.rect(W * 0.235f, 0, W * 0.265f, H * 0.5f, rgb(0xCF142B));
    c.rect(0, H * 0.23f, W * 0.5f, H * 0.27f, rgb(0xCF142B));
    c.star(W * 0.25f, H * 0.75f, H * 0.12f, rgb(0xFFFFFF));
    c.star(W * 0.75f, H * 0.2f, H * 0.06f, rgb(0xFFFFFF));
    c.star(W * 0.65f, H * 0.5f, H * 0.06f, rgb(0xFFFFFF));
    c.star(W * 0.85f, H * 0.45f, H * 0.06f, rgb(0xFFFFFF));
    c.star(W * 0.75f, H * 0.82f, H * 0.06f, rgb(0xFFFFFF));
  } else if (n == "Italia") {
    vBands(c, {0x009246, 0xFFFFFF, 0xCE2B37});
  } else if (n == "Spain") {
    hBands(c, {{1, 0xAA151B}, {2, 0xF1BF00}, {1, 0xAA151B}});
  } else if (n == "Thailand") {
    hBands(c, {{1, 0xA51931}, {1, 0xF4F5F8}, {2, 0x2D2A4A}, {1, 0xF4F5F8}, {1, 0xA51931}});
  } else if (n == "Qatar") {
    c.fill(rgb(0x8A1538));
    c.rect(0, 0, W * 0.28f, H, rgb(0xFFFFFF));
    for (int k = 0; k < 9; ++k) {
      float y = H * float(k) / 9.0f;
      // Nine teeth fill the height exactly, each H/9 high with its tip halfway down. They start
      // one pixel inside the white column so that no seam shows between the two shapes.
      c.triangle(Vec2(W * 0.28f - 1, y), Vec2(W * 0.38f, y + H / 18.0f), Vec2(W * 0.28f - 1, y + H / 9.0f),
                 rgb(0xFFFFFF));
    }
  } else if (n == "Korea Republic") {
    // A full red disc first; the shade below then covers its lower half in blue. Taking the larger
    // of the two distances keeps only points that are both within the circle and below the middle.
    c.disc(W / 2, H / 2, H * 0.25f, rgb(0xC60C30));
    c.shade(
        W / 2 - H * 0.25f, H / 2, W / 2 + H * 0.25f, H / 2 + H * 0.25f,
        [=](float x, float y) { return std::max(std::hypot(x - W / 2, y - H / 2) - H * 0.25f, H / 2 - y); },
        rgb(0x003478));
  } else if (n == "Germany") {
    hBands(c, {{1, 0x000000}, {1, 0xDD0000}, {1, 0xFFCE00}});
  } else if (n == "France") {
    vBands(c, {0x0055A4, 0xFFFFFF, 0xEF4135});
  } else if (n == "Brazil") {
    c.fill(rgb(0x009C3B));
    // Two triangles sharing the horizontal diagonal make up the rhombus.
    c.triangle(Vec2(W * 0.08f, H / 2), Vec2(W / 2, H * 0.1f), Vec2(W * 0.92f, H / 2), rgb(0xFFDF00));
    c.triangle(Vec2(W * 0.08f, H / 2), Vec2(W / 2, H * 0.9f), Vec2(W * 0.92f, H / 2), rgb(0xFFDF00));
    c.disc(W / 2, H / 2, H * 0.22f, rgb(0x002776));
  } else if (n == "Uruguay") {
    hBands(c, {{1, 0xFFFFFF},
               {1, 0x0038A8},
               {1, 0xFFFFFF},
               {1, 0x0038A8},
               {1, 0xFFFFFF},
               {1, 0x0038A8},
               {1, 0xFFFFFF},
               {1, 0x0038A8},
               {1, 0xFFFFFF}});
    // Five ninths of the height, so the white corner ends exactly on the border between the fifth
    // and sixth stripes.
    c.rect(0, 0, W * 0.4f, H * 5 / 9, rgb(0xFFFFFF));
    c.disc(W * 0.2f, H * 0.28f, H * 0.14f, rgb(0xFCD116));
  } else if (n == "Argentina") {
    hBands(c, {{1, 0x74ACDF}, {1, 0xFFFFFF}, {1, 0x74ACDF}});
    c.disc(W / 2, H / 2, H * 0.1f, rgb(0xF6B40E));
  } else if (n == "England") {
    c.rect(W * 0.44f, 0, W * 0.56f, H, rgb(0xCE1124));
    c.rect(0, H * 0.41f, W, H * 0.59f, rgb(0xCE1124));
  } else if (n == "Portugal") {
    c.fill(rgb(0xFF0000));
    c.rect(0, 0, W * 0.4f, H, rgb(0x006600));
    c.disc(W * 0.4f, H / 2, H * 0.17f, rgb(0xFFE900));
  } else if (n == "Netherlands") {
    hBands(c, {{1, 0xAE1C28}, {1, 0xFFFFFF}, {1, 0x21468B}});
  } else if (n == "Indonesia" || n == "Singapore") {
    hBands(c, {{1, 0xCE1126}, {1, 0xFFFFFF}});
    if (n == "Singapore") c.disc(W * 0.2f, H * 0.25f, H * 0.14f, rgb(0xFFFFFF));
  } else if (n == "Belgium") {
    vBands(c, {0x000000, 0xFDDA24, 0xEF3340});
  } else if (n == "Mexico") {
    vBands(c, {0x006847, 0xFFFFFF, 0xCE1126});
    c.disc(W / 2, H / 2, H * 0.12f, rgb(0x8C5A2B));
  } else {
    // A tricolour derived from the name, so unknown nations still get a stable, distinct flag.
    static const int palette[] = {0xC8102E, 0x003DA5, 0x009A44, 0xFFD100,
                                  0xFFFFFF, 0x000000, 0xFF8200, 0x00A3E0};
    // One hash supplies each choice: three base-8 digits pick colours, the next bit the direction,
    // and a remainder by three the star. For a hash of 1234 the slots are 2, 2 and 3. The second
    // colour repeats the first and moves to slot 3, the third now equals it and moves to (19 + 3)
    // % 8 = 6. 1234 / 512 = 2 is even, so the bands lie flat, and 1234 / 1024 = 1 gives no star.
    std::size_t hsh = std::hash<std::string_view>{}(n);
    int a = palette[hsh % 8], b = palette[(hsh / 8) % 8], d = palette[(hsh / 64) % 8];
    // The palette's entries all differ, so moving one slot on is enough to part b from a.
    if (b == a) b = palette[(hsh / 8 + 1) % 8];
    if (d == b || d == a) d = palette[(hsh / 64 + 3) % 8];
    if ((hsh / 512) % 2)
      vBands(c, {a, b, d});
    else
      hBands(c, {{1, a}, {1, b}, {1, d}});
    if ((hsh / 1024) % 3 == 0) c.star(W / 2, H / 2, H * 0.2f, rgb(0xFFFFFF));
  }
  // A thin dark edge keeps white flags readable on light panels.
  c.shade(
      0, 0, W, H,
      [=](float x, float y) {
        // The inner part is the distance to a box half a pixel inside the border; fabs makes it a
        // hollow outline and the 0.5 gives it one pixel of width. On a width of 96, x = 0.5 yields
        // -0.5 (painted) and x = 1.5 yields 0.5 (outside).
        return std::fabs(std::max(std::fabs(x - W / 2) - W / 2 + 0.5f, std::fabs(y - H / 2) - H / 2 + 0.5f)) -
               0.5f;
      },
      rgb(0x000000, 0.35f));
  return c;
}

namespace {

// One action button: the sprite name it is requested by, the text on its face and the face colour
// as 0xRRGGBB.
struct ButtonLook {
  const char* name;
  const char* label;
  int color;
};
// paintSprite and spriteNames both walk this table, so a new row is picked up by them. Its symbol
// needs a branch of its own in buttonIcon.
const ButtonLook kButtons[] = {
    {"ui/button_pass", "PASS", 0x1E9E5A},          {"ui/button_challenge", "CHALLENGE", 0xE07A1F},
    {"ui/button_longpass", "LONG PASS", 0x2F6FD6}, {"ui/button_switch", "SWITCH", 0x7B4FD0},
    {"ui/button_shoot", "SHOOT", 0xD42B2B},        {"ui/button_tackle", "TACKLE", 0xB8561A},
    {"ui/button_header", "HEADER", 0x1C9AA8},      {"ui/button_spin", "SPIN", 0xD9A514},
    {"ui/button_sprint", "SPRINT", 0x16A2D8},
};

// Draws the white symbol in the coordinates of the 128 by 128 button. The centre lies at y = 52,
// above the middle, to leave room for the label at y = 101. A name without a branch draws nothing.
void buttonIcon(Canvas& c, std::string_view name) {
  Vec4 w = rgb(0xFFFFFF);
  const float cx = 64, cy = 52;
  if (name == "ui/button_pass") {
    c.arrow(34, cy, 94, cy, 9, 20, w);
  } else if (name == "ui/button_longpass") {
    // y grows downwards, so going from cy + 14 to cy - 18 makes the arrow rise; the short line
    // under its tail stands for the ground.
    c.arrow(34, cy + 14, 92, cy - 18, 8, 18, w);
    c.line(30, cy + 22, 46, cy + 22, 5, w);
  } else if (name == "ui/button_switch") {
    c.arrow(38, cy - 11, 90, cy - 11, 7, 15, w);
    c.arrow(90, cy + 11, 38, cy + 11, 7, 15, w);
  } else if (name == "ui/button_shoot") {
    c.disc(78, cy, 15, w);
    c.ring(78, cy, 15, 3, rgb(0x202020));
    c.line(30, cy - 10, 55, cy - 10, 5, w);
    c.line(24, cy, 55, cy, 5, w);
    c.line(30, cy + 10, 55, cy + 10, 5, w);
  } else if (name == "ui/button_challenge") {
    c.arrow(28, cy, 58, cy, 8, 14, w);
    c.arrow(100, cy, 70, cy, 8, 14, w);
  } else if (name == "ui/button_tackle") {
    c.line(32, cy - 16, 84, cy + 12, 10, w);
    c.disc(96, cy + 12, 9, w);
  } else if (name == "ui/button_header") {
    c.disc(cx, cy + 10, 15, w);
    c.disc(cx + 6, cy - 18, 9, w);
    c.ring(cx + 6, cy - 18, 9, 2.5f, rgb(0x202020));
  } else if (name == "ui/button_spin") {
    c.shade(
        30, 20, 98, 86,
        [=](float x, float y) {
          // A ring of radius 24 and half-width 4.5, so it covers distances from 19.5 to 28.5
          // around the centre.
          float d = std::fabs(std::hypot(x - cx, y - cy) - 24) - 4.5f;
          // In the upper right quarter the distance is raised to at least 1, which counts as
          // outside and cuts the gap. The triangle drawn next sits at the start of that gap, on
          // the ring's top at y = 28, as the arrow head.
          return (x > cx && y < cy) ? std::max(d, 1.0f) : d;  // an open ring
        },
        w);
    c.triangle(Vec2(cx + 12, cy - 34), Vec2(cx + 12, cy - 14), Vec2(cx + 30, cy - 24), w);
  } else if (name == "ui/button_sprint") {
    for (int k = 0; k < 2; ++k) {
      float x = 42 + float(k) * 24;
      c.line(x, cy - 18, x + 16, cy, 8, w);
      c.line(x + 16, cy, x, cy + 18, 8, w);
    }
  }
}

// Draws the pitch markings on a see-through dark plate, with a margin of m pixels around the
// touchlines.
void paintMinimap(Canvas& c) {
  // Pitch length runs left to right, as the match places its dots.
  float W = float(c.width()), H = float(c.height()), m = 4;
  c.roundedRect(0, 0, W, H, 8, rgb(0x0B3A16, 0.6f));
  Vec4 line = rgb(0xFFFFFF, 0.75f);
  float x0 = m, y0 = m, x1 = W - m, y1 = H - m;
  float lw = 1.5f;
  c.line(x0, y0, x1, y0, lw, line);
  c.line(x0, y1, x1, y1, lw, line);
  c.line(x0, y0, x0, y1, lw, line);
  c.line(x1, y0, x1, y1, lw, line);
  c.line(W / 2, y0, W / 2, y1, lw, line);
  // Pixels per pitch unit, for a pitch of 110 by 75. On the 224 by 154 sprite that is 216/110 =
  // 1.96 and 146/75 = 1.95, close enough for the centre circle to use sx alone and stay round.
  float sx = (x1 - x0) / 110.0f, sy = (y1 - y0) / 75.0f;
  c.ring(W / 2, H / 2, 9.15f * sx, lw, line);
  for (int side = 0; side < 2; ++side) {
    // dir points from the goal line into the pitch, so the same three lines give both boxes: the
    // left one grows rightwards from x0, the right one leftwards from x1.
    float gx = side ? x1 : x0, dir = side ? -1.0f : 1.0f;
    float ax = gx + dir * 16.5f * sx;
    c.line(gx, H / 2 - 20.16f * sy, ax, H / 2 - 20.16f * sy, lw, line);
    c.line(gx, H / 2 + 20.16f * sy, ax, H / 2 + 20.16f * sy, lw, line);
    c.line(ax, H / 2 - 20.16f * sy, ax, H / 2 + 20.16f * sy, lw, line);
  }
}

}  // namespace

// Button names come from the table, the others are repeated by hand from paintSprite's chain. A
// sprite added there must be added here too, or it is left out of whatever is built from this
// list. The lambda runs once, on first use.
const std::vector<std::string>& spriteNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (auto& b : kButtons) v.push_back(b.name);
    for (const char* n :
         {"ui/joystick_base", "ui/joystick_knob", "ui/minimap",    "ui/mark_scored", "ui/mark_missed",
          "ui/penalty_board", "ui/card",          "ui/shield",     "render/white",   "render/disc",
          "render/blob",      "render/marker",    "render/banner", "ui/panel",       "ui/pill",
          "ui/focus_frame",   "ui/player_card",   "ui/pitch_half", "ui/menu_bg",     "ui/seat"})
      v.push_back(n);
    return v;
  }();
  return names;
}

// Each sprite has a fixed pixel size, and the coordinates in its branch are only right for that
// size. An unknown name falls through to nullopt at the end.
std::optional<Canvas> paintSprite(std::string_view name, const std::vector<unsigned char>& font) {
  for (auto& b : kButtons)
    if (name == b.name) {
      Canvas c(128, 128);
      // Back to front: a dark rim for contrast, the coloured face, a faint highlight on its upper
      // part, the white ring, then symbol and label. The face is one pixel higher than the rim, so
      // more of the dark shows below it.
      c.disc(64, 64, 62, rgb(0x000000, 0.35f));
      c.disc(64, 63, 58, rgb(b.color));
      c.disc(64, 50, 44, Vec4(1, 1, 1, 0.12f));
      c.ring(64, 63, 57, 4, rgb(0xFFFFFF, 0.85f));
      buttonIcon(c, name);
      // Long labels shrink to stay on the face: "CHALLENGE" and "LONG PASS" have 9 characters and
      // get 15, "TACKLE" has 6 and gets 19.
      float px = std::string_view(b.label).size() > 7 ? 15.0f : 19.0f;
      c.text(font, b.label, 64, 101, px, rgb(0xFFFFFF));
      return c;
    }
  if (name == "ui/joystick_base") {
    Canvas c(128, 128);
    c.disc(64, 64, 62, rgb(0x000000, 0.25f));
    c.ring(64, 64, 58, 5, rgb(0xFFFFFF, 0.6f));
    for (int k = 0; k < 4; ++k) {
      // One arrow head per quarter turn, 44 pixels from the centre. The tip lies 8 further out
      // along the angle and the base corners 7 to each side at right angles to it. For k = 0 that
      // gives the tip (116, 64) and the corners (108, 71) and (108, 57).
      float a = float(k) * core::kPi / 2;
      float x = 64 + std::cos(a) * 44, y = 64 + std::sin(a) * 44;
      c.triangle(Vec2(x + std::cos(a) * 8, y + std::sin(a) * 8),
                 Vec2(x - std::sin(a) * 7, y + std::cos(a) * 7),
                 Vec2(x + std::sin(a) * 7, y - std::cos(a) * 7), rgb(0xFFFFFF, 0.6f));
    }
    return c;
  }
  if (name == "ui/joystick_knob") {
    Canvas c(64, 64);
    c.disc(32, 33, 30, rgb(0x000000, 0.3f));
    c.disc(32, 32, 28, rgb(0xF0F0F0, 0.9f));
    c.disc(32, 28, 18, Vec4(1, 1, 1, 0.5f));
    return c;
  }
  if (name == "ui/minimap") {
    Canvas c(224, 154);
    paintMinimap(c);
    return c;
  }
  if (name == "ui/mark_scored" || name == "ui/mark_missed") {
    Canvas c(64, 64);
    // The two marks share disc and ring; only the colour and the strokes, a tick or a cross,
    // depend on the name.
    bool scored = name == "ui/mark_scored";
    c.disc(32, 32, 29, rgb(scored ? 0x1FAA4A : 0xD0302A));
    c.ring(32, 32, 28, 3, rgb(0xFFFFFF));
    if (scored) {
      c.line(19, 33, 28, 43, 6, rgb(0xFFFFFF));
      c.line(28, 43, 46, 22, 6, rgb(0xFFFFFF));
    } else {
      c.line(21, 21, 43, 43, 6, rgb(0xFFFFFF));
      c.line(43, 21, 21, 43, 6, rgb(0xFFFFFF));
    }
    return c;
  }
  if (name == "ui/penalty_board") {
    Canvas c(512, 80);
    c.roundedRect(0, 0, 512, 80, 16, rgb(0x0A1630, 0.8f));
    c.roundedRect(3, 3, 509, 77, 14, rgb(0x2A4A8A, 0.35f));
    return c;
  }
  if (name == "ui/card" || name == "render/banner") {
    Canvas c(256, 128);
    c.roundedRect(0, 0, 256, 128, 18,
                  rgb(name == "ui/card" ? 0xF4F6FA : 0x0E1A33, name == "ui/card" ? 0.95f : 0.85f));
    return c;
  }
  // White shapes for the screens: the element's colour tints them.
  if (name == "ui/panel") {
    Canvas c(128, 128);
    c.roundedRect(0, 0, 128, 128, 16, Vec4(1));
    return c;
  }
  if (name == "ui/pill") {
    Canvas c(256, 72);
    c.roundedRect(0, 0, 256, 72, 20, Vec4(1));
    c.roundedRect(4, 4, 252, 34, 16, Vec4(1, 1, 1, 0.0f));
    return c;
  }
  if (name == "ui/focus_frame") {
    Canvas c(128, 64);
    auto edge = [](float x, float y) {
      // Distance to a rounded box centred at (64, 32). The core has half sizes 58 and 26, and the
      // corner radius of 4 grows it to 62 and 30. fabs turns the solid shape into an outline 2.5
      // pixels to either side of its edge. At (126, 32) qx is 4 and the distance 4 - 4 = 0, so the
      // result is -2.5, the middle of the line.
      float qx = std::fabs(x - 64) - 58, qy = std::fabs(y - 32) - 26;
      float d = std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f) + std::max(qy, 0.0f) * std::max(qy, 0.0f)) +
                std::min(std::max(qx, qy), 0.0f) - 4.0f;
      return std::fabs(d) - 2.5f;
    };
    c.shade(0, 0, 128, 64, edge, Vec4(1));
    return c;
  }
  if (name == "ui/player_card") {
    // A shirt-number badge at the left of a name strip.
    Canvas c(200, 56);
    c.roundedRect(0, 0, 200, 56, 12, rgb(0xF4F6FA));
    c.roundedRect(0, 0, 56, 56, 12, rgb(0xC8102E));
    // Squares off the badge's right side: the rounded corners there start at x = 44, and the plain
    // strip from 40 to 56 covers them. The left corners stay round to follow the card.
    c.rect(40, 0, 56, 56, rgb(0xC8102E));
    return c;
  }
  if (name == "ui/seat") {
    Canvas c(200, 56);
    auto edge = [](float x, float y) {
      // The same rounded outline as the focus frame with other numbers: 92 + 6 = 98 and 20 + 6 =
      // 26 put the line on the edge of the faint fill, which runs from 2 to 198 and from 2 to 54.
      float qx = std::fabs(x - 100) - 92, qy = std::fabs(y - 28) - 20;
      float d = std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f) + std::max(qy, 0.0f) * std::max(qy, 0.0f)) +
                std::min(std::max(qx, qy), 0.0f) - 6.0f;
      return std::fabs(d) - 1.5f;
    };
    c.roundedRect(2, 2, 198, 54, 10, Vec4(1, 1, 1, 0.08f));
    c.shade(0, 0, 200, 56, edge, Vec4(1, 1, 1, 0.35f));
    return c;
  }
  if (name == "ui/pitch_half") {
    // Our half seen from above, our goal at the left and the halfway line at the right.
    const int W = 420, H = 500;
    Canvas c(W, H, rgb(0x2E8B3E));
    // Seven stripes of 60 pixels; the odd ones, 1, 3 and 5, are painted lighter over the base
    // green.
    for (int k = 0; k < 7; ++k)
      if (k % 2) c.rect(float(k) * W / 7.0f, 0, float(k + 1) * W / 7.0f, float(H), rgb(0x35994A));
    Vec4 line = rgb(0xFFFFFF, 0.85f);
    const float m = 14, lw = 3;
    c.line(m, m, W - m, m, lw, line);
    c.line(m, H - m, W - m, H - m, lw, line);
    c.line(m, m, m, H - m, lw, line);
    c.line(W - m, m, W - m, H - m, lw, line);
    // Centred on the halfway line at x = 406 with radius 70, so the circle reaches beyond the
    // picture's width of 420 and what fits is mainly our half of it.
    c.ring(W - m, H / 2.0f, 70, lw, line);
    c.disc(W - m, H / 2.0f, 5, line);
    const float boxD = 120, boxH = 300, smallD = 42, smallH = 130;
    c.line(m, H / 2.0f - boxH / 2, m + boxD, H / 2.0f - boxH / 2, lw, line);
    c.line(m, H / 2.0f + boxH / 2, m + boxD, H / 2.0f + boxH / 2, lw, line);
    c.line(m + boxD, H / 2.0f - boxH / 2, m + boxD, H / 2.0f + boxH / 2, lw, line);
    c.line(m, H / 2.0f - smallH / 2, m + smallD, H / 2.0f - smallH / 2, lw, line);
    c.line(m, H / 2.0f + smallH / 2, m + smallD, H / 2.0f + smallH / 2, lw, line);
    c.line(m + smallD, H / 2.0f - smallH / 2, m + smallD, H / 2.0f + smallH / 2, lw, line);
    c.disc(m + 84, H / 2.0f, 4, line);
    // The goal lies outside the pitch, in the 14 pixel margin left of the goal line.
    c.rect(m - 10, H / 2.0f - 40, m, H / 2.0f + 40, rgb(0xFFFFFF, 0.6f));
    return c;
  }
  if (name == "ui/menu_bg") {
    // A floodlit pitch at night, for the menus' background.
    const int W = 512, H = 288;
    Canvas c(W, H, rgb(0x0B1B2E));
    // A vertical gradient laid down as one-pixel rows: t runs from 0 at the top to just under 1,
    // taking green from 0.20 to about 0.48.
    for (int y = 0; y < H; ++y) {
      float t = float(y) / float(H);
      c.rect(0, float(y), float(W), float(y + 1),
             Vec4(0.04f + 0.08f * t, 0.20f + 0.28f * t, 0.10f + 0.10f * t, 1));
    }
    for (int k = 0; k < 9; k += 2)
      c.rect(float(k) * W / 9.0f, 0, float(k + 1) * W / 9.0f, float(H), Vec4(1, 1, 1, 0.035f));
    Vec4 line(1, 1, 1, 0.22f);
    c.line(W / 2.0f, 0, W / 2.0f, float(H), 2.5f, line);
    c.ring(W / 2.0f, H * 0.55f, 58, 2.5f, line);
    // Darkens the top quarter, including the part of the halfway line there. It has to come before
    // the two lights, which would otherwise be dimmed as well.
    c.rect(0, 0, float(W), H * 0.25f, Vec4(0.02f, 0.05f, 0.1f, 0.45f));
    for (float x : {70.0f, float(W) - 70.0f}) c.blob(x, 8, 90, Vec4(1, 1, 0.85f, 0.25f));
    return c;
  }
  if (name == "ui/shield") {
    // A white crest (tinted by the picker's looks): straight top, sides curving to a point.
    Canvas c(160, 184);
    // Makes the crest's distance function for a given inset, so the same outline can be painted at
    // several sizes. The inner lambda copies inset because it is used after the outer call has
    // returned.
    auto crest = [](float inset) {
      return [inset](float x, float y) {
        // The tip moves in 1.4 times as far as the top and sides. An inset of 12 gives top 16,
        // half-width 64 and tip 163.2.
        const float cx = 80.0f, top = 4.0f + inset, side = 76.0f - inset, tip = 180.0f - inset * 1.4f;
        const float shoulder = 96.0f;
        float dx = std::fabs(x - cx);
        float d = std::max(top - y, dx - side);
        if (y > shoulder) {
          // Below the shoulders the half-width narrows along a curve to the tip.
          float t = (y - shoulder) / (tip - shoulder);
          // A quarter ellipse: at the shoulder t is 0 and half equals side, so the curve joins the
          // straight edge without a step, and at the tip it is 0. With no inset, y = 138 gives t =
          // 0.5 and half = 76 * 0.866 = 65.8. Below the tip t exceeds 1, and the max keeps the
          // square root from a negative number.
          float half = side * std::sqrt(std::max(0.0f, 1.0f - t * t));
          d = std::max(d, std::max(dx - half, y - tip));
        }
        return d;
      };
    };
    // Largest first: each smaller crest covers the middle of the one before, leaving a dark rim,
    // then a white border around the light grey field.
    c.shade(0, 0, 160, 184, crest(0), rgb(0x000000, 0.35f));
    c.shade(0, 0, 160, 184, crest(4), Vec4(1));
    c.shade(0, 0, 160, 184, crest(12), Vec4(0.86f, 0.88f, 0.92f, 1));
    return c;
  }
  // Atlas adds a patch under this same name in its constructor, and Atlas::add keeps the first
  // picture stored for a name.
  if (name == "render/white") return Canvas(4, 4, Vec4(1));
  if (name == "render/disc") {
    Canvas c(64, 64);
    c.disc(32, 32, 31, Vec4(1));
    return c;
  }
  if (name == "render/blob") {
    Canvas c(64, 64);
    c.blob(32, 32, 31, Vec4(0, 0, 0, 1));
    return c;
  }
  if (name == "render/marker") {
    // Ring under the controlled player with a tip pointing along +z (up in the picture).
    Canvas c(128, 128);
    c.ring(64, 64, 44, 9, rgb(0xFFE23A));
    c.triangle(Vec2(64, 2), Vec2(48, 22), Vec2(80, 22), rgb(0xFFE23A));
    return c;
  }
  return std::nullopt;
}

// With an empty font the three kinds of text are skipped and the plate and flags are still
// painted.
Canvas paintFixture(std::string_view home, std::string_view away, std::string_view caption,
                    const std::vector<unsigned char>& font) {
  const int W = 512, H = 256;
  Canvas c(W, H);
  c.roundedRect(0, 0, float(W), float(H), 22, rgb(0x0E1A33, 0.96f));
  c.roundedRect(0, 0, float(W), 58, 22, rgb(0xC8102E));
  // The header's corners have radius 22, so its lower ones begin at y = 36. This strip fills them
  // in and gives the header a straight lower edge.
  c.rect(0, 36, float(W), 58, rgb(0xC8102E));
  if (!font.empty()) c.text(font, caption, W / 2.0f, 41, 30, rgb(0xFFFFFF));
  // Paints one team centred on cx: a pale frame 4 pixels wider than the flag all round, the flag,
  // then the name. For cx = 124 the flag starts at x = 49 and the frame at 45.
  auto side = [&](std::string_view nation, float cx) {
    Canvas flag = paintFlag(nation, 150, 100);
    float x0 = cx - 75, y0 = 78;
    c.roundedRect(x0 - 4, y0 - 4, x0 + 154, y0 + 104, 8, rgb(0xFFFFFF, 0.9f));
    for (int y = 0; y < flag.height(); ++y)
      for (int x = 0; x < flag.width(); ++x) c.blend(int(x0) + x, int(y0) + y, flag.at(x, y), 1.0f);
    // size() counts bytes, so an accented UTF-8 letter weighs more than one. "Netherlands" with 11
    // keeps 27, "Saudi Arabia" with 12 drops to 22.
    if (!font.empty()) c.text(font, nation, cx, 226, nation.size() > 11 ? 22 : 27, rgb(0xFFFFFF));
  };
  side(home, 124);
  // Mirrors the home side: centres at 124 and 388 leave the space between the frames, 203 to 309,
  // for "VS".
  side(away, W - 124.0f);
  if (!font.empty()) c.text(font, "VS", W / 2.0f, 148, 40, rgb(0xFFD23A));
  return c;
}

}  // namespace platform::render
