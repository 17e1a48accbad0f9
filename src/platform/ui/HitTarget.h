#pragma once
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform::input {
class Input;
}

namespace platform::ui {

class RectPlacement;

// Makes an element's screen rectangle touchable (buttons, cards, drop-down heads, table rows).
// A touch that begins inside the rectangle is captured: press, then drag reports while it
// moves, then release when it lifts; a release inside the rectangle is also a tap. Only the
// topmost target (highest sortOrder, later in scene order on ties) under a new touch captures
// it, so an open list over a table takes the tap alone. Positions are screen pixels from the
// bottom-left corner. Needs a RectPlacement on the same object and input::Input as a service.
class HitTarget : public core::Behaviour {
 public:
  std::function<void(core::Vec2)> onPress;
  std::function<void(core::Vec2 position, core::Vec2 delta)> onDrag;
  std::function<void(core::Vec2)> onRelease;  // also when the platform loses the finger
  std::function<void(core::Vec2)> onTap;
  bool interactable = true;
  // Reached by the keys and a controller's D-pad (KeyNavigation); `modal` targets, while any
  // is showing, are the only ones reached (an open list, a pause panel).
  bool focusable = false;
  bool modal = false;

  bool pressed() const { return finger_ >= 0; }
  core::Vec2 pressPosition() const { return pressAt_; }
  core::Vec2 position() const { return at_; }
  // Whether a screen point lies in this element's rectangle.
  bool hit(core::Vec2 p) const;
  // Drops a captured touch without a release report (the element was rebuilt or hidden).
  void cancel() { finger_ = -1; }

  void update() override;
  void onDestroy() override { finger_ = -1; }

 private:
  bool topmostAt(core::Vec2 p) const;
  int finger_ = -1;
  core::Vec2 pressAt_{0.0f}, at_{0.0f};
};

}  // namespace platform::ui
