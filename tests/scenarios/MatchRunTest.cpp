/*
 * Checks the option parser and whole headless matches run from those options. playMatch takes a
 * MatchOptions and returns a summary, and a match that goes wrong is reported in the summary's
 * error text, so the tests look at that before they trust the numbers. The summary is then
 * compared with its own JSON form and with the event log written during the same match. Every
 * match gets a fresh temporary folder, so no test depends on another.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "MatchRun.h"
#include "TempFolder.h"

using sim::MatchOptions;
using sim::parseMatchOptions;

TEST(MatchRunOptions, ParsesTheFixtureAndRejectsWhatItCannotPlay) {
  MatchOptions o = parseMatchOptions(
      {"--visit", "Oman", "--formation", "3-5-2", "--extra", "--seed", "12", "--user", "idle", "--json"});
  // No --local was given, so this is the default home side.
  EXPECT_EQ(o.local, "Viet Nam");
  EXPECT_EQ(o.visit, "Oman");
  EXPECT_EQ(o.formation, "3-5-2");
  EXPECT_TRUE(o.extra);
  EXPECT_EQ(o.seed, 12u);
  EXPECT_FALSE(o.bot);
  EXPECT_TRUE(o.json);
  EXPECT_EQ(parseMatchOptions({"--events", "m.jsonl"}).eventsFile, "m.jsonl");
  // Each list is refused for its own reason: a seed that is not a number, a flag with its value
  // missing, an unknown kind of user, an unknown flag, and a fixture without Viet Nam on either
  // side.
  for (std::vector<std::string> bad :
       std::vector<std::vector<std::string>>{{"--seed", "x1"},
                                             {"--seed"},
                                             {"--user", "human"},
                                             {"--speed"},
                                             {"--events"},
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
  // The tolerance is relative: a match of 100 simulated seconds may be off by one second from
  // frames times the frame length.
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
  // The limit is 5 seconds without progress, so ending before 10 shows that the stuck check
  // stopped the match.
  EXPECT_LT(s.simSeconds, 10.0);
}

TEST(MatchRun, TheEventLogHasALineForEveryEventOfTheMatch) {
  testutil::TempFolder dir;
  MatchOptions o;
  o.seed = 2;
  o.dataDir = (dir.path() / "data").string();
  o.eventsFile = (dir.path() / "events.jsonl").string();
  sim::MatchSummary s = sim::playMatch(o);
  ASSERT_EQ(s.error, "");
  std::ifstream in(o.eventsFile);
  std::map<std::string, int> kinds;
  std::string line;
  int goals = 0;
  // Below any real time, so a first event at t = 0 passes the order check.
  double lastT = -1.0;
  while (std::getline(in, line)) {
    const auto j = nlohmann::json::parse(line);  // every line is one JSON object
    for (const char* k :
         {"t", "clock", "type", "what", "state", "ball", "vel", "owner", "last", "taker", "score"})
      ASSERT_TRUE(j.contains(k)) << k << " in " << line;
    EXPECT_GE(j["t"].get<double>(), lastT);  // in the order they happened
    lastT = j["t"].get<double>();
    // Counts by a joined key such as "restart:throw_in". Looking up a key that never occurred
    // gives 0, so a match without corners still compares 0 with 0 below.
    ++kinds[j["type"].get<std::string>() + ":" + j["what"].get<std::string>()];
    if (j["type"] == "goal") {
      ++goals;
      EXPECT_TRUE(j.contains("at"));  // where it crossed the line
    }
  }
  EXPECT_EQ(goals, s.scorePlayer + s.scoreVisiting);
  // A throw-in appears twice in the log, once as the restart and once as the kick that takes it,
  // and both counts must match the summary.
  EXPECT_EQ(kinds["restart:throw_in"], s.throwIns);
  EXPECT_EQ(kinds["kick:throw_in"], s.throwIns);
  EXPECT_EQ(kinds["restart:corner"], s.corners);
  EXPECT_EQ(kinds["restart:goal_kick"], s.goalKicks);
  EXPECT_GE(kinds["restart:kick_off"], 2);  // both halves at least
  EXPECT_GT(kinds["state:PLAYING"], 0);
  EXPECT_GT(kinds["owner:taken"], 0);
  EXPECT_GT(kinds["kick:pass"], 0);

  // a log that cannot be written is an error, not a silent match without one
  o.eventsFile = (dir.path() / "no such folder" / "events.jsonl").string();
  EXPECT_NE(sim::playMatch(o).error.find("events file"), std::string::npos);
}
