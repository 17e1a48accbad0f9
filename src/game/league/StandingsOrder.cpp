#include "game/league/StandingsOrder.h"

#include <algorithm>

namespace league {

bool ranksAbove(const StandingKey& a, const StandingKey& b) {
  if (a.points != b.points) return a.points > b.points;
  // 64-bit: goal totals read from a save file may be anywhere in the 32-bit range.
  const std::int64_t da = std::int64_t(a.goalsFor) - a.goalsAgainst;
  const std::int64_t db = std::int64_t(b.goalsFor) - b.goalsAgainst;
  if (da != db) return da > db;
  return a.goalsFor > b.goalsFor;
}

std::vector<team> sortStandings(std::vector<team> teams) {
  std::stable_sort(teams.begin(), teams.end(),
                   [](const team& a, const team& b) { return ranksAbove(standingKey(a), standingKey(b)); });
  return teams;
}

}  // namespace league
