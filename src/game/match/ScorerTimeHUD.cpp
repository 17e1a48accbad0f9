#include "game/match/ScorerTimeHUD.h"

#include <fmt/format.h>

#include "game/match/InGameState_Script.h"
#include "platform/core/Scene.h"
#include "platform/ui/Elements.h"

namespace match {

void ScorerTimeHUD::start() {
  if (!inGame) inGame = InGameState_Script::of(scene());
}

void ScorerTimeHUD::split(float t, std::int32_t& m, std::int32_t& s) {
  // The product is taken in double so that a value like 4600 (46:00) never reads 45:59.
  const auto a = static_cast<std::int64_t>(static_cast<double>(t) * 60.0);
  m = static_cast<std::int32_t>(a / 6000);
  s = static_cast<std::int32_t>((a % 6000) / 100);
}

std::string ScorerTimeHUD::format(std::int32_t m, std::int32_t s) { return fmt::format("{:02}:{:02}", m, s); }

float ScorerTimeHUD::transformTimeForHalf(float halfSeconds) {
  return halfSeconds > 0.0f ? 4500.0f / halfSeconds : 2.0f;
}

void ScorerTimeHUD::update() {
  if (inGame && inGame->state == InGameState::PLAYING) timeMatch += time().deltaTime * TRANSFORM_TIME;
  split(timeMatch, minutes, seconds);
  // The text only changes when the numbers do: no string work on most frames.
  if (timer && (minutes != shownMinutes_ || seconds != shownSeconds_)) {
    timer->text = format(minutes, seconds);
    shownMinutes_ = minutes;
    shownSeconds_ = seconds;
  }
}

}  // namespace match
