// eleven-sim campaign as a person runs it: ten rounds to the final table, and a second run on
// the same folder that starts the campaign again.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "TempFolder.h"

namespace {

struct SimRun {
  // Stays -1 when popen fails, so the tests' check for 0 fails too. Otherwise it holds what pclose
  // returns, which is 0 only when the command ended normally with exit code 0.
  int status = -1;
  std::string out;
};

SimRun campaign(const std::string& args) {
  SimRun r;
  // Standard error is merged into out so that a failed run shows its messages. A passing run must
  // therefore print nothing but the JSON on either stream, or the parse breaks.
  std::string cmd = std::string(ELEVEN_SIM) + " campaign " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  r.status = pclose(p);
  return r;
}

void expectWholeCampaign(const nlohmann::json& j) {
  EXPECT_EQ(j["round"], 11);
  ASSERT_EQ(j["rounds"].size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(j["rounds"][i]["round"], i + 1);
  EXPECT_EQ(j["rounds"][0]["home"], "Saudi Arabia");
  EXPECT_EQ(j["rounds"][9]["home"], "Japan");
  ASSERT_EQ(j["table"].size(), 6u);
  int goalsFor = 0, goalsAgainst = 0;
  for (std::size_t i = 0; i < 6; ++i) {
    const auto& row = j["table"][i];
    EXPECT_EQ(row["No"], int(i) + 1);
    EXPECT_EQ(row["Matchs"], 10) << row["Nation"];
    goalsFor += row["F"].get<int>();
    goalsAgainst += row["A"].get<int>();
    if (i > 0) {
      // Only neighbours are compared, which is enough to prove the whole table sorted; equal
      // points pass.
      EXPECT_GE(j["table"][i - 1]["Pts"].get<int>(), row["Pts"].get<int>());
    }
  }
  // Each goal for one nation is a goal against another in the same table, so the two sums must
  // agree.
  EXPECT_EQ(goalsFor, goalsAgainst);
}

TEST(CampaignSim, TenRoundsThenANewCampaignOnTheSameFolder) {
  testutil::TempFolder dir;
  const std::string folder = " --data-dir " + dir.path().string();
  SimRun first = campaign("--seed 7 --json" + folder);
  ASSERT_EQ(first.status, 0) << first.out;
  expectWholeCampaign(nlohmann::json::parse(first.out));
  // Had this run carried on from the stored campaign, the round would go past 11 and the nations
  // would have more than ten matches.
  SimRun second = campaign("--seed 8 --json" + folder);
  ASSERT_EQ(second.status, 0) << second.out;
  expectWholeCampaign(nlohmann::json::parse(second.out));
}

}  // namespace
