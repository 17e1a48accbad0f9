#pragma once
// A full-screen tint drawn after the camera has rendered: one quad over the whole screen in
// the colour of `fadeMaterial`. The game never changes the material; its colour over time is
// scene content. The renderer draws every active ScreenFadeControl last.
#include "platform/core/Component.h"
#include "platform/core/Material.h"

namespace menus {

class ScreenFadeControl : public platform::core::Behaviour {
 public:
  platform::core::Material* fadeMaterial = nullptr;

  // True when there is something to draw this frame.
  bool drawsTint() const { return fadeMaterial && fadeMaterial->color.a > 0.0f; }
  platform::core::Vec4 tint() const {
    return fadeMaterial ? fadeMaterial->color : platform::core::Vec4(0.0f);
  }
  // The quad in screen space (0..1 on both axes) at depth -12.
  static constexpr float kCorners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  static constexpr float kDepth = -12.0f;
};

}  // namespace menus
