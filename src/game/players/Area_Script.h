#pragma once
#include "platform/core/Component.h"

namespace players {

// A penalty-area volume: a goalkeeper who leaves it walks back (unless throwing out).
class Area_Script : public platform::core::Behaviour {
 public:
  void onTriggerExit(platform::physics::Collider& other) override;
};

}  // namespace players
