#include "game/league/StandingsOrder.h"

#include <algorithm>

namespace league {

std::vector<team> sortStandings(std::vector<team> teams) {
  std::stable_sort(teams.begin(), teams.end(), [](const team& a, const team& b) {
    if (a.score != b.score) return a.score > b.score;
    const int da = a.FG - a.AG, db = b.FG - b.AG;
    if (da != db) return da > db;
    return a.FG > b.FG;
  });
  return teams;
}

}  // namespace league
