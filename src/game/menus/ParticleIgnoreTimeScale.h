#pragma once
// Runs the particle effect on its object by real time, so it keeps moving while the game's
// time is scaled or stopped (the pause panel, slow motion).
#include "platform/core/Component.h"

namespace platform::particles {
class ParticleSystem;
}

namespace menus {

class ParticleIgnoreTimeScale : public platform::core::Behaviour {
 public:
  platform::particles::ParticleSystem* particle = nullptr;
  double lastTime = 0;

  void awake() override;
  void start() override;
  void update() override;
};

}  // namespace menus
