/*
 * Tests screen points against the placement rectangles of colliders. overlapPoint scans the
 * scene's objects and asks contains, which works out the rectangle from the current screen on each
 * call.
 */
#include "platform/ui/BoxCollider2D.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Elements.h"

namespace platform::ui {

bool BoxCollider2D::contains(core::Vec2 p) const {
  auto* rect = getComponent<RectPlacement>();
  return rect && rect->screenRect(gameObject().scene().engine().screen()).contains(p);
}

BoxCollider2D* overlapPoint(const core::Scene& scene, core::Vec2 p) {
  BoxCollider2D* best = nullptr;
  int bestOrder = 0;
  for (auto& holder : scene.objects()) {
    const core::GameObject& o = *holder;
    if (o.destroyed() || !o.activeInHierarchy()) continue;
    auto* c = o.getComponent<BoxCollider2D>();
    if (!c || !c->enabled || !c->contains(p)) continue;
    // The placement can't be null here, because contains returned true.
    const int order = o.getComponent<RectPlacement>()->sortOrder;
    // Testing best first lets a collider with a negative order count as the first hit.
    if (!best || order >= bestOrder) {
      best = c;
      bestOrder = order;
    }
  }
  return best;
}

}  // namespace platform::ui
