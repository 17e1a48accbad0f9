/*
 * Connects the pre-match screens' controls to the match data manager held in MDM. The select
 * methods copy drop-down text into it and refresh the labels and icons; Play() and PlayMulti()
 * then ask it to work out the lineup and move on only if that succeeds. Without a manager the two
 * play methods return false, while the select methods still update the widgets.
 */
#include "game/menus/LoadAds.h"

#include <exception>

#include "game/league/SettingsKeys.h"
#include "game/league/matchDataManager.h"
#include "game/menus/ScreenActions.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/os/Log.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/Elements.h"
#include "platform/ui/ScreenFade.h"
#include "platform/ui/Tween.h"

namespace menus {

namespace {
platform::storage::KeyValueStore* storeOf(platform::core::Scene& s) {
  return s.engine().service<platform::storage::KeyValueStore>();
}
}  // namespace

void LoadAds::start() {
  auto* store = storeOf(scene());
  // A missing Multi key reads as 0, so the defaults below apply only after the online mode has
  // been stored as 1.
  if (!store || store->getInt(league::keys::Multi, 0) != 1) return;
  if (MDM) {
    MDM->updateTactic("4-4-2");
    MDM->updateTeam("Brazil");
  }
  if (teamIcon && selectIcon) teamIcon->sprite = selectIcon->sprite;
}

void LoadAds::slideIn(platform::core::GameObject& panel) {
  platform::ui::Tween::Options o;
  o.duration = 0.5f;
  o.ease = platform::ui::Ease::BackOut;
  o.overshoot = 2.0f;
  platform::ui::Tween::start(panel, platform::ui::Tween::Property::OffsetX, 0.0f, o);
}

void LoadAds::Continue() {
  if (tablePanel) slideIn(*tablePanel);
}

void LoadAds::ContinueX() {
  if (matchPanel) slideIn(*matchPanel);
}

void LoadAds::selectTacticsVN() {
  // A missing label gives an empty string, which is still shown and passed on.
  const std::string label = labelDropdown ? labelDropdown->text : std::string();
  if (info) info->text = label;
  if (!MDM) return;
  MDM->updateTactic(label);
  MDM->updateTeamVN();
}

void LoadAds::selectTactics() {
  const std::string label = labelDropdown ? labelDropdown->text : std::string();
  if (info) info->text = label;
  if (!MDM) return;
  MDM->updateTactic(label);
  auto* store = storeOf(scene());
  // The team comes from the stored Local setting, not from a widget here; this call is the one
  // difference from selectTacticsVN(). Without a store the name is empty.
  MDM->updateTeam(store ? store->getString(league::keys::Local) : std::string());
}

void LoadAds::selectTeam() {
  const std::string nation = seclectDropdown ? seclectDropdown->text : std::string();
  if (MDM) MDM->updateTeam(nation);
  if (teamIcon && selectIcon) teamIcon->sprite = selectIcon->sprite;
  // The text doubles as the file name: "Brazil" gives "Textures/Nations/Brazil".
  if (nationIcon) nationIcon->sprite = "Textures/Nations/" + nation;
}

bool LoadAds::Play() {
  if (!MDM) return false;
  try {
    // Failure arrives in two ways, a false result explained by playError or an exception. Both
    // return before the fade, so the player stays on this screen.
    if (!MDM->calculateDataToPlay()) {
      showNotice(scene(), MDM->playError);
      return false;
    }
  } catch (const std::exception& e) {
    // The lineup file could not be written: say so rather than start a match without it.
    platform::os::log(std::string("lineup: ") + e.what());
    showNotice(scene(), "The lineup could not be saved");
    return false;
  }
  platform::ui::ScreenFade::go(scene(), "Football_match");
  return true;
}

// Handles failure as Play() does, but success opens the room panel in the same scene instead of
// fading to the match.
bool LoadAds::PlayMulti() {
  if (!MDM) return false;
  try {
    if (!MDM->calculateDataToPlayMulti()) {
      showNotice(scene(), MDM->playError);
      return false;
    }
  } catch (const std::exception& e) {
    platform::os::log(std::string("lineup: ") + e.what());
    showNotice(scene(), "The lineup could not be saved");
    return false;
  }
  if (roomPanel) roomPanel->setActive(true);
  return true;
}

void LoadAds::PrivacyPolicy() { openPrivacyPolicy(scene()); }

void LoadAds::Exit() { exitGame(scene(), initAds); }

}  // namespace menus
