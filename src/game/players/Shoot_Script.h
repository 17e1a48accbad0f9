#pragma once
#include <string>

#include "game/players/ActionButton.h"

namespace players {

// Shoot button: held for power, shoots on release; tackle or header without the ball.
class Shoot_Script : public ActionButton {
 public:
  std::string shoot = "ui/button_shoot";
  std::string tackles = "ui/button_tackle";
  std::string heading = "ui/button_header";
  void update() override;
};

}  // namespace players
