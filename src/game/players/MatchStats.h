#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/match/Vocabulary.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace match {
class InGameState_Script;
class Sphere;
}  // namespace match

namespace players {

// Counts what happens in a match: passes and shots as the players make them, set pieces and
// goals by watching the match state and the score, possession by the ball's owner. Optional:
// a scene without it plays the same. Cheap: no allocation per frame.
class MatchStats : public platform::core::Behaviour {
 public:
  struct Goal {
    int minute = 0;
    bool player = true;  // scored by the user's side
    std::string scorer;
  };
  int passes[2] = {0, 0};  // [0] user's side, [1] CPU side
  int shots[2] = {0, 0};
  int throwIns = 0, corners = 0, goalKicks = 0, penaltyKicks = 0;
  std::vector<Goal> goals;
  double possessionFrames[2] = {0, 0};
  std::int64_t frames = 0;
  float simSeconds = 0.0f;
  // Seconds of open play since the match state or the ball last changed noticeably.
  float stuckSeconds = 0.0f;
  match::InGameState lastState = match::InGameState::PREPARE_TO_KICK_OFF;
  bool sawExtraTime = false;

  void start() override;
  void update() override;

  void notePass(bool playerSide) { ++passes[playerSide ? 0 : 1]; }
  void noteShot(bool playerSide) { ++shots[playerSide ? 0 : 1]; }
  double possessionPlayer() const;
  static std::string scorerName(const platform::core::GameObject& toucher, bool userSideScored);

  match::InGameState_Script* inGame = nullptr;
  match::Sphere* sphere = nullptr;

 private:
  int lastScore_[2] = {0, 0};
  platform::core::Vec3 lastBall_{0.0f};
  int lastPenaltyTurns_ = 0;
};

}  // namespace players
