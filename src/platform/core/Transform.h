/*
 * Holds one node of a scene hierarchy as local position, rotation and scale plus plain links to
 * its parent and children. Local accessors touch just the stored values, while world accessors
 * combine them with those of the ancestors on each call. Directions, Euler angles and aiming are
 * thin layers over the rotation getters and setters. The links own nothing, so a node must be
 * unlinked before it goes away.
 */
#pragma once
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace platform::core {

class GameObject;

enum class Space { Self, World };

// Position, rotation and scale of an object, relative to its parent (or the world).
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  // Parents and children hold raw pointers to this object, and a copy would not appear in any of
  // those links.
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return owner_; }

  // Local values (relative to the parent).
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p) { localPosition_ = p; }
  // Normalized on every write, so rounding errors from repeated multiplication don't build up into
  // a rotation that also stretches.
  void setLocalRotation(const Quat& r) { localRotation_ = glm::normalize(r); }
  void setLocalScale(const Vec3& s) { localScale_ = s; }
  // Derived from the quaternion, so the angles read back may differ from those set while
  // describing the same rotation.
  Vec3 localEulerAngles() const { return core::eulerAngles(localRotation_); }
  void setLocalEulerAngles(const Vec3& d) { setLocalRotation(euler(d)); }

  // World values.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void setPosition(const Vec3& p);
  void setRotation(const Quat& r);
  Vec3 eulerAngles() const { return core::eulerAngles(rotation()); }
  void setEulerAngles(const Vec3& d) { setRotation(euler(d)); }

  // The three axis vectors come from rotation alone, so scale never changes their length.
  Vec3 forward() const { return rotation() * vec3::forward; }
  Vec3 right() const { return rotation() * vec3::right; }
  Vec3 up() const { return rotation() * vec3::up; }
  void setForward(const Vec3& f) { setRotation(lookRotation(f)); }

  // Local-frame conversions: points take scale and position into account, directions only rotation.
  Vec3 transformPoint(const Vec3& local) const;
  Vec3 inverseTransformPoint(const Vec3& world) const;
  Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
  Vec3 inverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }
  // Unlike transformDirection this applies scale too, but like it leaves position out. The scale
  // is lossyScale, with its limits under rotated parents.
  Vec3 transformVector(const Vec3& local) const { return rotation() * (lossyScale() * local); }

  Mat4 localToWorldMatrix() const;

  void lookAt(const Vec3& worldTarget, const Vec3& worldUp = vec3::up);
  void lookAt(const Transform& target, const Vec3& worldUp = vec3::up) { lookAt(target.position(), worldUp); }
  void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
  void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
  void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
  void translate(const Vec3& delta, Space space = Space::Self);

  // Hierarchy.
  Transform* parent() const { return parent_; }
  // With keepWorld the local values are recomputed so the object stays put; without it they are
  // kept and the object moves with its new parent's frame. Null makes it a root.
  void setParent(Transform* parent, bool keepWorld = true);
  // This is the live list: calling setParent on a child changes it, so copy it before reparenting
  // in a loop.
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  // Throws std::out_of_range for a bad index; a negative one turns into a huge size_t and is
  // caught as well.
  Transform* child(int i) const { return children_.at(static_cast<size_t>(i)); }
  Transform* root();
  // Finds a descendant by a path of names relative to this transform ("Map/Home/Name").
  Transform* find(std::string_view path) const;
  bool isChildOf(const Transform& other) const;

 private:
  friend class GameObject;
  // A reference, so a transform belongs to one object for its whole life.
  GameObject& owner_;
  Vec3 localPosition_{0.0f};
  // The identity rotation, with w given first.
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1.0f};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace platform::core
