#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform::input {

class Input;

// The on-screen joystick (bottom left). A touch that begins inside its area grabs it; the
// knob follows the finger up to `radius` pixels; values are -1..1 (y up). Released, it
// springs back to zero. A bot may drive it directly with setValue.
class VirtualJoystick : public core::Behaviour {
 public:
  core::Vec2 centre{160.0f, 160.0f};  // pixels from the bottom-left corner
  float radius = 110.0f;
  float grabRadius = 220.0f;

  float horizontal() const { return value_.x; }
  float vertical() const { return value_.y; }
  core::Vec2 value() const { return value_; }
  bool held() const { return finger_ >= 0 || scripted_; }
  core::Vec2 knobPosition() const { return centre + value_ * radius; }  // for drawing
  // Scripted control (bots, tests): holds the value (limited to the unit circle, like the
  // knob) until released; touches are ignored meanwhile.
  void setValue(core::Vec2 v);
  void release();

  void update() override;

 private:
  core::Vec2 value_{0.0f};
  int finger_ = -1;
  bool scripted_ = false;
};

}  // namespace platform::input
