#pragma once
// The match's pause: the HUD's pause button, Escape or a controller's Start open a panel over
// the match, which stands still meanwhile (the scene is paused); the panel resumes or quits
// to the menu. Quitting leaves before the match ends, so nothing is recorded.
#include "platform/core/Component.h"

namespace platform::core {
class GameObject;
}

namespace menus {

class PausePanel : public platform::core::Behaviour {
 public:
  platform::core::GameObject* panel = nullptr;  // hidden until opened
  // A match that is already leaving (its result is in) is not paused any more.
  bool (*canPause)(platform::core::Scene&) = nullptr;

  PausePanel() { runWhilePaused = true; }

  bool isOpen() const;
  void open();
  void resume();
  void quitToMenu();

  void start() override;
  void update() override;
};

}  // namespace menus
