#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "game/league/SquadData.h"
#include "platform/storage/Json.h"
#include "platform/storage/Resources.h"

namespace {

using league::parseTeams;
using platform::storage::DataError;

TEST(SquadData, ShippedSquadsAreCompleteAndInRange) {
  const char* assets = std::getenv("ELEVEN_ASSETS");
  ASSERT_NE(assets, nullptr);
  league::Teams teams = league::loadTeams(platform::storage::Resources(assets));
  std::set<std::string> nations;
  for (const auto& t : teams.NationTeams) {
    EXPECT_TRUE(nations.insert(t.nation).second) << "nation twice: " << t.nation;
    ASSERT_EQ(t.players.size(), 23u) << t.nation;
    std::set<int> numbers;
    std::set<std::string> seen;
    for (const auto& p : t.players) {
      EXPECT_GE(p.number, 1);
      EXPECT_LE(p.number, 23);
      numbers.insert(p.number);
      EXPECT_TRUE(seen.insert(p.name).second) << t.nation << " repeats " << p.name;
      for (float v : {p.speed, p.control, p.mental}) {
        EXPECT_GE(v, 0.8f) << t.nation << " " << p.name;
        EXPECT_LE(v, 1.3f) << t.nation << " " << p.name;
      }
      EXPECT_GE(p.high, 165);
      EXPECT_LE(p.high, 195);
    }
    EXPECT_EQ(numbers.size(), 23u) << t.nation;
    EXPECT_EQ(t.players[0].position, "GK") << "entry 0 names the CPU goalkeeper in " << t.nation;
  }
  for (const char* n :
       {"Viet Nam", "Japan", "Saudi Arabia", "Oman", "China", "Australia", "Brazil", "Italia", "Spain"})
    EXPECT_TRUE(nations.count(n)) << n;
  EXPECT_GE(nations.size(), 12u);
  // Control above 1 is a trait some have and some have not.
  int above = 0, below = 0;
  for (const auto& p : teams.NationTeams[0].players) (p.control > 1.0f ? above : below)++;
  EXPECT_GT(above, 0);
  EXPECT_GT(below, 0);
}

struct BadCase {
  const char* text;
  const char* mustMention;
};

TEST(SquadData, MalformedTextNamesTheMember) {
  const std::string good =
      R"({"name":"A","number":1,"position":"GK","mental":1,"speed":1,"control":1,"high":180,"weigh":80})";
  const BadCase cases[] = {
      {R"({"NationTeams":[{"nation":"X","players":[{"number":1,"position":"GK","mental":1,"speed":1,"control":1,"high":180,"weigh":80}]}]})",
       "'name'"},
      {R"({"NationTeams":[{"nation":"X","players":[{"name":"A","number":"7","position":"GK","mental":1,"speed":1,"control":1,"high":180,"weigh":80}]}]})",
       "'number'"},
      {R"({"NationTeams":[{"nation":"X","players":[{"name":"A","number":1,"position":"GK","mental":1,"speed":"fast","control":1,"high":180,"weigh":80}]}]})",
       "'speed'"},
      {R"({"NationTeams":[{"nation":"X","players":[{"name":"A","number":1,"position":"GK","mental":1,"speed":1,"control":1,"high":0,"weigh":80}]}]})",
       "'high'"},
      {R"({"NationTeams":[{"players":[]}]})", "'nation'"},
      {R"({"NationTeams":{}})", "'NationTeams'"},
      {R"({"NationTeams":[ )", "PlayerData"},
  };
  for (const auto& c : cases) {
    try {
      parseTeams(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.mustMention), std::string::npos) << e.what();
    }
  }
  // The member's place is named too.
  try {
    parseTeams(R"({"NationTeams":[{"nation":"X","players":[)" + good + R"(,{"name":"B"}]}]})");
    ADD_FAILURE();
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("players[1]"), std::string::npos) << e.what();
  }
}

TEST(SquadData, MemberLookupTakesTheFirstNumberMatch) {
  auto member = [](std::string name, int number) {
    league::playerInfor p;
    p.name = std::move(name);
    p.number = number;
    return p;
  };
  league::Team t{"X", {member("A", 7), member("B", 7), member("C", 9)}};
  ASSERT_NE(league::findMember(t, 7), nullptr);
  EXPECT_EQ(league::findMember(t, 7)->name, "A");
  EXPECT_EQ(league::findMember(t, 3), nullptr);
}

}  // namespace
