#pragma once
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform::core {
class GameObject;
}

namespace platform::ui {

enum class Ease { Linear, QuadInOut, BackOut };

// Eased progress for t in 0..1 (clamped). BackOut overshoots the end and settles back;
// `overshoot` is its strength (1.70158 gives the classic ten-percent overshoot).
float ease(Ease e, float t, float overshoot = 1.70158f);

// Animates one property of its object from its value when the tween starts (after the
// delay) to a target, over `duration` seconds of frame time, then calls onComplete once and
// removes itself. Starting a tween of a property on an object replaces a running tween of
// the same property there, so repeated taps do not make two tweens fight.
class Tween : public core::Behaviour {
 public:
  enum class Property {
    Offset,          // RectPlacement offset (x, y)
    OffsetX,         // RectPlacement offset x only (a panel sliding in)
    OffsetY,         // RectPlacement offset y only
    Size,            // RectPlacement size (x, y)
    Alpha,           // the alpha of the object's Image and Text colours (x)
    Position,        // world position (x, y, z)
    LocalPosition,   // local position (x, y, z)
    LocalPositionX,  // local position x only
    Scale,           // local scale (x, y, z)
  };
  struct Options {
    float duration = 0.5f;
    float delay = 0.0f;
    Ease ease = Ease::BackOut;
    float overshoot = 1.70158f;
    std::function<void()> onComplete;
  };

  static Tween& start(core::GameObject& object, Property property, core::Vec3 to, Options options);
  static Tween& start(core::GameObject& object, Property property, float to, Options options) {
    return start(object, property, core::Vec3(to, to, to), std::move(options));
  }
  // The running tween of a property on an object, or null.
  static Tween* running(const core::GameObject& object, Property property);

  Property property() const { return property_; }
  bool finished() const { return done_; }
  // Stops where it is; onComplete is not called.
  void cancel();
  // Jumps to the end value and completes now.
  void complete();

  void update() override;

 private:
  core::Vec3 read() const;
  void write(core::Vec3 v);
  void finish();

  Property property_ = Property::Offset;
  Options options_;
  core::Vec3 from_{0.0f}, to_{0.0f};
  float elapsed_ = 0.0f;
  bool begun_ = false, done_ = false;
};

}  // namespace platform::ui
