#pragma once
#include "platform/core/Component.h"

namespace players {

class GoalKeeper_Script;

// The low-dive twin of GoalKeeperJump.
class GoalKeeperJump_Down : public platform::core::Behaviour {
 public:
  GoalKeeper_Script* goalKeeper = nullptr;
  void onTriggerEnter(platform::physics::Collider& other) override;
};

}  // namespace players
