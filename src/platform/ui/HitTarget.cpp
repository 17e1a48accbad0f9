/*
 * Turns the input service's touches into press, drag, release and tap callbacks for one screen
 * rectangle. An update either follows the finger already captured or, when there is none, looks
 * for a newly begun touch that lands here with no eligible target above it. The captured finger
 * id, -1 when free, decides which path runs.
 */
#include "platform/ui/HitTarget.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Elements.h"

namespace platform::ui {

using input::TouchPhase;

bool HitTarget::hit(core::Vec2 p) const {
  auto* rect = getComponent<RectPlacement>();
  return rect && rect->screenRect(scene().engine().screen()).contains(p);
}

bool HitTarget::topmostAt(core::Vec2 p) const {
  auto* mine = getComponent<RectPlacement>();
  int order = mine ? mine->sortOrder : 0;
  bool afterMe = false;
  for (auto& holder : scene().objects()) {
    const core::GameObject& o = *holder;
    if (&o == &gameObject()) {
      afterMe = true;
      continue;
    }
    if (o.destroyed() || !o.activeInHierarchy()) continue;
    auto* other = o.getComponent<HitTarget>();
    if (!other || !other->enabled || !other->interactable) continue;
    auto* rect = o.getComponent<RectPlacement>();
    if (!rect || !rect->screenRect(scene().engine().screen()).contains(p)) continue;
    // afterMe turns true once the walk passes this object, so equal orders go to the later one: of
    // two targets at order 5, the earlier yields.
    if (rect->sortOrder > order || (rect->sortOrder == order && afterMe)) return false;
  }
  return true;
}

void HitTarget::update() {
  auto* in = scene().engine().service<input::Input>();
  if (!in) return;
  if (finger_ >= 0) {
    const input::Touch* t = in->touch(finger_);
    if (!t) {  // gone without a report: treat as lost
      finger_ = -1;
      if (onRelease) onRelease(at_);
      return;
    }
    core::Vec2 delta = t->position - at_;
    at_ = t->position;
    if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) {
      // Freed before the callbacks run, so pressed() is already false inside them; the last
      // movement is still reported ahead of the release.
      finger_ = -1;
      if (delta != core::Vec2(0.0f) && onDrag) onDrag(at_, delta);
      if (onRelease) onRelease(at_);
      if (t->phase == TouchPhase::Ended && interactable && hit(at_) && onTap) onTap(at_);
      return;
    }
    if (delta != core::Vec2(0.0f) && onDrag) onDrag(at_, delta);
    return;
  }
  if (!interactable) return;
  for (const input::Touch& t : in->touches()) {
    if (t.phase != TouchPhase::Began || !hit(t.position) || !topmostAt(t.position)) continue;
    finger_ = t.fingerId;
    pressAt_ = at_ = t.position;
    if (onPress) onPress(at_);
    return;
  }
}

}  // namespace platform::ui
