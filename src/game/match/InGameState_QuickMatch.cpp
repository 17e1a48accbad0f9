// The quick match of the shield picker: the user plays the nation picked for the home side
// against the one picked for the away side; nothing of the campaign is recorded and the
// match ends at "Menu".
#include <string>

#include "game/league/SettingsKeys.h"
#include "game/match/InGameState_Script.h"
#include "game/menus/UILoadScene.h"
#include "platform/core/Engine.h"
#include "platform/os/Log.h"
#include "platform/storage/KeyValueStore.h"

namespace match {

namespace {
// The kit each nation of the squad data wears.
std::string_view kitOf(std::string_view nation) {
  if (nation == "Japan" || nation == "Qatar") return resources::KitNau;
  if (nation == "Saudi Arabia" || nation == "Oman" || nation == "Italia" || nation == "Thailand")
    return resources::KitXanh;
  if (nation == "China" || nation == "Australia" || nation == "Brazil") return resources::KitVang;
  return resources::KitRed;
}
}  // namespace

void InGameState_Script::readQuickMatch() {
  if (!store_ || store_->getInt(league::keys::QuickMatch, 0) != 1) return;
  quickMatch = true;
  // Cleared as the match starts, so a quit mid-match cannot turn the next campaign match
  // into a quick one.
  store_->setInt(league::keys::QuickMatch, 0);
  const std::string local = store_->getString(league::keys::Local);
  if (!local.empty()) userTeam = local;
  platform::os::log("quick match: " + userTeam + " v " + store_->getString(league::keys::Visit));
}

void InGameState_Script::dressQuickMatchKits() {
  const std::string_view home = kitOf(userTeam);
  std::string_view away = kitOf(awayTeam);
  // Two sides never wear the same kit: the away side changes.
  if (away == home)
    for (std::string_view k : {resources::KitXanh, resources::KitVang, resources::KitRed})
      if (k != home) {
        away = k;
        break;
      }
  if (localMaterial) localMaterial->texture = std::string(home);
  if (visitMaterial) visitMaterial->texture = std::string(away);
}

std::string_view InGameState_Script::nextScene() const {
  if (quickMatch && scene().engine().hasScene(scenes::Menu)) return scenes::Menu;
  return scenes::Select_Team;
}

void InGameState_Script::endQuickMatch() {
  if (sceneRequested_) return;
  if (score_player > score_visiting) {
    if (sceneLoad) return;  // a banner still on screen is waited for, as in the campaign
    if (GameObject* overlay = scene().instantiate(resources::UILoadScene)) {
      sceneLoad = overlay;
      if (auto* ui = overlay->getComponent<menus::UILoadScene>()) ui->nextScene = std::string(nextScene());
    } else {
      scene().engine().loadScene(nextScene());
    }
  } else {
    scene().engine().loadScene(nextScene());
  }
  sceneRequested_ = true;
  platform::os::log("quick match over: " + userTeam + " " + std::to_string(score_player) + " - " +
                    std::to_string(score_visiting) + " " + awayTeam);
}

}  // namespace match
