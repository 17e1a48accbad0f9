// Recording a finished offline match in the campaign standings.
#include <exception>

#include "game/league/Fixtures.h"
#include "game/league/Ranking.h"
#include "game/league/SettingsKeys.h"
#include "game/match/InGameState_Script.h"
#include "platform/core/Engine.h"
#include "platform/os/Log.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/KeyValueStore.h"

namespace match {

void InGameState_Script::updateMatchData(league::team& home, league::team& away) {
  const league::SimulatedResult r = league::simulateFixture(home.home, away.away, random());
  // Both lines were found by their nation's name, so neither name is null.
  const std::string homeName = home.name.value_or(""), awayName = away.name.value_or("");
  if (working_) {
    league::Ranking::applyScore(*working_, homeName, r.homeGoals, r.awayGoals, r.homePoints);
    league::Ranking::applyScore(*working_, awayName, r.awayGoals, r.homeGoals, r.awayPoints);
  } else if (data_) {
    league::Ranking ranking(*data_);
    ranking.addNewScore(homeName, r.homeGoals, r.awayGoals, r.homePoints);
    ranking.addNewScore(awayName, r.awayGoals, r.homeGoals, r.awayPoints);
  }
}

void InGameState_Script::calculateDataAfterRound() {
  if (resultsRecorded_) return;
  resultsRecorded_ = true;
  if (!store_ || !data_) {
    platform::os::log("calculateDataAfterRound: no settings store or data folder; nothing recorded");
    return;
  }
  try {
    league::Ranking ranking(*data_);
    ranking.settleRound(*store_);
    std::vector<league::team> list = ranking.Read();
    const std::int32_t r = store_->getInt(league::keys::Round, league::keys::kRoundDefaultForRecorder);
    if (const league::Round* round = league::roundOf(r)) {
      if (list.empty()) {
        // No campaign table: recording into it would only write an empty list.
        platform::os::log("calculateDataAfterRound: no standings in " + ranking.file().string() +
                          "; the result is not recorded and the round stays " + std::to_string(r));
        return;
      }
      auto at = [&](std::string_view nation) -> league::team& {
        const int pos = league::positionOf(list, nation);
        if (pos < 0 || static_cast<std::size_t>(pos) >= list.size())
          throw std::runtime_error("the standings have no line for " + std::string(nation));
        return list[static_cast<std::size_t>(pos)];
      };
      const std::string opponent(round->opponent);
      const int gf = score_player, ga = score_visiting;
      const int vnPoints = gf == ga ? 1 : (gf < ga ? 0 : 3);
      const int opPoints = gf == ga ? 1 : (gf < ga ? 3 : 0);
      (void)at(opponent);
      league::team& h1 = at(round->first.home);
      league::team& a1 = at(round->first.away);
      league::team& h2 = at(round->second.home);
      league::team& a2 = at(round->second.away);
      // Applied in memory and written once: a failure part-way never leaves half a round
      // recorded.
      working_ = &list;
      league::Ranking::applyScore(list, std::string(kUserNation), gf, ga, vnPoints);
      league::Ranking::applyScore(list, opponent, ga, gf, opPoints);
      updateMatchData(h1, a1);
      updateMatchData(h2, a2);
      working_ = nullptr;
      // The standings and "Round" change together: a kill at any moment records the round
      // once or not at all.
      ranking.recordRound(*store_, list, r);
    } else {
      store_->setInt(league::keys::Round, r + 1);
    }
    platform::os::log("round: " + std::to_string(r));
  } catch (const std::exception& e) {
    working_ = nullptr;
    platform::os::log(std::string("calculateDataAfterRound: ") + e.what() + "; nothing recorded");
  }
}

}  // namespace match
