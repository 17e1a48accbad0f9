/*
 * Match() and PlayOnline() store the mode, 0 or 1, before they start the fade, so the next screen
 * can read it in its own start(). QuickMatch() leaves that setting as it was.
 */
#include "game/menus/Menu.h"

#include "game/league/SettingsKeys.h"
#include "game/menus/ScreenActions.h"
#include "platform/core/Engine.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/ScreenFade.h"

namespace menus {

namespace {
void storeMulti(platform::core::Scene& s, int v) {
  if (auto* store = s.engine().service<platform::storage::KeyValueStore>())
    store->setInt(league::keys::Multi, v);
}
}  // namespace

void Menu::Match() {
  storeMulti(scene(), 0);
  platform::ui::ScreenFade::go(scene(), "Select_Team");
}

void Menu::PlayOnline() {
  storeMulti(scene(), 1);
  platform::ui::ScreenFade::go(scene(), "Setting_Team");
}

void Menu::PrivacyPolicy() { openPrivacyPolicy(scene()); }

void Menu::Exit() { exitGame(scene(), initAds); }

void Menu::QuickMatch() {
  // A false result means the scene change was not accepted, so the player is told.
  if (!platform::ui::ScreenFade::go(scene(), kQuickMatchScene))
    showNotice(scene(), "Quick match is not available");
}

}  // namespace menus
