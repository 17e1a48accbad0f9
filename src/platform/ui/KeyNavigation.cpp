/*
 * Moves a focus between the scene's hit targets by key and draws a frame around the focused one.
 * Each update rebuilds the list of reachable targets, drops a focus that is no longer in it, then
 * handles back, arrows and press in that order, with back and arrows ending the update early. The
 * focus and its visibility are separate: a touch hides the frame but keeps the focus, and
 * lateUpdate() places the frame from both.
 */
#include "platform/ui/KeyNavigation.h"

#include <cmath>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Elements.h"
#include "platform/ui/HitTarget.h"

namespace platform::ui {

using input::Key;

namespace {
constexpr int kFrameOrder = 29000;  // over every screen element, under the scene fade

// The target must have a RectPlacement, as the pointer is used unchecked; targets() tests for one
// before calling.
core::Vec2 centreOf(const HitTarget& t) {
  auto* r = t.getComponent<RectPlacement>();
  auto rect = r->screenRect(t.scene().engine().screen());
  return {rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f};
}
}  // namespace

void KeyNavigation::start() {
  frame_ = &scene().createObject("FocusFrame");
  auto& r = frame_->addComponent<RectPlacement>();
  r.sortOrder = kFrameOrder;
  r.anchor = {0, 0};
  r.pivot = {0, 0};
  auto& img = frame_->addComponent<Image>();
  img.sprite = "ui/focus_frame";
  img.color = frameColor;
  frame_->setActive(false);
}

std::vector<HitTarget*> KeyNavigation::targets() const {
  std::vector<HitTarget*> all, modal;
  for (HitTarget* t : scene().findObjectsOfType<HitTarget>()) {
    if (!t->focusable || !t->enabled || !t->interactable || !t->getComponent<RectPlacement>()) continue;
    // A panel slid off the screen keeps its buttons, but nobody can see them to choose them.
    const core::Vec2 c = centreOf(*t);
    const core::Screen& sc = scene().engine().screen();
    if (c.x < 0 || c.y < 0 || c.x > float(sc.width) || c.y > float(sc.height)) continue;
    all.push_back(t);
    if (t->modal) modal.push_back(t);
  }
  // Modal targets went through the same filters, so one that is disabled or off the screen does
  // not lock out the rest.
  return modal.empty() ? all : modal;
}

void KeyNavigation::focus(HitTarget* t) {
  focused_ = t;
  shown_ = t != nullptr;
}

HitTarget* KeyNavigation::neighbour(core::Vec2 dir) const {
  std::vector<HitTarget*> list = targets();
  HitTarget* from = focused_.get();
  if (!from) return list.empty() ? nullptr : list.front();
  core::Vec2 c = centreOf(*from);
  HitTarget* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (HitTarget* t : list) {
    if (t == from) continue;
    core::Vec2 d = centreOf(*t) - c;
    float along = d.x * dir.x + d.y * dir.y;
    // Drops targets behind, level with or barely ahead of the focus, such as the others in its row
    // when moving up.
    if (along <= 1.0f) continue;
    // With a direction of length one this is the sideways distance. Going right, a target at (100,
    // 0) scores 100, while a nearer one at (50, 40) scores 50 + 2.5 * 40 = 150 and loses.
    float across = std::fabs(d.x * dir.y - d.y * dir.x);
    // Straight ahead first: sideways distance counts more than distance along the way.
    float score = along + 2.5f * across;
    if (score < bestScore) {
      bestScore = score;
      best = t;
    }
  }
  return best;
}

void KeyNavigation::update() {
  auto* in = scene().engine().service<input::Input>();
  if (!in) return;
  std::vector<HitTarget*> list = targets();
  HitTarget* f = focused_.get();
  bool valid = false;
  for (HitTarget* t : list) valid |= t == f;
  if (!valid) {
    focused_ = nullptr;
    f = nullptr;
  }

  if (in->getKeyDown(Key::Escape) || in->getKeyDown(Key::PadB)) {
    for (Dropdown* d : scene().findObjectsOfType<Dropdown>())
      if (d->isOpen()) {
        // Closes one list and ends the update, so onBack needs another key press.
        d->hide();
        return;
      }
    if (onBack) onBack();
    return;
  }
  const struct {
    Key key;
    core::Vec2 dir;
  } arrows[] = {{Key::LeftArrow, {-1, 0}},
                {Key::RightArrow, {1, 0}},
                {Key::UpArrow, {0, 1}},
                {Key::DownArrow, {0, -1}}};
  for (const auto& a : arrows)
    if (in->getKeyDown(a.key)) {
      if (!f || !shown_) {
        // The first press shows where the focus is before moving it.
        if (!f && !list.empty()) {
          HitTarget* start = list.front();
          for (HitTarget* t : list)
            if (t == first.get()) start = t;
          focused_ = start;
        }
        // After a touch hid the frame, this brings it back on the kept focus without moving; with
        // no targets it stays hidden.
        shown_ = focused_.get() != nullptr;
        return;
      }
      if (HitTarget* n = neighbour(a.dir)) focused_ = n;
      return;
    }
  bool press = in->getKeyDown(Key::Return) || in->getKeyDown(Key::PadA) || in->getKeyDown(Key::Space);
  // Needs a visible frame, so a key cannot press a target the person does not see as focused. Only
  // onTap runs, not onPress or onRelease.
  if (press && f && shown_ && f->onTap) f->onTap(centreOf(*f));
  // A touch hides the frame again.
  for (const auto& t : in->touches())
    if (t.phase == input::TouchPhase::Began) shown_ = false;
}

void KeyNavigation::lateUpdate() {
  if (!frame_) return;
  HitTarget* f = focused_.get();
  bool show = shown_ && f && f->gameObject().activeInHierarchy();
  frame_->setActive(show);
  if (!show) return;
  auto rect = f->getComponent<RectPlacement>()->screenRect(scene().engine().screen());
  auto* r = frame_->getComponent<RectPlacement>();
  float pad = 5.0f;
  // The frame stands 5 pixels out on each side: a 100 by 40 target at (20, 30) gets a 110 by 50
  // frame at (15, 25).
  r->offset = {rect.x - pad, rect.y - pad};
  r->size = {rect.w + 2 * pad, rect.h + 2 * pad};
}

}  // namespace platform::ui
