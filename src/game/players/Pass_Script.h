#pragma once
#include <string>

#include "game/players/ActionButton.h"

namespace players {

// Pass button: pass with the ball, challenge without it. A tap counts on its first contact.
class Pass_Script : public ActionButton {
 public:
  std::string pass = "ui/button_pass";
  std::string scramble = "ui/button_challenge";
  void update() override;
};

}  // namespace players
