#pragma once
// The qualifier campaign's fixtures: Viet Nam's opponent of each round and the round's two
// other fixtures, and the strength model that plays those out.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "game/league/team.h"

namespace platform::core {
class Random;
}

namespace league {

struct Fixture {
  std::string_view home;
  std::string_view away;
};

struct Round {
  std::string_view opponent;  // Viet Nam's opponent
  bool vietNamAtHome;
  Fixture first;
  Fixture second;
};

inline constexpr int kRounds = 10;
// Rounds 1..10; null outside.
const Round* roundOf(int r);

// Default list positions of the five other nations in a table, used when a name is missing.
int defaultPosition(std::string_view nation);
// Position of the nation in the list (the default position when not found).
int positionOf(const std::vector<team>& list, std::string_view nation);

struct SimulatedResult {
  int a = 0, b = 0;  // the two draws
  int homeGoals = 0, awayGoals = 0;
  int homePoints = 0, awayPoints = 0;
};
// Draws a in [90, 109] then b in [80, 119] and turns the ratings into a result.
SimulatedResult simulateFixture(int homeRating, int awayRating, platform::core::Random& random);
// The result for given draws.
SimulatedResult resultFor(int homeRating, int awayRating, int a, int b);

}  // namespace league
