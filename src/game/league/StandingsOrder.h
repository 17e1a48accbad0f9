#pragma once
// The order of the campaign table: more points first; on equal points the better goal
// difference; on equal difference more goals scored. Lines equal on all three keep the order
// they came in.
#include <cstdint>
#include <vector>

#include "game/league/team.h"

namespace league {

struct StandingKey {
  std::int32_t points = 0;
  std::int32_t goalsFor = 0;
  std::int32_t goalsAgainst = 0;
};

inline StandingKey standingKey(const team& t) { return {t.score, t.FG, t.AG}; }

// Whether a line with key a is placed above one with key b.
bool ranksAbove(const StandingKey& a, const StandingKey& b);

// The lines in table order (stable).
std::vector<team> sortStandings(std::vector<team> teams);

}  // namespace league
