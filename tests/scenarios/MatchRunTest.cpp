#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "MatchRun.h"
#include "TempFolder.h"

using sim::MatchOptions;
using sim::parseMatchOptions;

TEST(MatchRunOptions, ParsesTheFixtureAndRejectsWhatItCannotPlay) {
  MatchOptions o = parseMatchOptions(
      {"--visit", "Oman", "--formation", "3-5-2", "--extra", "--seed", "12", "--user", "idle", "--json"});
  EXPECT_EQ(o.local, "Viet Nam");
  EXPECT_EQ(o.visit, "Oman");
  EXPECT_EQ(o.formation, "3-5-2");
  EXPECT_TRUE(o.extra);
  EXPECT_EQ(o.seed, 12u);
  EXPECT_FALSE(o.bot);
  EXPECT_TRUE(o.json);
  for (std::vector<std::string> bad :
       std::vector<std::vector<std::string>>{{"--seed", "x1"},
                                             {"--seed"},
                                             {"--user", "human"},
                                             {"--speed"},
                                             {"--local", "Japan", "--visit", "Oman"}})
    EXPECT_THROW(parseMatchOptions(bad), std::invalid_argument) << bad[0];
}

TEST(MatchRun, AWholeMatchReportsWhatTheSummaryPromises) {
  testutil::TempFolder dir;
  MatchOptions o;
  o.seed = 2;
  o.dataDir = dir.path().string();
  sim::MatchSummary s = sim::playMatch(o);
  ASSERT_EQ(s.error, "");
  EXPECT_EQ(s.ended, "full_time");
  EXPECT_GT(s.frames, 0);
  EXPECT_NEAR(s.simSeconds, s.frames * o.frameTime, 0.01 * s.simSeconds);
  auto j = nlohmann::json::parse(sim::summaryJson(s));
  for (const char* k :
       {"score_player", "score_visiting", "ended", "goals", "shots", "passes", "throw_ins", "corners",
        "goal_kicks", "possession_player", "penalty_kicks", "frames", "sim_seconds", "wall_seconds", "speed"})
    EXPECT_TRUE(j.contains(k)) << k;
  EXPECT_EQ(static_cast<int>(j["goals"].size()), s.scorePlayer + s.scoreVisiting);
  for (const auto& g : j["goals"]) {
    EXPECT_TRUE(g["side"] == "player" || g["side"] == "visiting");
    EXPECT_FALSE(g["scorer"].get<std::string>().empty());
  }
  EXPECT_GE(j["possession_player"].get<double>(), 0.0);
  EXPECT_LE(j["possession_player"].get<double>(), 1.0);
  EXPECT_TRUE(j["passes"].contains("player") && j["passes"].contains("visiting"));
}

TEST(MatchRun, AMatchNobodyKicksOffIsReportedStuck) {
  testutil::TempFolder dir;
  MatchOptions o;
  o.bot = false;  // the user's side kicks off the match: without a press it never starts
  o.stuckSeconds = 5.0f;
  o.dataDir = dir.path().string();
  sim::MatchSummary s = sim::playMatch(o);
  EXPECT_NE(s.error.find("stuck"), std::string::npos) << s.error;
  EXPECT_LT(s.simSeconds, 10.0);
}
