/*
 * Works out world-space values on demand by walking the parent_ links, with nothing cached, so a
 * change to an ancestor shows in the next read and deep hierarchies cost more. Only local values
 * are stored: the world setters convert their argument into the parent's frame first. Turning,
 * moving and aiming are built on those getters and setters. setParent keeps both sides of the
 * link, parent_ and children_, in agreement.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"

namespace platform::core {

Vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  return parent_->transformPoint(localPosition_);
}

Quat Transform::rotation() const {
  Quat r = localRotation_;
  // Each ancestor multiplies from the left, so the innermost rotation is applied to a vector
  // first.
  for (Transform* p = parent_; p; p = p->parent_) r = p->localRotation_ * r;
  return r;
}

Vec3 Transform::lossyScale() const {
  // A plain product per axis that ignores rotation, so it only approximates the true scale when a
  // rotated child sits under a non-uniformly scaled parent.
  Vec3 s = localScale_;
  for (Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
  return s;
}

void Transform::setPosition(const Vec3& p) {
  localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
}

void Transform::setRotation(const Quat& r) {
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * r : r);
}

Vec3 Transform::transformPoint(const Vec3& local) const {
  // Scale, then rotate, then move: local (1,0,0) with scale 2, no rotation and position (5,0,0)
  // gives (7,0,0).
  Vec3 p = localPosition_ + localRotation_ * (localScale_ * local);
  return parent_ ? parent_->transformPoint(p) : p;
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
  // Undoes the outermost ancestor first, then this transform's steps in reverse order.
  Vec3 p = parent_ ? parent_->inverseTransformPoint(world) : world;
  Vec3 l = glm::inverse(localRotation_) * (p - localPosition_);
  // An axis with zero scale has no inverse, so it yields 0 rather than infinity or NaN.
  auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
  return {safeDiv(l.x, localScale_.x), safeDiv(l.y, localScale_.y), safeDiv(l.z, localScale_.z)};
}

Mat4 Transform::localToWorldMatrix() const {
  Mat4 m = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
           glm::scale(Mat4(1.0f), localScale_);
  return parent_ ? parent_->localToWorldMatrix() * m : m;
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
  Vec3 dir = target - position();
  // Target and position practically coincide, so there is no direction to face and the rotation
  // stays as it is.
  if (sqrLength(dir) < 1e-12f) return;
  setRotation(lookRotation(dir, worldUp));
}

void Transform::rotate(const Vec3& e, Space space) {
  Quat q = euler(e);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self)
    setLocalRotation(localRotation_ * q);
  else
    setRotation(q * rotation());
}

void Transform::rotate(const Vec3& axis, float degrees, Space space) {
  if (space == Space::Self)
    setLocalRotation(localRotation_ * angleAxis(degrees, axis));
  else
    setRotation(angleAxis(degrees, axis) * rotation());
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  Quat q = angleAxis(degrees, axis);
  // Swings the offset from the pivot: position (3,0,0) about point (1,0,0), 180 degrees around y,
  // ends at (-1,0,0).
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

void Transform::translate(const Vec3& d, Space space) {
  // In Self space the offset is rotated but not scaled, so the distance moved is in world units.
  setPosition(position() + (space == Space::Self ? transformDirection(d) : d));
}

void Transform::setParent(Transform* parent, bool keepWorld) {
  if (parent == parent_ || parent == this) return;
  // World values must be read before the links change, since they depend on the old parent.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorld) {
    setPosition(wp);
    setRotation(wr);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.0f);
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    // World scale 6 under a parent scale of 2 becomes local 3.
    localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
  }
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

Transform* Transform::find(std::string_view path) const {
  const Transform* cur = this;
  // For "Map/Home" the first pass picks the child "Map" and leaves "Home" for the second. An empty
  // path returns this transform, and among siblings of equal name the first wins.
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_) {
      if (c->owner_.name() == name) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
    // Needed to stop after the last name: npos + 1 wraps to 0, so the path would never shrink.
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

// A transform counts as a child of itself.
bool Transform::isChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

}  // namespace platform::core
