#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform::core {
struct Screen;
}

namespace platform::ui {

using core::Vec2;
using core::Vec4;

// Screen-space placement of an interface element, in pixels from the bottom-left corner.
// The element's rectangle is anchored to a point of its parent's rectangle (the screen for a
// root element) given in 0..1, moved by `offset`, of `size`, around `pivot` (0..1).
class RectPlacement : public core::Component {
 public:
  Vec2 anchor{0.5f, 0.5f};
  Vec2 offset{0.0f};
  Vec2 size{100.0f, 30.0f};
  Vec2 pivot{0.5f, 0.5f};
  int sortOrder = 0;  // higher draws on top

  struct Rect {
    float x, y, w, h;  // bottom-left corner and size
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  };
  Rect screenRect(const core::Screen& screen) const;
};

enum class TextAlign { Left, Center, Right };

class Text : public core::Component {
 public:
  std::string text;
  float fontSize = 24.0f;  // pixels
  Vec4 color{1, 1, 1, 1};
  TextAlign align = TextAlign::Center;
  bool visible = true;
};

// A coloured or textured rectangle. `sprite` names a generated texture ("Textures/Viet Nam",
// "ui/button_pass"); empty draws flat colour. `fillAmount` cuts it horizontally (bars).
class Image : public core::Component {
 public:
  std::string sprite;
  Vec4 color{1, 1, 1, 1};
  float fillAmount = 1.0f;
  bool visible = true;
  bool circle = false;  // draw as a disc (mini-map dots, joystick)
};

}  // namespace platform::ui
