#pragma once
// The ball: input hub (keyboard and on-screen controls merged into per-frame values),
// possession register (`owner`), automatic choice of the controlled player and of the CPU
// chaser, ballistic launches, shot curl, shadow and mini-map dot.
#include <string>
#include <vector>

#include "game/match/Vocabulary.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace platform::input {
class VirtualJoystick;
class Input;
}  // namespace platform::input
namespace platform::ui {
class Image;
}
namespace platform::physics {
class Rigidbody;
class SphereCollider;
class PhysicsWorld;
}  // namespace platform::physics
namespace players {
class Player_Script;
}

namespace match {

using platform::core::GameObject;
using platform::core::Vec3;

class InGameState_Script;

class Sphere : public platform::core::Behaviour {
 public:
  GameObject* owner = nullptr;
  GameObject* inputPlayer = nullptr;
  GameObject* lastInputPlayer = nullptr;
  std::vector<GameObject*> players;   // tag "PlayerTeam1", found at start
  std::vector<GameObject*> oponents;  // tag "OponentTeam", found at start
  GameObject* shadowBall = nullptr;
  GameObject* blobPlayerSelected = nullptr;
  float timeToSelectAgain = 0.0f;
  float fHorizontal = 0.0f;
  float fVertical = 0.0f;
  bool bPassButton = false;
  bool bLongPassButton = false;
  bool bShootButton = false;
  bool bSprintButton = false;
  bool bShootButtonFinished = false;
  bool bSprintButtonFinished = false;
  bool pressiPhoneShootButton = false;
  bool pressiPhonePassButton = false;
  bool pressiPhoneLongPassButton = false;
  bool pressiPhoneShootButtonEnded = false;
  bool pressiPhoneSprintButton = false;
  bool pressiPhoneSprintButtonEnded = false;
  platform::input::VirtualJoystick* joystick = nullptr;
  InGameState_Script* inGame = nullptr;
  float timeShootButtonPressed = 0.0f;
  platform::ui::Image* playerMap = nullptr;
  float xTransform = 1.9454546f;
  float yTransform = 1.96f;
  float smoothSpeed = 5.0f;
  float roolingTime = 0.0f;
  float rooling = 1.0f;
  float factor = 0.0f;
  bool changeBtnUI = true;

  void start() override;
  void update() override;
  void lateUpdate() override;

  // Possession and kicks as the players, keepers and volumes make them. The online ball
  // overrides them to tell the other phone as well.
  virtual void setOwner(GameObject* o) { owner = o; }
  virtual void releaseBall() {
    owner = nullptr;
    changeBtnUI = true;
  }
  virtual void kick(const Vec3& velocity);

  // Chooses the user's controlled player; isChanged forces a different one.
  void ActivateNearestPlayer(bool isChanged);
  // Sends the CPU player nearest the ball after it.
  void ActivateNearestOponent();
  // Sends the CPU player nearest a landing point to it.
  void ActivateNearestTargetOponent(const Vec3& target);
  // Launches the ball so that it would land on target, scaled by force.
  virtual void calcBallisticVelocityVector(const Vec3& target, float force);

  // The launch velocity of the exact drag-free trajectory from `from` to `target` under
  // gravity g, before `force` (the horizontal part along the ground direction), at
  // clamp(60 - distance, minDeg, maxDeg) degrees.
  static Vec3 ballisticVelocity(const Vec3& from, const Vec3& target, float g, float minDeg = 30.0f,
                                float maxDeg = 35.0f);

  platform::physics::Rigidbody* body() const { return body_; }
  platform::physics::SphereCollider* collider() const { return collider_; }
  // Owner helpers.
  bool isFree() const { return owner == nullptr; }
  bool ownedByUserSide() const;

 protected:
  // Open play's duty each frame: the controlled player, and a CPU chaser after a free ball.
  virtual void possessionDuty();
  // The sides the ball chooses among (the online ball learns them after its start).
  void setSides(std::vector<GameObject*> own, std::vector<GameObject*> other);
  std::string userTag_ = "PlayerTeam1";

 private:
  void readInput(float dt);
  players::Player_Script* scriptOf(GameObject* o) const;

  platform::input::Input* input_ = nullptr;
  platform::physics::Rigidbody* body_ = nullptr;
  platform::physics::SphereCollider* collider_ = nullptr;
  std::vector<players::Player_Script*> playerScripts_;
  std::vector<players::Player_Script*> oponentScripts_;
};

}  // namespace match
