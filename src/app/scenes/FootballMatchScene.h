#pragma once
// The offline match scene "Football_match": pitch, goals and volumes, points, both sides,
// the ball, camera and HUD, built in code.
#include "platform/core/Scene.h"

namespace platform::storage {
class KeyValueStore;
}

namespace app {

struct MatchSceneOptions {
  // A draw after 90 minutes goes to extra time and penalties.
  bool isExtra = false;
  // Clock units per real second: 4500 / (real seconds per half).
  float transformTime = 25.0f;

  // From the stored settings "MatchExtraTime" and "MatchHalfSeconds" (defaults when absent).
  static MatchSceneOptions fromStore(const platform::storage::KeyValueStore* store);
};

void buildFootballMatch(platform::core::Scene& scene, const MatchSceneOptions& options);

}  // namespace app
