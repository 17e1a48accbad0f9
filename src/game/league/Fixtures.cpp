/*
 * Holds the campaign's ten rounds and plays out the matches Viet Nam is not in. roundOf gives a
 * round's fixtures, simulateFixture makes two random draws and resultFor turns them and the
 * ratings into goals and points, while positionOf finds a nation's line in a standings list.
 */
#include "game/league/Fixtures.h"

#include <cstdlib>

#include "platform/core/Random.h"

namespace league {

namespace {
// In each row the opponent, the four nations of the two fixtures and Viet Nam make up all six
// teams once. Rows 6 to 10 repeat rows 1 to 5 with home and away swapped.
constexpr std::array<Round, kRounds> kTable{{
    {"Saudi Arabia", false, {"Japan", "Oman"}, {"Australia", "China"}},
    {"Australia", true, {"China", "Japan"}, {"Oman", "Saudi Arabia"}},
    {"China", false, {"Australia", "Oman"}, {"Saudi Arabia", "Japan"}},
    {"Oman", false, {"Japan", "Australia"}, {"Saudi Arabia", "China"}},
    {"Japan", true, {"Australia", "Saudi Arabia"}, {"China", "Oman"}},
    {"Saudi Arabia", true, {"China", "Australia"}, {"Oman", "Japan"}},
    {"Australia", false, {"Japan", "China"}, {"Saudi Arabia", "Oman"}},
    {"China", true, {"Japan", "Saudi Arabia"}, {"Oman", "Australia"}},
    {"Oman", true, {"Australia", "Japan"}, {"China", "Saudi Arabia"}},
    {"Japan", false, {"Saudi Arabia", "Australia"}, {"Oman", "China"}},
}};
}  // namespace

const Round* roundOf(int r) {
  return r >= 1 && r <= kRounds ? &kTable[static_cast<std::size_t>(r - 1)] : nullptr;
}

int defaultPosition(std::string_view nation) {
  if (nation == "Japan") return 1;
  if (nation == "Saudi Arabia") return 2;
  if (nation == "Oman") return 3;
  if (nation == "China") return 4;
  if (nation == "Australia") return 5;
  return 0;
}

int positionOf(const std::vector<team>& list, std::string_view nation) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].name != "Viet Nam" && list[i].name == nation) return static_cast<int>(i);
  return defaultPosition(nation);
}

SimulatedResult resultFor(int homeRating, int awayRating, int a, int b) {
  SimulatedResult r;
  r.a = a;
  r.b = b;
  // With ratings 85 and 65 and both draws 100, c is 2000: the away side gets (100 - 80) / 10 = 2
  // goals and the home side 2 + 2 = 4. Beyond 1000 the division gives at least 1, so a win never
  // ends level.
  const int c = homeRating * a - awayRating * b;
  if (std::abs(c) <= 1000) {
    const int g = (b - 80) / 10;
    r.homeGoals = r.awayGoals = g;
    r.homePoints = r.awayPoints = 1;
  } else if (c > 1000) {
    const int ga = (b - 80) / 10;
    r.awayGoals = ga;
    r.homeGoals = ga + c / 1000;
    r.homePoints = 3;
  } else {
    const int gh = (a - 90) / 10;
    r.homeGoals = gh;
    r.awayGoals = gh + std::abs(c) / 1000;
    r.awayPoints = 3;
  }
  return r;
}

SimulatedResult simulateFixture(int homeRating, int awayRating, platform::core::Random& random) {
  // Separate statements fix the order of the draws; as call arguments they could be evaluated
  // either way round.
  const int a = random.range(90, 110);
  const int b = random.range(80, 120);
  return resultFor(homeRating, awayRating, a, b);
}

}  // namespace league
