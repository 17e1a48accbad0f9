/*
 * Keeps a body's settings and hands them to Bullet. Setters store the value on the component and
 * raise a flag in the shared BodyImpl: `rebuild` for mass and the kinematic switch, `paramsDirty`
 * for gravity, damping and frozen rotation. Velocities go straight to the Bullet body while it is
 * simulated and are read back from it; otherwise the stored copy answers. Continuous forces and
 * torques only add up in BodyImpl.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Scene.h"
#include "platform/physics/PhysicsImpl.h"

namespace platform::physics {

Rigidbody::Rigidbody() : impl_(std::make_unique<BodyImpl>()) {}
Rigidbody::~Rigidbody() = default;

void Rigidbody::attached() {
  if (auto* w = scene().system<PhysicsWorld>()) w->impl().addBody(*this);
}

namespace {
// The Bullet body when it is simulated (not kinematic); the game's values live on the
// component otherwise and are handed over when the body is built.
btRigidBody* simulated(const BodyImpl& bi) { return bi.builtDynamic ? bi.body : nullptr; }
}  // namespace

void Rigidbody::setMass(float m) {
  // Written as !(m > 0) so that NaN is refused along with zero and negatives; addForce divides by
  // mass_.
  if (m == mass_ || !(m > 0.0f)) return;
  mass_ = m;
  impl_->rebuild = true;
}

void Rigidbody::setKinematic(bool k) {
  if (k == kinematic_) return;
  kinematic_ = k;
  impl_->rebuild = true;
}

void Rigidbody::setUseGravity(bool g) {
  if (g == useGravity_) return;
  useGravity_ = g;
  impl_->paramsDirty = true;
}

void Rigidbody::setDrag(float d) {
  if (d == drag_) return;
  drag_ = d < 0.0f ? 0.0f : d;
  impl_->paramsDirty = true;
}

void Rigidbody::setAngularDrag(float d) {
  if (d == angularDrag_) return;
  angularDrag_ = d < 0.0f ? 0.0f : d;
  impl_->paramsDirty = true;
}

void Rigidbody::setFreezeRotation(bool f) {
  if (f == freezeRotation_) return;
  freezeRotation_ = f;
  impl_->paramsDirty = true;
}

Vec3 Rigidbody::velocity() const {
  if (btRigidBody* b = simulated(*impl_)) return toVec(b->getLinearVelocity());
  return impl_->velocity;
}

void Rigidbody::setVelocity(const Vec3& v) {
  impl_->velocity = v;
  if (btRigidBody* b = simulated(*impl_)) {
    b->setLinearVelocity(toBt(v));
    // Bullet does not wake a sleeping body when its velocity is set, so a non-zero one has to do
    // it here.
    if (v != Vec3(0.0f)) b->activate(true);
  }
}

Vec3 Rigidbody::angularVelocity() const {
  if (btRigidBody* b = simulated(*impl_)) return toVec(b->getAngularVelocity());
  return impl_->angularVelocity;
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
  impl_->angularVelocity = freezeRotation_ ? Vec3(0.0f) : w;
  if (btRigidBody* b = simulated(*impl_)) {
    b->setAngularVelocity(toBt(impl_->angularVelocity));
    if (w != Vec3(0.0f)) b->activate(true);
  }
}

void Rigidbody::addForce(const Vec3& f, ForceMode mode) {
  if (kinematic_) return;  // kinematic bodies are moved by their object only
  switch (mode) {
    case ForceMode::Force:
      impl_->force += f;
      break;
    case ForceMode::Acceleration:
      // Mass turns the acceleration into a force: 3 m/s^2 on mass 2 adds 6. The impulse case
      // divides instead, so 10 on mass 2 adds 5 m/s at once.
      impl_->force += f * mass_;
      break;
    case ForceMode::Impulse:
      setVelocity(velocity() + f / mass_);
      break;
    case ForceMode::VelocityChange:
      setVelocity(velocity() + f);
      break;
  }
}

void Rigidbody::addTorque(const Vec3& t, ForceMode mode) {
  if (kinematic_ || freezeRotation_) return;
  btRigidBody* b = simulated(*impl_);
  switch (mode) {
    case ForceMode::Force:
      impl_->torque += t;
      break;
    case ForceMode::Acceleration:
      if (b) {
        // Bullet holds the inverse tensor, so it is inverted back to get torque = inertia *
        // acceleration. Without a simulated body there is no tensor and the request is dropped.
        btMatrix3x3 inertia = b->getInvInertiaTensorWorld().inverse();
        impl_->torque += toVec(inertia * toBt(t));
      }
      break;
    case ForceMode::Impulse:
      if (b) {
        b->applyTorqueImpulse(toBt(t));
        b->activate(true);
      }
      break;
    case ForceMode::VelocityChange:
      setAngularVelocity(angularVelocity() + t);
      break;
  }
}

void Rigidbody::wakeUp() {
  if (impl_->body) impl_->body->activate(true);
}

bool Rigidbody::isSleeping() const {
  btRigidBody* b = simulated(*impl_);
  // A kinematic or not yet built body reports false.
  return b && !b->isActive();
}

}  // namespace platform::physics
