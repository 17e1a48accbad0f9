#pragma once
#include <string>

#include "game/match/Vocabulary.h"
#include "game/players/Player_Script.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace platform::core {
class Camera;
}
namespace platform::input {
class VirtualJoystick;
class Input;
}  // namespace platform::input

namespace players {

// A goalkeeper: faces the ball, comes out for a near ball, catches a low one, throws it out,
// walks home, and dives when a dive volume tells it to (or the user steers it at a penalty).
class GoalKeeper_Script : public platform::core::Behaviour {
 public:
  std::string Name;
  TextStyle GUIText;
  Transform* headTransform = nullptr;
  bool controlable = false;
  match::InGameState_Script* inGame = nullptr;
  match::GoalKeeper_State state = match::GoalKeeper_State::RESTING;
  Transform* centro_campo = nullptr;
  match::Sphere* sphere = nullptr;
  Vec3 initial_Position{0.0f};
  Transform* hand_bone = nullptr;
  float timeToSacar = 1.0f;
  platform::physics::CapsuleCollider* capsuleCollider = nullptr;
  platform::ui::Image* playerMap = nullptr;
  float xTransform = 1.9454546f;
  float yTransform = 1.96f;
  platform::input::VirtualJoystick* joystick = nullptr;

  void start() override;
  void update() override;
  void onCollisionStay(const platform::physics::Collision& c) override;
  void onCollisionExit(const platform::physics::Collision& c) override;
  void onGui(platform::ui::Gui& gui) override;

  // Starts a dive from an aim (shoot-out): right for horizontal > 0, left for < 0; high for
  // vertical > 0, low otherwise. Horizontal 0 does nothing.
  void penaltyCatching(float vertical, float horizontal);

  // Starts the dive of the given state with its clip (used by the dive volumes).
  void startDive(match::GoalKeeper_State diveState);
  platform::anim::Animation* animation() const { return animation_; }

 private:
  void stepResting(bool mayComeOut);
  void stepGoOrigin(float dt);
  void stepStoleBall(float dt);
  void stepDive(float dt, bool controllable);
  void holdBall();
  void faceFlat(const Vec3& p);
  void turn(float degrees);

  platform::anim::Animation* animation_ = nullptr;
  // Clip states by literal name, looked up once (the states keep their address).
  struct CachedClip {
    const char* name;
    platform::anim::AnimationState* state;
  };
  static constexpr int kClipCache = 16;
  CachedClip clipCache_[kClipCache] = {};
  int clipCacheSize_ = 0;
  // The last flat direction faceFlat turned to and the rotation that left behind.
  bool faceKnown_ = false;
  Vec3 faceDir_{0.0f};
  platform::core::Quat faceRot_{1, 0, 0, 0};
  platform::anim::AnimationState* clipState(const char* clip);
  bool playing(const char* clip);
  float ntOf(const char* clip);
  platform::physics::Rigidbody* body_ = nullptr;
  platform::input::Input* input_ = nullptr;
  GameObject* ballObject_ = nullptr;
  platform::physics::Rigidbody* ballBody_ = nullptr;
  platform::physics::Collider* ballCollider_ = nullptr;
  platform::core::Camera* camera_ = nullptr;
};

}  // namespace players
