#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/match/Vocabulary.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace platform::anim {
class Animation;
struct AnimationState;
}  // namespace platform::anim
namespace platform::physics {
class Rigidbody;
class CapsuleCollider;
}  // namespace platform::physics
namespace platform::core {
class Camera;
}
namespace platform::ui {
class Image;
class Text;
}  // namespace platform::ui
namespace match {
class Sphere;
class InGameState_Script;
}  // namespace match

namespace players {

using platform::core::GameObject;
using platform::core::Transform;
using platform::core::Vec3;

class OponentControllers;
class MatchStats;

// Style of an overlay text label.
struct TextStyle {
  float fontSize = 12.0f;
  platform::core::Vec4 color{1, 1, 1, 1};
};

// A field player of either side: stamina, running, the user's ball control, automatic
// positioning, the CPU attack and the contact rules, as one state machine over Player_State.
class Player_Script : public platform::core::Behaviour {
 public:
  static constexpr float STAMINA_DIVIDER = 64.0f;
  static constexpr float STAMINA_MIN = 0.65f;
  static constexpr float STAMINA_MAX = 1.0f;
  static constexpr float SPEED_NORMAL = 4.0f;
  static constexpr float initialDisplacement = 20.0f;

  std::string Name;
  std::string Position;
  std::int32_t Number = 0;
  match::TypePlayer type = match::TypePlayer::MIDDLER;
  float Speed = 1.0f;
  float Control = 1.0f;
  float Mental = 1.0f;
  platform::ui::Image* playerMap = nullptr;
  float interacFore = 1.0f;
  float xTransform = 1.9454546f;
  float yTransform = 1.96f;
  float speedForAnimation = 4.0f;
  float speedForSprint = 4.5f;
  Vec3 ColliderOrigin{0.0f};
  Vec3 actualVelocityPlayer{0.0f};
  Vec3 oldVelocityPlayer{0.0f};
  match::Sphere* sphere = nullptr;
  std::vector<GameObject*> players;
  std::vector<GameObject*> oponents;
  Vec3 resetPosition{0.0f};
  Vec3 initialPosition{0.0f};
  float inputSteer = 0.0f;
  Transform* goalPosition = nullptr;
  Transform* headTransform = nullptr;
  Transform* goalAtt = nullptr;
  bool temporallyTurn = false;
  bool temporallyUnselectable = true;
  float timeToBeSelectable = 0.5f;
  float maxDistanceFromPosition = 25.0f;
  bool AI = false;
  OponentControllers* AIStation = nullptr;
  float dotp = 0.0f;
  match::Player_State state = match::Player_State::PREPARE_TO_KICK_OFF;
  float timeToRemove = 3.0f;
  float timeToPass = 0.1f;
  Transform* hand_bone = nullptr;
  platform::ui::Image* staminaHome = nullptr;
  platform::ui::Image* staminaAway = nullptr;
  match::InGameState_Script* inGame = nullptr;
  platform::ui::Text* textNameHome = nullptr;
  platform::ui::Text* textTilteHome = nullptr;
  platform::ui::Text* textNameAway = nullptr;
  platform::ui::Text* textTilteAway = nullptr;
  TextStyle GUIText;
  std::string barTexture = "ui/bar";
  std::int32_t barPosition = 0;
  float stamina = 75.0f;
  platform::anim::Animation* animation = nullptr;
  GameObject* target = nullptr;
  float bestCandidatemagnitude = 10.0f;
  float bestCandidateCoord = 1000.0f;

  void awake() override;
  void start() override;
  void update() override;
  void lateUpdate() override {}
  void onCollisionStay(const platform::physics::Collision& c) override;
  void onGui(platform::ui::Gui& gui) override;

  void Case_Controlling();
  void Case_Oponent_Attack();
  // True when any object of the list lies ahead of the player (local z > 0).
  bool NoOneInFront(const std::vector<GameObject*>& list) const;
  // True when somebody stands straight ahead within 1 to either side.
  bool NoOneAvoid() const;

  // Helpers used by other game classes.
  bool isPlayerTeam() const { return isPlayerTeam_; }
  bool holdsBall() const;
  float staminaFactor() const;
  float clipLength(const char* clip);
  platform::physics::Rigidbody* body() const { return body_; }
  platform::physics::CapsuleCollider* capsule() const { return capsule_; }

 protected:
  // The side the phone's user steers, and the side the CPU plays (none online).
  bool isPlayerTeam_ = false;
  bool isOponentTeam_ = false;

 private:
  void runStep(float dt);
  void steerTowards(const Vec3& point, float k);
  void steerTowardsAboutTurn(const Vec3& point, float k, float aboutTurnValue);
  void faceFlat(const Vec3& point);
  void turn(float degrees);
  void release();
  void restoreCapsule();
  void endAirAction(match::Player_State next);
  void playClip(const char* clip, bool restart = true);
  bool isPlaying(const char* clip);
  platform::anim::AnimationState* clipState(const char* clip);
  float nt(const char* clip);
  void setClipSpeed(const char* clip, float s);
  void closingStep(float dt);
  void stepMoveAutomatic(float dt);
  void stepPassing(bool longPass);
  void stepShooting();
  void stepGoToAttacking(float dt);
  void setCurl(const Transform* aim, bool userRule);
  void shortPassSearch(const std::vector<GameObject*>& side, bool userRule);
  void longPassSearch(const std::vector<GameObject*>& side);
  void turnTowardsGoalSharp();
  Vec3 localOf(const Vec3& world) const;
  match::Player_State stateOfMatchState() const;

  platform::physics::Rigidbody* body_ = nullptr;
  platform::physics::CapsuleCollider* capsule_ = nullptr;
  Transform* cameraTransform_ = nullptr;
  platform::core::Camera* camera_ = nullptr;
  GameObject* ballObject_ = nullptr;
  platform::physics::Rigidbody* ballBody_ = nullptr;
  MatchStats* stats_ = nullptr;
  struct CachedClip {
    const char* name;
    platform::anim::AnimationState* state;
  };
  static constexpr int kClipCache = 40;
  CachedClip clipCache_[kClipCache] = {};
  int clipCacheSize_ = 0;
  // The last flat direction faceFlat turned to and the rotation that left behind: facing
  // the same direction again over an untouched rotation changes nothing.
  bool faceKnown_ = false;
  Vec3 faceDir_{0.0f};
  platform::core::Quat faceRot_{1, 0, 0, 0};
  void notePass();
  void noteShot();
  bool takingSetPiece() const;
  bool kickOffPass_ = false;  // the pass under way is the kick-off
};

}  // namespace players
