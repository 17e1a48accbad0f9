#pragma once
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform::physics {

using core::Quat;
using core::Vec3;

enum class ForceMode {
  Force,           // newtons, spread over one physics step (mass-aware)
  Acceleration,    // m/s^2 over one physics step (ignores mass)
  Impulse,         // N*s at once (mass-aware)
  VelocityChange,  // m/s at once (ignores mass)
};

class PhysicsWorld;
struct BodyImpl;

// A rigid body simulated by the scene's physics world. Its object's colliders give it shape.
// A kinematic body is moved by setting its object's position; it still reports contacts and
// trigger overlaps (also with other kinematic bodies). Forces are ignored while kinematic; a
// velocity set while kinematic is kept and used once the body is simulated again (becoming
// kinematic clears the velocity). Setting the object's position of a simulated body moves it
// there and keeps its velocity.
class Rigidbody : public core::Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void setMass(float m);
  bool isKinematic() const { return kinematic_; }
  void setKinematic(bool k);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool g);
  float drag() const { return drag_; }
  void setDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float d);
  bool freezeRotation() const { return freezeRotation_; }
  void setFreezeRotation(bool f);

  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& w);
  void addForce(const Vec3& f, ForceMode mode = ForceMode::Force);
  void addTorque(const Vec3& t, ForceMode mode = ForceMode::Force);
  void wakeUp();
  bool isSleeping() const;

  BodyImpl* impl() const { return impl_.get(); }
  // Registers the body with the scene's physics world.
  void attached() override;

 private:
  friend class PhysicsWorld;
  float mass_ = 1.0f;
  bool kinematic_ = false;
  bool useGravity_ = true;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool freezeRotation_ = false;
  std::unique_ptr<BodyImpl> impl_;
};

}  // namespace platform::physics
