/*
 * Ties a collider to its scene's physics world, finds the body it moves with, and tests points
 * against its shape. The point test works from the transform and shape fields alone, so it sees
 * changes the world has not built yet.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsImpl.h"

namespace platform::physics {

void Collider::attached() {
  if (auto* w = scene().system<PhysicsWorld>()) w->impl().addCollider(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  for (const core::Transform* t = &transform(); t; t = t->parent())
    if (auto* rb = t->gameObject().getComponent<Rigidbody>()) return rb;
  return nullptr;
}

// The same shape the world builds: the object's scale applied to the collider's fields.
bool Collider::containsPoint(const Vec3& worldPoint) const {
  const core::Transform& t = transform();
  Vec3 scale = t.lossyScale();
  Vec3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
  core::Quat rot = t.rotation();
  Vec3 centre = t.position() + rot * (center() * scale);
  // Only position and rotation are undone; scale stays in the extents, so `local` is in world
  // units.
  Vec3 local = glm::inverse(rot) * (worldPoint - centre);
  if (auto* sp = dynamic_cast<const SphereCollider*>(this)) {
    float r = sp->radius() * std::max({s.x, s.y, s.z});
    return glm::dot(local, local) <= r * r;
  }
  if (auto* cap = dynamic_cast<const CapsuleCollider*>(this)) {
    int axis = std::clamp(cap->direction(), 0, 2);
    float r = cap->radius() * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    // Height includes both caps: height 2 and radius 0.5 at scale 1 give half = 0.5. A capsule
    // shorter than its diameter gets 0 and is tested as a sphere.
    float half = std::max(cap->height() * s[axis] * 0.5f - r, 0.0f);
    Vec3 onAxis(0.0f);
    onAxis[axis] = std::clamp(local[axis], -half, half);
    Vec3 d = local - onAxis;
    return glm::dot(d, d) <= r * r;
  }
  if (auto* box = dynamic_cast<const BoxCollider*>(this)) {
    Vec3 half = box->size() * s * 0.5f;
    return std::fabs(local.x) <= half.x && std::fabs(local.y) <= half.y && std::fabs(local.z) <= half.z;
  }
  return false;
}

}  // namespace platform::physics
