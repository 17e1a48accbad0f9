/*
 * Runs one property of an object from its current value to a target as a component on that object.
 * start() cancels a running tween of the same property and attaches a new one; update() waits out
 * the delay, samples the starting value, then writes eased blends until the duration is used up.
 * Natural ends and complete() both go through finish(), and done_ keeps a tween from ending twice.
 */
#include "platform/ui/Tween.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Elements.h"

namespace platform::ui {

using core::Vec3;

float ease(Ease e, float t, float overshoot) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::QuadInOut:
      // Two parabolas meeting at the middle: 0.25 gives 0.125 and 0.75 gives 0.875.
      return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::BackOut: {
      float u = t - 1.0f;
      // u runs from -1 to 0, which gives exactly 0 and 1 at the ends. With the default overshoot,
      // t = 0.5 already gives about 1.088.
      return 1.0f + u * u * ((overshoot + 1.0f) * u + overshoot);
    }
  }
  return t;
}

Tween& Tween::start(core::GameObject& object, Property property, Vec3 to, Options options) {
  if (Tween* old = running(object, property)) old->cancel();
  Tween& t = object.addComponent<Tween>();
  t.property_ = property;
  t.to_ = to;
  t.options_ = std::move(options);
  return t;
}

Tween* Tween::running(const core::GameObject& object, Property property) {
  for (Tween* t : object.getComponents<Tween>())
    if (!t->done_ && t->property_ == property) return t;
  return nullptr;
}

Vec3 Tween::read() const {
  auto* rect = getComponent<RectPlacement>();
  const core::Transform& tr = transform();
  switch (property_) {
    case Property::Offset:
    case Property::OffsetX:
    case Property::OffsetY:
      // Single-axis properties read the whole vector too; write() then uses only the axis it
      // needs.
      return rect ? Vec3(rect->offset, 0) : Vec3(0.0f);
    case Property::Size:
      return rect ? Vec3(rect->size, 0) : Vec3(0.0f);
    case Property::Alpha:
      // With both an Image and a Text, the Image's alpha is the start for both, since write() sets
      // the two alike.
      if (auto* img = getComponent<Image>()) return Vec3(img->color.a);
      if (auto* txt = getComponent<Text>()) return Vec3(txt->color.a);
      return Vec3(1.0f);
    case Property::Position:
      return tr.position();
    case Property::LocalPosition:
    case Property::LocalPositionX:
      return tr.localPosition();
    case Property::Scale:
      return tr.localScale();
  }
  return Vec3(0.0f);
}

void Tween::write(Vec3 v) {
  auto* rect = getComponent<RectPlacement>();
  core::Transform& tr = transform();
  switch (property_) {
    case Property::Offset:
      if (rect) rect->offset = {v.x, v.y};
      break;
    case Property::OffsetX:
      if (rect) rect->offset.x = v.x;
      break;
    case Property::OffsetY:
      if (rect) rect->offset.y = v.y;
      break;
    case Property::Size:
      if (rect) rect->size = {v.x, v.y};
      break;
    case Property::Alpha:
      if (auto* img = getComponent<Image>()) img->color.a = v.x;
      if (auto* txt = getComponent<Text>()) txt->color.a = v.x;
      break;
    case Property::Position:
      tr.setPosition(v);
      break;
    case Property::LocalPosition:
      tr.setLocalPosition(v);
      break;
    case Property::LocalPositionX: {
      // Reads the position afresh so that changes made to y and z during the tween are kept.
      Vec3 p = tr.localPosition();
      p.x = v.x;
      tr.setLocalPosition(p);
      break;
    }
    case Property::Scale:
      tr.setLocalScale(v);
      break;
  }
}

void Tween::cancel() {
  if (done_) return;
  done_ = true;
  scene().destroy(*this);
}

void Tween::complete() {
  if (done_) return;
  if (!begun_) from_ = read();
  write(to_);
  finish();
}

void Tween::finish() {
  done_ = true;
  scene().destroy(*this);
  if (options_.onComplete) {
    // Moved to a local so the callback does not depend on this tween's storage while it runs. As
    // done_ is already set, it may start a new tween of the same property without cancelling this
    // one.
    auto cb = std::move(options_.onComplete);
    cb();
  }
}

void Tween::update() {
  if (done_) return;
  float dt = time().deltaTime;
  if (!begun_) {
    if (options_.delay > 0.0f) {
      options_.delay -= dt;
      if (options_.delay > 0.0f) return;
      // With 0.010 s of delay left and a 0.016 s frame, 0.006 s goes to the movement.
      dt = -options_.delay;  // the part of this frame after the delay ran out
    }
    begun_ = true;
    from_ = read();
  }
  elapsed_ += dt;
  // Lands on the exact target whatever the easing, and keeps a zero duration out of the division
  // below.
  if (options_.duration <= 0.0f || elapsed_ >= options_.duration) {
    write(to_);
    finish();
    return;
  }
  float k = ease(options_.ease, elapsed_ / options_.duration, options_.overshoot);
  write(from_ + (to_ - from_) * k);
}

}  // namespace platform::ui
