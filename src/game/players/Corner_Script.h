#pragma once
#include "game/players/VolumeBounds.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace match {
class Sphere;
class InGameState_Script;
}  // namespace match

namespace players {

// A goal-line volume behind a goal ("Corner_Player" / "Corner_Oponent"): the ball in it
// hands the match a corner or goal kick; players in it turn back.
class Corner_Script : public platform::core::Behaviour {
 public:
  platform::core::Transform* downPosition = nullptr;
  platform::core::Transform* upPosition = nullptr;
  platform::core::GameObject* area = nullptr;
  platform::core::Transform* point_goalkick = nullptr;
  platform::core::GameObject* goalKeeper = nullptr;
  match::Sphere* sphere = nullptr;

  void start() override;
  void onTriggerEnter(platform::physics::Collider& other) override;
  // A ball that crossed the line while play was stopped (a set piece, a throw-out) is still
  // beyond it when play resumes: it goes out then, instead of rolling on for ever.
  void onTriggerStay(platform::physics::Collider& other) override;
  // A ball flying over the volume or already beyond it is out as well (see VolumeBounds).
  void update() override;

 private:
  void ballOut(platform::core::GameObject& ball);
  match::InGameState_Script* inGame_ = nullptr;
  VolumeBounds bounds_;
};

}  // namespace players
