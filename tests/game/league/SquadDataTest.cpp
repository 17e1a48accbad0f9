/*
 * Checks the squads shipped with the game and the parser that reads them. The parser has two
 * levels of failure: a bad member or nation is dropped and described in the errors list while the
 * rest loads, but text with no usable list of nations throws DataError. The shipped data is held
 * to tighter rules than the parser enforces, such as full squads and unique names.
 */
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
  // Without the variable the test fails instead of being skipped, and stops before a null pointer
  // reaches Resources.
  ASSERT_NE(assets, nullptr);
  league::Teams teams = league::loadTeams(platform::storage::Resources(assets));
  std::set<std::string> nations;
  for (const auto& t : teams.NationTeams) {
    EXPECT_TRUE(nations.insert(t.nation).second) << "nation twice: " << t.nation;
    // A member dropped by the parser shows up here as a squad of 22. The assert also protects the
    // read of players[0] further down.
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
    // With 23 players all numbered 1 to 23, 23 distinct values mean every number is used exactly
    // once.
    EXPECT_EQ(numbers.size(), 23u) << t.nation;
    EXPECT_EQ(t.players[0].position, "GK") << "entry 0 names the CPU goalkeeper in " << t.nation;
  }
  for (const char* n :
       {"Viet Nam", "Japan", "Saudi Arabia", "Oman", "China", "Australia", "Brazil", "Italia", "Spain"})
    EXPECT_TRUE(nations.count(n)) << n;
  // Nine nations are required by name and twelve in total, so squads can be added freely, but
  // renaming one of the nine fails the test.
  EXPECT_GE(nations.size(), 12u);
  // Control above 1 is a trait some have and some have not.
  int above = 0, below = 0;
  // The conditional picks which counter to raise. A control of exactly 1 counts as below.
  for (const auto& p : teams.NationTeams[0].players) (p.control > 1.0f ? above : below)++;
  EXPECT_GT(above, 0);
  EXPECT_GT(below, 0);
}

struct BadCase {
  const char* member;  // one squad member between two good ones
  // A member's name in quotes, as the message prints it, or the entry's path when the entry is no
  // record and has no member to blame.
  const char* mustMention;
};

// A member that cannot be read is left out with a message naming the nation and the member;
// the members around it, and the other nations, still load.
TEST(SquadData, AnUnreadableMemberIsLeftOutAndTheRestLoad) {
  const std::string good =
      R"({"name":"A","number":1,"position":"GK","mental":1,"speed":1,"control":1,"high":180,"weigh":80})";
  const std::string other =
      R"({"nation":"Y","players":[{"name":"Z","number":9,"position":"FW","mental":1,"speed":1.1,"control":1,"high":170,"weigh":70}]})";
  // In order: a missing member, a number given as text, text where a number belongs, a number of
  // the right type but out of range, and an entry that is not a record.
  const BadCase cases[] = {
      {R"({"number":2,"position":"DF","mental":1,"speed":1,"control":1,"high":180,"weigh":80})", "'name'"},
      {R"({"name":"B","number":"7","position":"DF","mental":1,"speed":1,"control":1,"high":180,"weigh":80})",
       "'number'"},
      {R"({"name":"B","number":2,"position":"DF","mental":1,"speed":"fast","control":1,"high":180,"weigh":80})",
       "'speed'"},
      {R"({"name":"B","number":2,"position":"DF","mental":1,"speed":1,"control":1,"high":0,"weigh":80})",
       "'high'"},
      {R"("not a record")", "players[1]"},
  };
  for (const auto& c : cases) {
    // The bad entry sits at index 1 of the text, and the message must use that index, although
    // players[1] of the loaded squad is the second good one. Both good entries are identical and
    // both are kept, so the parser does not reject repeated names or numbers.
    const std::string text = R"({"NationTeams":[{"nation":"X","players":[)" + good + "," + c.member + "," +
                             good + "]}," + other + "]}";
    league::Teams t;
    ASSERT_NO_THROW(t = parseTeams(text)) << c.member;
    ASSERT_EQ(t.NationTeams.size(), 2u);
    EXPECT_EQ(t.NationTeams[0].nation, "X");
    EXPECT_EQ(t.NationTeams[0].players.size(), 2u) << c.member;
    EXPECT_EQ(t.NationTeams[1].players.size(), 1u);
    EXPECT_FLOAT_EQ(t.NationTeams[1].players[0].speed, 1.1f);
    ASSERT_EQ(t.errors.size(), 1u) << c.member;
    const std::string& e = t.errors[0];
    EXPECT_NE(e.find(c.mustMention), std::string::npos) << e;
    EXPECT_NE(e.find("players[1]"), std::string::npos) << e;
    EXPECT_NE(e.find("(X)"), std::string::npos) << e;
  }
  // A nation without a name is left out; the others load.
  league::Teams t = parseTeams(R"({"NationTeams":[{"players":[]},)" + other + "]}");
  // The nameless nation leaves no gap: Y, second in the text, becomes entry 0.
  ASSERT_EQ(t.NationTeams.size(), 1u);
  EXPECT_EQ(t.NationTeams[0].nation, "Y");
  ASSERT_EQ(t.errors.size(), 1u);
  EXPECT_NE(t.errors[0].find("'nation'"), std::string::npos) << t.errors[0];
}

TEST(SquadData, TextWithoutSquadsIsRefused) {
  // The first text is valid JSON with an object where the list belongs; the second breaks off
  // inside the list. Both must end in the same exception type.
  for (const char* text : {R"({"NationTeams":{}})", R"({"NationTeams":[ )"}) {
    try {
      parseTeams(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find("PlayerData"), std::string::npos) << e.what();
    }
  }
}

TEST(SquadData, MemberLookupTakesTheFirstNumberMatch) {
  auto member = [](std::string name, int number) {
    league::playerInfor p;
    p.name = std::move(name);
    p.number = number;
    return p;
  };
  // A and B share number 7, so B cannot be reached by number; the order of the squad decides.
  league::Team t{"X", {member("A", 7), member("B", 7), member("C", 9)}};
  ASSERT_NE(league::findMember(t, 7), nullptr);
  EXPECT_EQ(league::findMember(t, 7)->name, "A");
  EXPECT_EQ(league::findMember(t, 3), nullptr);
}

}  // namespace
