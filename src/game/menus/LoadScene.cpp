/*
 * Sets a deadline when the component starts and loads the next scene at the first update past it.
 */
#include "game/menus/LoadScene.h"

#include "platform/core/Engine.h"

namespace menus {

void LoadScene::start() { timeToLoad = scene().engine().applicationTime() + 6.0; }

void LoadScene::update() {
  if (fired_ || !(scene().engine().applicationTime() > timeToLoad)) return;
  // Keeps later frames from requesting the load again.
  fired_ = true;
  scene().engine().loadScene("Menu");
}

}  // namespace menus
