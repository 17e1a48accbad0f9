#pragma once
// A 2D box collider for screen-space elements: the element's RectPlacement rectangle, found
// by a point query. A disabled collider is skipped by the query.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform::core {
class Scene;
}

namespace platform::ui {

class BoxCollider2D : public core::Component {
 public:
  bool enabled = true;
  bool contains(core::Vec2 screenPoint) const;
};

// The collider under a screen point (pixels from the bottom-left corner): of the enabled
// colliders of active objects, the topmost (highest sortOrder, later in scene order on ties);
// null when none.
BoxCollider2D* overlapPoint(const core::Scene& scene, core::Vec2 screenPoint);

}  // namespace platform::ui
