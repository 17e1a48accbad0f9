/*
 * Simulates particle emitters: each keeps its live particles in a vector, ages and moves them, and
 * adds new ones from timed bursts and a steady rate. An attached emitter joins the scene's
 * ParticleWorld, if there is one, whose frameStep advances the active emitters; those at or below
 * an externally advanced one are left to their owner, which calls simulate(). colorOf and sizeOf
 * derive a particle's look from its age without changing it.
 */
#include "platform/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

namespace platform::particles {
namespace {

// splitmix64: each emitter draws from its own stream, so effects never shift the scene's
// seeded random sequence (a match replays the same with or without confetti).
std::uint64_t nextRandom(std::uint64_t& s) {
  std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t hashName(const std::string& s) {
  // Each byte is folded in by xor and multiply, so the order of the characters counts.
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

}  // namespace

float ParticleSystem::uniform(float a, float b) {
  // The top 24 bits fit a float exactly, so t lies in [0, 1) and does not round up to 1.
  float t = float(nextRandom(rng_) >> 40) / float(1ull << 24);
  return a + (b - a) * t;
}

void ParticleSystem::attached() {
  // The frame count separates emitters of one name attached in different frames; the same name in
  // the same frame gives the same stream.
  rng_ = hashName(gameObject().name()) ^ std::uint64_t(scene().time().frameCount) * 0x2545F4914F6CDD1Dull;
  if (auto* world = scene().system<ParticleWorld>()) world->add(*this);
}

void ParticleSystem::play() {
  // Keeps a later advance() from starting the emitter again after an explicit play() and stop().
  awoken_ = true;
  if (!reserved_) {
    particles_.reserve(size_t(std::max(0, maxParticles)));
    reserved_ = true;
  }
  // Playing twice changes nothing; after stop(), play() restarts the cycle and keeps the live
  // particles.
  if (emitting_) return;
  emitting_ = true;
  cycleTime_ = 0;
  emitDebt_ = 0;
  // Bursts at time 0 have to fire here, because advance() takes only those later than the previous
  // cycle time.
  for (const Burst& b : bursts)
    if (b.time <= 0) emit(b.count);
}

// Live particles go on moving until their lifetime ends; clear() removes them at once.
void ParticleSystem::stop() { emitting_ = false; }

void ParticleSystem::clear() { particles_.clear(); }

void ParticleSystem::emit(int count) {
  const core::Transform& t = transform();
  Vec3 origin = space == Space::World ? t.transformPoint(emitOffset) : emitOffset;
  Vec3 axis = direction;
  if (space == Space::World) axis = t.rotation() * axis;
  float len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
  axis = len > 1e-6f ? axis / len : Vec3(0, 1, 0);
  // Two directions across the axis, for the cone.
  Vec3 helper = std::fabs(axis.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
  // The helper is never nearly parallel to the axis, so the cross product has a length to
  // normalise.
  Vec3 u = glm::normalize(glm::cross(axis, helper)), v = glm::cross(axis, u);
  // The spread is the angle from the axis to the cone's edge: 90 gives a maxCos of 0, a half
  // sphere, and 180 gives -1, the whole sphere.
  float maxCos = std::cos(glm::radians(std::clamp(spreadDegrees, 0.0f, 180.0f)));
  // Particles beyond maxParticles are dropped, not postponed.
  for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) {
    Particle p;
    // Uniform over the cone's cap of the unit sphere.
    float c = uniform(maxCos, 1.0f), s = std::sqrt(std::max(0.0f, 1 - c * c));
    float phi = uniform(0, 6.2831853f);
    Vec3 dir = axis * c + (u * std::cos(phi) + v * std::sin(phi)) * s;
    Vec3 offset(uniform(-boxExtents.x, boxExtents.x), uniform(-boxExtents.y, boxExtents.y),
                uniform(-boxExtents.z, boxExtents.z));
    p.position = origin + offset;
    p.velocity = dir * uniform(speedMin, speedMax);
    // The floor keeps the age / lifetime divisions in colorOf and sizeOf away from zero.
    p.lifetime = std::max(1e-3f, uniform(lifetimeMin, lifetimeMax));
    p.size = uniform(sizeMin, sizeMax);
    p.angle = uniform(0, 360);
    p.spin = uniform(spinMin, spinMax);
    if (!palette.empty()) {
      size_t k = size_t(nextRandom(rng_) % palette.size());
      p.paletteSlot = std::uint8_t(std::min<size_t>(k, 255));
      p.color = palette[k];
    }
    particles_.push_back(p);
  }
}

void ParticleSystem::advance(float dt) {
  // Settings are filled in after the component is attached, so playing on awake waits for
  // the first step.
  if (!awoken_) {
    awoken_ = true;
    if (playOnAwake) play();
  }
  // Written as a negation so that a NaN step stops here too.
  if (!(dt > 0)) return;
  // Age and move the live ones; dead ones are swapped out (order does not matter).
  float keep = std::max(0.0f, 1.0f - drag * dt);
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last particle fills the gap and i stays put, so that one is still stepped this time.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    // The position below uses the new velocity. The factor is clamped at 0, so a drag of 4 with a
    // step of 0.5 stops a particle instead of reversing it.
    p.velocity = (p.velocity + gravity * dt) * keep;
    p.position += p.velocity * dt;
    p.angle += p.spin * dt;
    ++i;
  }
  if (!emitting_) return;
  float before = cycleTime_;
  cycleTime_ += dt;
  for (const Burst& b : bursts)
    if (b.time > before && b.time <= cycleTime_) emit(b.count);
  // The fraction carries over: rate 10 and dt 0.25 owe 2.5, so 2 are emitted now and 3 in the next
  // step.
  emitDebt_ += rate * dt;
  int n = int(emitDebt_);
  emitDebt_ -= float(n);
  emit(n);
  if (cycleTime_ >= duration) {
    if (loop) {
      // The overshoot is kept: with duration 2, a cycle time of 2.1 restarts at 0.1, and bursts up
      // to there fire now because the next step looks only past it.
      cycleTime_ = std::fmod(cycleTime_, std::max(duration, 1e-3f));
      for (const Burst& b : bursts)
        if (b.time <= cycleTime_) emit(b.count);
    } else {
      emitting_ = false;
    }
  }
}

void ParticleSystem::simulate(float dt, bool withChildren) {
  advance(dt);
  if (!withChildren) return;
  for (core::Transform* ch : transform().children())
    for (const auto& c : ch->gameObject().components())
      if (auto* p = dynamic_cast<ParticleSystem*>(c.get()); p && !p->destroyed()) p->simulate(dt, true);
}

// The walk starts at the emitter's own object, so its own flag counts as well.
bool ParticleSystem::advancedByOwner() const {
  // An emitter below one that its owner advances goes along with it (its children too).
  for (const core::Transform* t = &transform(); t; t = t->parent())
    for (const auto& c : t->gameObject().components())
      if (auto* p = dynamic_cast<const ParticleSystem*>(c.get()); p && p->externallyAdvanced) return true;
  return false;
}

Vec4 ParticleSystem::colorOf(const Particle& p) const {
  float t = p.age / p.lifetime;
  Vec4 c = p.color * (startTint + (endTint - startTint) * t);
  // With a fraction of 0.25, alpha is untouched up to t = 0.75 and halved at 0.875.
  if (fadeOutFraction > 0 && t > 1 - fadeOutFraction) c.a *= std::max(0.0f, (1 - t) / fadeOutFraction);
  return c;
}

float ParticleSystem::sizeOf(const Particle& p) const {
  float t = p.age / p.lifetime;
  return p.size * (1 + (endSizeFactor - 1) * t);
}

void ParticleWorld::install(core::Engine& engine) {
  engine.addSystemFactory([](core::Scene& scene) { return std::make_unique<ParticleWorld>(scene); });
}

void ParticleWorld::frameStep(float dt) {
  for (ParticleSystem* p : systems_) {
    // Emitters on inactive objects are frozen: their particles neither move nor age.
    if (!p->gameObject().activeInHierarchy() || p->advancedByOwner()) continue;
    p->advance(dt);
  }
}

void ParticleWorld::componentDestroyed(core::Component& c) {
  // The list holds plain pointers, so a destroyed emitter has to leave it before the next
  // frameStep.
  if (auto* p = dynamic_cast<ParticleSystem*>(&c)) std::erase(systems_, p);
}

}  // namespace platform::particles
