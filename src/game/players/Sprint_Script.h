#pragma once
#include <string>

#include "game/players/ActionButton.h"

namespace players {

// Sprint button: spin with the ball, sprint without it.
class Sprint_Script : public ActionButton {
 public:
  std::string spin = "ui/button_spin";
  std::string sprint = "ui/button_sprint";
  void update() override;
};

}  // namespace players
