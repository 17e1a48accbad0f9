#pragma once
// The offline match scene "Football_match": pitch, goals and volumes, points, both sides,
// the ball, camera and HUD, built in code.
#include <string>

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
  // The online match: the online controller, ball and volumes; no players (each phone
  // creates its side from the templates below).
  bool online = false;

  // From the stored settings "MatchExtraTime" and "MatchHalfSeconds" (defaults when absent).
  static MatchSceneOptions fromStore(const platform::storage::KeyValueStore* store);
};

void buildFootballMatch(platform::core::Scene& scene, const MatchSceneOptions& options);

// The online match's networked players: slot 0 the goalkeeper, 1..10 the field players of
// the master's side (masterSide) or of the other phone's.
platform::core::GameObject& buildNetPlayer(platform::core::Scene& scene, const std::string& name,
                                           bool masterSide, int slot);

}  // namespace app
