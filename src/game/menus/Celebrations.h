#pragma once
// Confetti for the best moments of a match: a burst at the goal after a goal, and a steady
// fall over the win overlay. The colours are those of a side's kit material.
#include <string>

#include "platform/core/Math.h"

namespace platform::core {
class GameObject;
class Scene;
}  // namespace platform::core

namespace menus {

// A burst of confetti rising from the goal mouth at `goalMouth`, gone after a few seconds.
platform::core::GameObject& spawnGoalConfetti(platform::core::Scene& scene,
                                              const platform::core::Vec3& goalMouth,
                                              const std::string& kitMaterial);
// A screen-wide fall of confetti as a child of `overlay` (an interface object covering the
// screen), drawn at `sortOrder`.
platform::core::GameObject& addScreenConfetti(platform::core::Scene& scene,
                                              platform::core::GameObject& overlay,
                                              const std::string& kitMaterial, int sortOrder);

// Faint motes rising slowly over the whole screen behind a panel (the pause panel): they move
// by real time, so they keep drifting while the game's time stands still.
platform::core::GameObject& addPauseDrift(platform::core::Scene& scene, platform::core::GameObject& panel,
                                          int sortOrder);

}  // namespace menus
