/*
 * Follows one touch and turns its offset from the centre into a value inside the unit circle. Each
 * update first lets go of a finger that ended, then looks for a new one, then reads the position,
 * so a release and a new grab can share a frame. A value from setValue stops all of this until
 * release.
 */
#include "platform/input/VirtualJoystick.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"

namespace platform::input {

namespace {

core::Vec2 limitToUnit(core::Vec2 v) {
  float l = glm::length(v);
  if (!(l <= 1.0f)) return l > 1.0f ? v / l : core::Vec2(0.0f);  // NaN reads as centred
  return v;
}

}  // namespace

void VirtualJoystick::setValue(core::Vec2 v) {
  value_ = limitToUnit(v);
  scripted_ = true;
  finger_ = -1;
}

void VirtualJoystick::release() {
  value_ = core::Vec2(0.0f);
  scripted_ = false;
  finger_ = -1;
}

void VirtualJoystick::update() {
  if (scripted_) return;
  const Input* in = scene().engine().service<Input>();
  if (!in) {
    finger_ = -1;
    value_ = core::Vec2(0.0f);
    return;
  }
  if (finger_ >= 0) {
    const Touch* t = in->touch(finger_);
    if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) {
      finger_ = -1;
      value_ = core::Vec2(0.0f);
    }
  }
  if (finger_ < 0) {
    for (const Touch& t : in->touches())
      if (t.phase == TouchPhase::Began && glm::length(t.position - centre) <= grabRadius) {
        finger_ = t.fingerId;
        break;
      }
  }
  if (finger_ >= 0) {
    const Touch* t = in->touch(finger_);
    // With radius 110, a touch 55 pixels right of the centre gives (0.5, 0).
    value_ = radius > 0.0f ? limitToUnit((t->position - centre) / radius) : core::Vec2(0.0f);
  }
}

}  // namespace platform::input
