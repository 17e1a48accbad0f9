/*
 * Runs the line-up store and the standings store against real files in a temporary folder. Each
 * keeps a whole list in one file, and changing one record reads the list, edits it and writes it
 * all back. The tests therefore look at the untouched records as much as at the changed one, and
 * at what is left on disk when the file cannot be decoded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TempFolder.h"
#include "game/league/Ranking.h"
#include "game/league/lineUps.h"
#include "platform/os/Log.h"
#include "platform/storage/Files.h"
#include "platform/storage/nrbf/Nrbf.h"

namespace {

using league::lineUp;
using league::lineUps;
using league::Ranking;
using league::team;
using platform::storage::nrbf::FormatError;

// Reads the raw file without the stores' decoding, so a comparison notices a rewrite even if the
// list would decode the same.
std::vector<std::uint8_t> bytesOf(const std::filesystem::path& p) {
  auto r = platform::storage::readFile(p);
  return r.bytes;
}

class SaveStores : public ::testing::Test {
 protected:
  void SetUp() override { platform::os::Log::setEcho(false); }
  // The framework builds a new fixture object for each test, so the checks for a missing file do
  // not see another test's data.
  testutil::TempFolder dir;
};

TEST_F(SaveStores, LineupIndexRules) {
  lineUps store(dir.path() / "lineUp.bin");
  EXPECT_TRUE(store.read().empty());  // no file

  const lineUp a({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "Viet Nam", "4-4-2");
  const lineUp b({12, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "Japan", "3-5-2");
  const lineUp c({23, 22, 21, 4, 5, 6, 7, 8, 9, 10, 11}, "Oman", "5-4-1");

  store.addLineUp(b, 1);  // missing file: index 1 lands at position 0
  auto list = store.read();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], b);

  store.addLineUp(a, 1);  // one record: index 1 appends
  list = store.read();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1], a);

  store.addLineUp(c, 0);  // two records: index 0 replaces and keeps position 1
  list = store.read();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], c);
  EXPECT_EQ(list[1], a);

  store.write({a});  // the offline play button's one-record list
  list = store.read();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "Viet Nam");
  EXPECT_EQ(list[0].tactic, "4-4-2");
}

TEST_F(SaveStores, NullMembersSurviveAStoreRoundTrip) {
  // A list written elsewhere with null members: changing one record rewrites the others as
  // they were, null apart from empty.
  lineUp nulls({}, std::nullopt, "");
  // The {} above gives an empty list, not a null one, hence the reset. Between them the two
  // records hold each member once as null and once as empty.
  nulls.playerNums.reset();
  const lineUp empty({}, "", std::nullopt);
  lineUps store(dir.path() / "lineUp.bin");
  store.write({nulls, empty});
  // Index 2 is one past the two stored records, so this appends and both of them pass through a
  // read and a write.
  store.addLineUp(lineUp({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "Viet Nam", "4-4-2"), 2);
  auto list = store.read();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], nulls);
  EXPECT_FALSE(list[0].playerNums.has_value());
  EXPECT_FALSE(list[0].name.has_value());
  EXPECT_EQ(list[0].tactic, std::optional<std::string>(""));
  EXPECT_EQ(list[1], empty);
  EXPECT_EQ(list[1].playerNums, std::optional<std::vector<std::int32_t>>(std::vector<std::int32_t>()));

  Ranking ranking(dir.path() / "data.bin");
  auto table = Ranking::initialTable();
  table[3].name.reset();
  ranking.writeData(table);
  ranking.addNewScore("Japan", 2, 0, 3);
  auto back = ranking.Read();
  ASSERT_EQ(back.size(), table.size());
  EXPECT_FALSE(back[3].name.has_value());
  EXPECT_EQ(back[1], team("Japan", 2, 0, 3, 1, 85, 73));
}

TEST_F(SaveStores, UndecodableLineupIsAnErrorAndTheFileStays) {
  // The stream below is a temporary that closes at its semicolon, so the bytes are on disk before
  // they are read back.
  const auto file = dir.path() / "lineUp.bin";
  { std::ofstream(file, std::ios::binary) << "not a list"; }
  const auto before = bytesOf(file);
  lineUps store(file);
  EXPECT_THROW(store.read(), FormatError);
  // The error has to come before any write, or a one-record list would replace the file.
  EXPECT_THROW(store.addLineUp(lineUp({1}, "Viet Nam", "4-4-2"), 0), FormatError);
  EXPECT_EQ(bytesOf(file), before);
}

TEST_F(SaveStores, StandingsRoundTripAndScores) {
  Ranking ranking(dir.path() / "data.bin");
  EXPECT_TRUE(ranking.Read().empty());
  ranking.writeData(Ranking::initialTable());
  ranking.addNewScore("Japan", 2, 1, 3);
  ranking.addNewScore("Nowhere", 5, 0, 3);  // matches nothing, still rewrites the list
  auto list = ranking.Read();
  ASSERT_EQ(list.size(), 6u);
  // The call passes goals for, goals against and points; the matches played, fifth here, go up to
  // 1 without being passed.
  EXPECT_EQ(list[1], team("Japan", 2, 1, 3, 1, 85, 73));
  EXPECT_EQ(list[0], team("Viet Nam", 0, 0, 0, 0, 65, 55));
}

TEST_F(SaveStores, UndecodableStandingsKeepACopyAside) {
  // The content begins with a zero byte, so its length of 9 is given; as a plain C string it would
  // end at once and leave the file empty.
  const auto file = dir.path() / "data.bin";
  { std::ofstream(file, std::ios::binary) << std::string("\x00\x01garbage", 9); }
  const auto before = bytesOf(file);
  Ranking ranking(file);
  EXPECT_THROW(ranking.Read(), FormatError);
  EXPECT_EQ(bytesOf(file), before);
  // Only the start of the copy's name is fixed, so the folder is searched by prefix; rfind from
  // position 0 can match nowhere but at the start. One failed Read must leave one copy.
  int copies = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().filename().string().rfind("data.bin.corrupt-", 0) == 0) {
      ++copies;
      EXPECT_EQ(bytesOf(e.path()), before);
    }
  EXPECT_EQ(copies, 1);
}

}  // namespace
