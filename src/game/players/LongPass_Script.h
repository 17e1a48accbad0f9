#pragma once
#include <string>

#include "game/players/ActionButton.h"

namespace players {

// Long-pass button: long pass with the ball, switch player without it. Acts on release.
class LongPass_Script : public ActionButton {
 public:
  std::string longpass = "ui/button_longpass";
  std::string turn = "ui/button_switch";
  void update() override;
};

}  // namespace players
