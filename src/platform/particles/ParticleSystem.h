#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/SceneSystem.h"

namespace platform::core {
class Engine;
class Scene;
}  // namespace platform::core

namespace platform::particles {

using core::Vec3;
using core::Vec4;

// Where an emitter's particles live. World particles are drawn as camera-facing quads in the
// scene; screen particles are interface pixels around the centre of the object's on-screen
// rectangle (a ui::RectPlacement on the same object), drawn in its interface order.
enum class Space : std::uint8_t { World, Screen };

struct Burst {
  float time = 0;  // seconds into the emitter's cycle
  int count = 0;
};

struct Particle {
  Vec3 position, velocity;
  float age = 0, lifetime = 1;
  float angle = 0, spin = 0;  // degrees, degrees per second (in the quad's plane)
  float size = 0.1f;          // start size (world metres or screen pixels)
  Vec4 color{1};              // start colour
  std::uint8_t paletteSlot = 0;
};

// A particle emitter on an object. Simulated by the scene's ParticleWorld with the scene's
// (scaled) frame time unless `externallyAdvanced` is set, in which case its owner calls
// simulate() itself (an effect that must keep running while the game is paused). Storage is
// reserved for `maxParticles` when the emitter starts, so running it allocates nothing.
class ParticleSystem : public core::Component {
 public:
  // Emission.
  float duration = 5.0f;  // one cycle, seconds
  bool loop = false;
  bool playOnAwake = true;
  float rate = 0;  // particles per second over the cycle
  std::vector<Burst> bursts;
  int maxParticles = 256;  // live particles are capped at this
  // Each particle at birth.
  float lifetimeMin = 1, lifetimeMax = 2;
  float speedMin = 1, speedMax = 2;
  Vec3 direction{0, 1, 0};   // in the object's frame
  float spreadDegrees = 30;  // half-angle of the cone around `direction`
  Vec3 emitOffset{0};        // the emission centre, from the object (screen: from its rect's centre)
  Vec3 boxExtents{0};        // particles start anywhere in this box around that centre
  float sizeMin = 0.1f, sizeMax = 0.1f;
  float spinMin = 0, spinMax = 0;
  // Over life.
  Vec3 gravity{0, -9.81f, 0};    // acceleration, world (or screen, y up) units per second squared
  float drag = 0;                // fraction of velocity lost per second
  float endSizeFactor = 1;       // size at death relative to the start size
  float fadeOutFraction = 0.2f;  // the last part of the life fades to transparent
  // Colours: a start colour drawn from `palette` (the first entry when it has one), times
  // `colorOverLife` interpolated from `startTint` to `endTint`.
  std::vector<Vec4> palette{Vec4(1)};
  Vec4 startTint{1}, endTint{1};
  // A material whose kit the presenter turns into the palette (confetti in a side's colours);
  // empty: the palette above is used as it is.
  std::string paletteMaterial;
  Space space = Space::World;
  bool externallyAdvanced = false;

  void play();
  void stop();   // stops emitting; live particles run out
  void clear();  // drops every live particle
  bool isEmitting() const { return emitting_; }
  bool isAlive() const { return emitting_ || !particles_.empty(); }
  // Advances this emitter by `dt` seconds and, with `withChildren`, every emitter on the
  // object's descendants. Never restarts a cycle that is running.
  void simulate(float dt, bool withChildren = true);
  // True when this emitter or one above it is advanced by its owner, not by the scene.
  bool advancedByOwner() const;
  float cycleTime() const { return cycleTime_; }
  const std::vector<Particle>& particles() const { return particles_; }
  // Colour and size of a live particle now.
  Vec4 colorOf(const Particle& p) const;
  float sizeOf(const Particle& p) const;

  void attached() override;

 private:
  void advance(float dt);
  void emit(int count);
  float uniform(float a, float b);

  std::vector<Particle> particles_;
  float cycleTime_ = 0;
  float emitDebt_ = 0;
  bool emitting_ = false;
  bool reserved_ = false;
  bool awoken_ = false;
  std::uint64_t rng_ = 0;
  friend class ParticleWorld;
};

// The scene system that advances every emitter not advanced by its owner.
class ParticleWorld : public core::SceneSystem {
 public:
  explicit ParticleWorld(core::Scene& /*scene*/) {}
  static void install(core::Engine& engine);
  void frameStep(float dt) override;
  void componentDestroyed(core::Component& c) override;
  void add(ParticleSystem& p) { systems_.push_back(&p); }
  const std::vector<ParticleSystem*>& systems() const { return systems_; }

 private:
  std::vector<ParticleSystem*> systems_;
};

}  // namespace platform::particles
