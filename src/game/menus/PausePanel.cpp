#include "game/menus/PausePanel.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/HitTarget.h"
#include "platform/ui/ScreenFade.h"

namespace menus {

using platform::input::Key;

bool PausePanel::isOpen() const { return panel && panel->activeSelf(); }

void PausePanel::start() {
  if (panel) {
    // The panel's buttons are pressed while everything else stands still.
    for (auto* b : panel->getComponentsInChildren<platform::core::Behaviour>(true)) b->runWhilePaused = true;
    panel->setActive(false);
  }
}

void PausePanel::open() {
  if (!panel || isOpen() || platform::ui::ScreenFade::active(scene())) return;
  if (canPause && !canPause(scene())) return;
  scene().setPaused(true);
  panel->setActive(true);
}

void PausePanel::resume() {
  if (!isOpen()) return;
  panel->setActive(false);
  scene().setPaused(false);
}

void PausePanel::quitToMenu() {
  if (!platform::ui::ScreenFade::go(scene(), "Menu")) return;
  // The match stays still under the fade: the clock does not run on to an ending.
  if (auto* fade = platform::ui::ScreenFade::active(scene())) fade->runWhilePaused = true;
  scene().setPaused(true);
}

void PausePanel::update() {
  auto* in = scene().engine().service<platform::input::Input>();
  if (!in || !in->getKeyDown(Key::Escape)) return;
  if (isOpen())
    resume();
  else
    open();
}

}  // namespace menus
