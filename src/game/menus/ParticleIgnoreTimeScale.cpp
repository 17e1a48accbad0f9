#include "game/menus/ParticleIgnoreTimeScale.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/particles/ParticleSystem.h"

namespace menus {

void ParticleIgnoreTimeScale::awake() {
  particle = getComponent<platform::particles::ParticleSystem>();
  // The scene no longer advances it by its scaled time: this behaviour does, by real time.
  if (particle) particle->externallyAdvanced = true;
}

void ParticleIgnoreTimeScale::start() { lastTime = scene().time().realtimeSinceStartup; }

void ParticleIgnoreTimeScale::update() {
  const double now = scene().time().realtimeSinceStartup;
  if (particle) particle->simulate(static_cast<float>(now - lastTime), true);
  lastTime = now;
}

}  // namespace menus
