#pragma once
// The overlay after a won offline match: a short celebration that leads on by itself (to
// "Select_Team", or "Menu" after a quick match) after a few seconds or at a tap.
#include <string>

#include "platform/core/Component.h"

namespace platform::ui {
class Text;
}

namespace menus {

class UILoadScene : public platform::core::Behaviour {
 public:
  float secondsToLeave = 5.0f;
  float minimumSeconds = 0.5f;            // a tap earlier than this is the end of the winning play
  std::string nextScene = "Select_Team";  // "Menu" after a quick match
  platform::ui::Text* title = nullptr;

  void start() override;
  void update() override;

  static platform::core::GameObject& build(platform::core::Scene& scene);

 private:
  double shownAt_ = 0;
  bool leaving_ = false;
};

}  // namespace menus
