#pragma once
// Keeps a flat shadow sprite lying on the ground whatever its parent does.
#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace match {

class Sombra_Script : public platform::core::Behaviour {
 public:
  void lateUpdate() override { transform().setEulerAngles({-90.0f, 0.0f, 0.0f}); }
};

}  // namespace match
