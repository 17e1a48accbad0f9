/*
 * Computes an element's screen rectangle by recursing up through its parents; a parent without a
 * RectPlacement ends the climb and the screen is used.
 */
#include "platform/ui/Elements.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace platform::ui {

RectPlacement::Rect RectPlacement::screenRect(const core::Screen& screen) const {
  Rect parent{0, 0, float(screen.width), float(screen.height)};
  if (core::Transform* p = transform().parent())
    if (auto* pr = p->gameObject().getComponent<RectPlacement>()) parent = pr->screenRect(screen);
  float ax = parent.x + parent.w * anchor.x + offset.x;
  float ay = parent.y + parent.h * anchor.y + offset.y;
  // An anchor point at x 400 with width 100 and pivot 0.5 starts at 350.
  return {ax - size.x * pivot.x, ay - size.y * pivot.y, size.x, size.y};
}

}  // namespace platform::ui
