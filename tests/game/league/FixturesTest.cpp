/*
 * Checks the league calendar, the arithmetic that turns two random draws into a score, and the
 * lookup of a team's row in the table. The calendar is walked round by round into one map of
 * (home, away) pairs. The scores are checked with hand-picked draws first and seeded random ones
 * after.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "game/league/Fixtures.h"
#include "game/league/Ranking.h"
#include "platform/core/Random.h"

namespace {

using league::resultFor;

TEST(Fixtures, EveryPairMeetsTwiceHomeAndAwayOncePerRound) {
  std::map<std::pair<std::string, std::string>, int> meetings;
  for (int r = 1; r <= league::kRounds; ++r) {
    const league::Round* round = league::roundOf(r);
    ASSERT_NE(round, nullptr);
    std::set<std::string> playing;
    auto add = [&](std::string_view h, std::string_view a) {
      EXPECT_TRUE(playing.insert(std::string(h)).second) << "round " << r;
      EXPECT_TRUE(playing.insert(std::string(a)).second) << "round " << r;
      // The key is ordered, home before away, so the return match is a separate entry: 6 teams
      // give 6 x 5 = 30 keys.
      meetings[{std::string(h), std::string(a)}]++;
    };
    if (round->vietNamAtHome)
      add("Viet Nam", round->opponent);
    else
      add(round->opponent, "Viet Nam");
    add(round->first.home, round->first.away);
    add(round->second.home, round->second.away);
    EXPECT_EQ(playing.size(), 6u);
  }
  EXPECT_EQ(meetings.size(), 30u);  // 15 pairs, each at both grounds
  for (auto& [k, n] : meetings) {
    EXPECT_EQ(n, 1);
    EXPECT_EQ(meetings.count({k.second, k.first}), 1u);
  }
  EXPECT_EQ(league::roundOf(0), nullptr);
  EXPECT_EQ(league::roundOf(11), nullptr);
  EXPECT_EQ(league::roundOf(1)->opponent, "Saudi Arabia");
  EXPECT_FALSE(league::roundOf(1)->vietNamAtHome);
  EXPECT_EQ(league::roundOf(6)->opponent, "Saudi Arabia");
  EXPECT_TRUE(league::roundOf(6)->vietNamAtHome);
}

// The margin comes from c = 85a - 54b. Over these draws c runs from 7650 - 6426 = 1224 to 9265 -
// 4320 = 4945, so it stays above the draw limit of 1000, and its whole thousands are the 1 to 4
// goals.
TEST(Fixtures, JapanAtHomeToOmanAlwaysWinsByOneToFour) {
  for (int a = 90; a <= 109; ++a)
    for (int b = 80; b <= 119; ++b) {
      auto r = resultFor(85, 54, a, b);
      EXPECT_EQ(r.homePoints, 3);
      EXPECT_EQ(r.awayPoints, 0);
      EXPECT_GE(r.homeGoals - r.awayGoals, 1);
      EXPECT_LE(r.homeGoals - r.awayGoals, 4);
      EXPECT_EQ(r.awayGoals, (b - 80) / 10);
    }
}

TEST(Fixtures, DrawAndAwayWinRules) {
  // c = 77*100 - 73*... : pick draws by hand.
  auto d = resultFor(65, 55, 90, 106);  // 5850 - 5830 = 20 -> draw, g = 26/10 = 2
  EXPECT_EQ(d.homeGoals, 2);
  EXPECT_EQ(d.awayGoals, 2);
  EXPECT_EQ(d.homePoints, 1);
  EXPECT_EQ(d.awayPoints, 1);
  auto aw = resultFor(67, 75, 95, 119);  // 6365 - 8925 = -2560 -> away by 2, gh = 0
  EXPECT_EQ(aw.homeGoals, 0);
  EXPECT_EQ(aw.awayGoals, 2);
  EXPECT_EQ(aw.awayPoints, 3);
  EXPECT_EQ(aw.homePoints, 0);
  auto edge = resultFor(10, 0, 100, 80);  // c = 1000 exactly: a draw
  EXPECT_EQ(edge.homePoints, 1);
}

// Both generators must advance in lockstep, so a fixture has to take the same number of values
// from each.
TEST(Fixtures, DrawsStayInTheirRangesAndRepeatForASeed) {
  platform::core::Random r1(42), r2(42);
  for (int i = 0; i < 500; ++i) {
    auto x = league::simulateFixture(80, 60, r1);
    auto y = league::simulateFixture(80, 60, r2);
    EXPECT_EQ(x.a, y.a);
    EXPECT_EQ(x.b, y.b);
    EXPECT_GE(x.a, 90);
    EXPECT_LE(x.a, 109);
    EXPECT_GE(x.b, 80);
    EXPECT_LE(x.b, 119);
  }
}

TEST(Fixtures, PositionsFallBackToDefaults) {
  auto table = league::Ranking::initialTable();
  EXPECT_EQ(league::positionOf(table, "Australia"), 5);
  // Australia's default is 5, so an answer of 1 can only come from searching the table by name.
  std::swap(table[1], table[5]);
  EXPECT_EQ(league::positionOf(table, "Australia"), 1);
  table.erase(table.begin() + 2);  // no Saudi Arabia: its default position, now Oman's line
  EXPECT_EQ(league::positionOf(table, "Saudi Arabia"), 2);
}

}  // namespace
