#include "game/online/NetworkPhysic.h"

#include "game/match/Sphere.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody.h"

namespace online {

namespace core = platform::core;

void NetworkPhysic::writeRecord(Args& out) {
  out.push_back(transform().position());
  out.push_back(transform().rotation());
  auto* b = getComponent<platform::physics::Rigidbody>();
  out.push_back(b ? b->velocity() : core::Vec3(0.0f));
}

void NetworkPhysic::readRecord(const Args& in, std::size_t& at, double timestamp) {
  correctPlayerPos = argVec3(in, at);
  correctPlayerRot = argQuat(in, at + 1);
  correctVelocity = argVec3(in, at + 2);
  at += 3;
  recordTime = timestamp;
  received = true;
  freshVelocity_ = true;
}

void NetworkPhysic::update() {
  auto* id = getComponent<NetIdentity>();
  if (!received || !id || id->isMine()) return;
  // A carried ball sits at its carrier's feet on both phones.
  if (auto* s = getComponent<match::Sphere>(); s && s->owner) return;
  auto* link = NetLink::of(scene());
  // Where the record's ball is now: the streamed velocity carries it over the delay (a
  // stale pose would pull a moving ball backwards).
  const float age =
      link ? static_cast<float>(core::clamp(float(link->networkTime() - recordTime), 0.0f, 0.3f)) : 0.0f;
  const core::Vec3 target = correctPlayerPos + correctVelocity * age;
  auto& t = transform();
  if (core::distance(t.position(), target) > 3.0f)
    t.setPosition(target);
  else
    t.setPosition(core::lerp(t.position(), target, 20.0f * time().deltaTime));
  t.setRotation(correctPlayerRot);
  if (freshVelocity_)
    if (auto* b = getComponent<platform::physics::Rigidbody>(); b && !b->isKinematic())
      b->setVelocity(correctVelocity);
  freshVelocity_ = false;
}

}  // namespace online
