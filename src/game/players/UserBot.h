#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace platform::input {
class VirtualJoystick;
}
namespace match {
class Sphere;
class InGameState_Script;
}  // namespace match

namespace players {

class Player_Script;
class GoalKeeper_Script;

// Plays the user's side as a person would, through nothing but the on-screen joystick's
// value and the buttons' raw flags on the ball. It looks only at what is on screen: the
// positions of the players and the ball, who has the ball and the match state. Used by tests,
// benchmarks and the demo mode.
class UserBot : public platform::core::Behaviour {
 public:
  // Shot charge while holding shoot, seconds (1 s fills the power bar; the bot picks it by distance within
  // these).
  float shotChargeMin = 0.03f, shotChargeMax = 0.3f;
  // How far from the aim point of the CPU goal the bot tries a shot.
  float shootingRange = 27.0f;
  // Delay before taking a throw-in or corner, seconds.
  float setPieceDelay = 0.8f;
  // Degrees per second the stick direction may turn (a hand does not flip the stick).
  float stickTurnRate = 360.0f;
  // The side it plays and the goal it attacks (the online match's other phone plays the
  // other side).
  std::string sideTag = "PlayerTeam1", otherTag = "OponentTeam";
  std::string keeperTag = "GoalKeeper", otherKeeperTag = "GoalKeeper_Oponent";
  std::string attackAim = "Positions/goalPositionOpp";

  void start() override;
  void update() override;

 private:
  void playOpen(float dt);
  void steer(const platform::core::Vec3& worldDir, float strength);
  void idleStick();
  void tap(bool& flag);
  platform::core::Vec3 ballPos() const;
  Player_Script* controlled() const;
  bool isCpu(const platform::core::GameObject* o) const;
  bool opponentClose(const Player_Script& me, float range, bool aheadOnly) const;
  platform::core::GameObject* nearestUserTo(const platform::core::Vec3& p) const;

  match::Sphere* sphere_ = nullptr;
  match::InGameState_Script* inGame_ = nullptr;
  platform::input::VirtualJoystick* joystick_ = nullptr;
  platform::core::Transform* camera_ = nullptr;
  platform::core::Transform* cpuGoal_ = nullptr;
  GoalKeeper_Script* keeper_ = nullptr;
  std::vector<platform::core::GameObject*> users_, cpus_;
  // users_[i]'s Player_Script, looked up once (null where it has none).
  std::vector<Player_Script*> userScripts_;
  Player_Script* userScript(std::size_t i) const;
  platform::core::Vec3 stickDir_{0, 0, 1};
  bool tapsPending_ = false;
  int tapAge_ = 0;
  bool charging_ = false;
  float chargeLeft_ = 0.0f;
  float setPieceWait_ = 0.0f;
  float switchCooldown_ = 0.0f;
  float passCooldown_ = 0.0f;
  float sprintCooldown_ = 0.0f;
  float challengeCooldown_ = 0.0f;
  float weave_ = 0.0f;
  float laneX_ = 0.0f;
  float shotSide_ = 1.0f;
  platform::core::GameObject* cpuKeeper_ = nullptr;
  platform::core::GameObject* lastHolder_ = nullptr;
  int lastState_ = -1;
  bool penaltyAimSet_ = false;
  platform::core::Vec2 penaltyAim_{0.0f};
  bool diveChosen_ = false;
};

}  // namespace players
