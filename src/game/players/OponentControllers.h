#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace platform::steering {
class Context;
}

namespace players {

class Player_Script;

// Glue between a CPU ball carrier and its steering context: each physics step it reads the
// context's decision and turns the player, starts a turn or spin move, or hands the run back
// to the player's own dribble.
class OponentControllers : public platform::core::Behaviour {
 public:
  platform::steering::Context* AimContext = nullptr;
  platform::core::GameObject* seft_opponent = nullptr;

  void start() override;
  void update() override;
  void fixedUpdate() override;

  void ChangeContext(platform::core::GameObject* oppenent);
  void TurnOponentController(const platform::core::Vec3& target);

 private:
  Player_Script* player_ = nullptr;
};

}  // namespace players
