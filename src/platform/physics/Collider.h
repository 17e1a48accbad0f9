#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform::core {
class GameObject;
}

namespace platform::physics {

using core::Vec3;
class Rigidbody;
class PhysicsWorld;

// Surface response of a collider.
struct PhysicMaterial {
  float friction = 0.5f;
  float bounciness = 0.0f;
  float rollingFriction = 0.0f;
};

// A shape on an object. A trigger reports overlaps (enter/stay/exit) and never pushes; a
// solid collider collides and reports contacts. A collider without a Rigidbody on its object
// is static. Shape fields may be changed at any time; the world picks the change up before
// its next step (setting a field to the value it already has costs nothing).
//
// Reports: enter once, stay every physics step while touching (triggers: while the shapes
// overlap exactly), exit once. A pair also ends (exit) when either collider is disabled, its
// object deactivated or destroyed, or its trigger flag changes (a solid contact then ends
// and a trigger overlap begins, or the other way round). Static colliders never report
// each other; kinematic bodies report each other, triggers and simulated bodies.
class Collider : public core::Component {
 public:
  bool isTrigger() const { return trigger_; }
  void setTrigger(bool t) {
    if (t != trigger_) {
      trigger_ = t;
      markDirty();
    }
  }
  const Vec3& center() const { return center_; }
  void setCenter(const Vec3& c) {
    if (c != center_) {
      center_ = c;
      markDirty();
    }
  }
  bool enabled() const { return enabled_; }
  void setEnabled(bool e) {
    if (e != enabled_) {
      enabled_ = e;
      markDirty();
    }
  }
  const PhysicMaterial& material() const { return material_; }
  void setMaterial(const PhysicMaterial& m) {
    if (m.friction == material_.friction && m.bounciness == material_.bounciness &&
        m.rollingFriction == material_.rollingFriction)
      return;
    material_ = m;
    markDirty();
  }

  // The body this collider moves with: the Rigidbody on its object, else the nearest one on a parent.
  Rigidbody* attachedRigidbody() const;
  // True when the world point lies inside the shape (exact narrow-phase test).
  bool containsPoint(const Vec3& worldPoint) const;

  // Engine bookkeeping: shape fields changed since the world last built the shape.
  bool dirty() const { return dirty_; }
  void clearDirty() { dirty_ = false; }
  void* implHandle = nullptr;  // owned by the physics world

  // Registers the collider with the scene's physics world.
  void attached() override;

 protected:
  void markDirty() { dirty_ = true; }

 private:
  bool trigger_ = false;
  bool enabled_ = true;
  bool dirty_ = true;
  Vec3 center_{0.0f};
  PhysicMaterial material_;
};

class SphereCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void setRadius(float r) {
    if (r != radius_) {
      radius_ = r;
      markDirty();
    }
  }

 private:
  float radius_ = 0.5f;
};

// A capsule along one local axis: 0 = x, 1 = y, 2 = z. Height includes both caps.
class CapsuleCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void setRadius(float r) {
    if (r != radius_) {
      radius_ = r;
      markDirty();
    }
  }
  float height() const { return height_; }
  void setHeight(float h) {
    if (h != height_) {
      height_ = h;
      markDirty();
    }
  }
  int direction() const { return direction_; }
  void setDirection(int axis) {
    if (axis != direction_) {
      direction_ = axis;
      markDirty();
    }
  }

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

class BoxCollider : public Collider {
 public:
  const Vec3& size() const { return size_; }
  void setSize(const Vec3& s) {
    if (s != size_) {
      size_ = s;
      markDirty();
    }
  }

 private:
  Vec3 size_{1.0f};
};

struct ContactPoint {
  Vec3 point;
  Vec3 normal;  // pointing from the other collider towards this one
  float separation = 0.0f;
};

// A contact report, seen from the receiving object: `collider` is the OTHER object's collider.
struct Collision {
  Collider* collider = nullptr;
  core::GameObject* gameObject = nullptr;
  Rigidbody* rigidbody = nullptr;
  Vec3 relativeVelocity{0.0f};  // this body's velocity minus the other's (zero for no body)
  std::vector<ContactPoint> contacts;
};

}  // namespace platform::physics
