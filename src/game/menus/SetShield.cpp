#include "game/menus/SetShield.h"

#include "platform/core/Engine.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/Elements.h"

namespace menus {

void SetShield::start() {
  auto* image = getComponent<platform::ui::Image>();
  auto* store = scene().engine().service<platform::storage::KeyValueStore>();
  if (!image || !store) return;
  const std::string nation = store->getString(localOrVisiting);
  // No nation stored: no image (rather than a blank rectangle).
  image->visible = !nation.empty();
  if (!nation.empty()) image->sprite = "Textures/" + nation;
}

}  // namespace menus
