/*
 * Puts the match score on screen: start() settles which side counts as home, and lateUpdate()
 * formats the goals in that order.
 */
#include "game/match/ScoreHUD.h"

#include "game/league/SettingsKeys.h"
#include "game/match/InGameState_Script.h"
#include "platform/core/Engine.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/Elements.h"

namespace match {

void ScoreHUD::start() {
  if (!inGame) inGame = InGameState_Script::of(scene());
  // "Local" does not change during a match: read once here rather than every frame.
  if (auto* store = scene().engine().service<platform::storage::KeyValueStore>())
    userAtHome_ = (inGame && inGame->quickMatch) || store->getString(league::keys::Local) == kUserNation;
}

std::string ScoreHUD::text(bool userAtHome, std::int32_t p, std::int32_t v) {
  // With p = 2 and v = 1 this gives "2 - 1" at home and "1 - 2" away.
  return userAtHome ? std::to_string(p) + " - " + std::to_string(v)
                    : std::to_string(v) + " - " + std::to_string(p);
}

void ScoreHUD::lateUpdate() {
  if (!inGame || !score) return;
  if (inGame->score_player == shownPlayer_ && inGame->score_visiting == shownVisiting_) return;
  shownPlayer_ = inGame->score_player;
  shownVisiting_ = inGame->score_visiting;
  score->text = text(userAtHome_, shownPlayer_, shownVisiting_);
}

}  // namespace match
