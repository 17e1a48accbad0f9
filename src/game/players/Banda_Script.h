#pragma once
#include "game/players/VolumeBounds.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace match {
class Sphere;
class InGameState_Script;
}  // namespace match

namespace players {

// A touch-line volume: the ball in it starts a throw-in; players in it turn back.
class Banda_Script : public platform::core::Behaviour {
 public:
  match::Sphere* sphere = nullptr;
  platform::core::Ref<platform::core::GameObject> UIMsg;

  void start() override;
  void update() override;
  void onTriggerStay(platform::physics::Collider& other) override;

 private:
  void ballOut(platform::core::GameObject& ball, const platform::core::Vec3* where = nullptr);
  match::InGameState_Script* inGame_ = nullptr;
  VolumeBounds bounds_;
};

}  // namespace players
