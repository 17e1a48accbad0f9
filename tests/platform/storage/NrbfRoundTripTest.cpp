/*
 * Writes records with writeList, reads them back with readList and expects the same values, which
 * checks writer and reader against each other. A round trip would also pass if both shared an
 * error, so further tests look at the bytes themselves: the fixed header, the closing record, and
 * how often a text occurs. Others check that records or a schema that do not fit are refused with
 * a FormatError.
 */
#include "platform/storage/nrbf/Nrbf.h"
#include "platform/storage/nrbf/SaveFormats.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform::storage::nrbf;

namespace {

using Ints = std::vector<std::int32_t>;

std::vector<Record> twoLineUps() {
  return {
      {Ints{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, std::string("Viet Nam"), std::string("4-4-2")},
      {Ints{23, 5, 4, 3, 2, 8, 14, 6, 7, 9, 10}, std::string("Japan"), std::string("4-4-2")},
  };
}

std::vector<Record> sixTeams() {
  auto team = [](const char* name, int fg, int ag, int score, int matchs, int home, int away) {
    return Record{std::string(name), fg, ag, score, matchs, home, away};
  };
  // The last team carries a negative number and both ends of the int32 range. The lowest is
  // written as a subtraction because 2147483648 does not fit in an int.
  return {team("Viet Nam", 2, 1, 3, 1, 65, 55),
          team("Japan", 3, 0, 3, 1, 85, 73),
          team("Saudi Arabia", 1, 2, 0, 1, 77, 66),
          team("Oman", 0, 3, 0, 1, 67, 54),
          team("China", 1, 1, 1, 1, 75, 63),
          team("Australia", -1, 2147483647, -2147483647 - 1, 0, 84, 75)};
}

std::size_t occurrences(const std::vector<std::uint8_t>& bytes, const std::string& text) {
  std::size_t n = 0;
  auto it = bytes.begin();
  // The search resumes one byte after the start of the last match, not after its end, so
  // overlapping matches count too.
  while ((it = std::search(it, bytes.end(), text.begin(), text.end())) != bytes.end()) {
    ++n;
    ++it;
  }
  return n;
}

}  // namespace

TEST(NrbfRoundTrip, TwoLineUps) {
  auto bytes = writeList(lineUpSchema(), twoLineUps());
  EXPECT_EQ(readList(bytes, lineUpSchema()), twoLineUps());

  DecodedList decoded = decodeList(bytes);
  EXPECT_EQ(decoded.listTypeName,
            "System.Collections.Generic.List`1[[lineUp, " + std::string(kGameAssembly) + "]]");
  EXPECT_EQ(decoded.elementTypeName, "lineUp");
  ASSERT_EQ(decoded.members.size(), 3u);
  EXPECT_EQ(decoded.members[0].name, "playerNums");
  EXPECT_EQ(decoded.members[0].kind, MemberKind::Int32List);
  // Equal strings are written once and shared by reference.
  EXPECT_EQ(occurrences(bytes, "4-4-2"), 1u);
}

TEST(NrbfRoundTrip, SixTeams) {
  auto bytes = writeList(teamSchema(), sixTeams());
  EXPECT_EQ(readList(bytes, teamSchema()), sixTeams());
  DecodedList decoded = decodeList(bytes);
  EXPECT_EQ(decoded.elementTypeName, "team");
  std::vector<std::string> names;
  for (const auto& m : decoded.members) names.push_back(m.name);
  EXPECT_EQ(names, (std::vector<std::string>{"name", "FG", "AG", "score", "matchs", "home", "away"}));
}

TEST(NrbfRoundTrip, EdgeShapes) {
  // Ints(300, 9) in round brackets is 300 nines; braces would give two entries. The text length
  // 300 is stored as the bytes AC 02: 44 with the top bit set, then 2 for 2 times 128.
  const std::vector<std::vector<Record>> cases = {
      {},                                        // empty list
      {{Ints{}, std::string(), std::string()}},  // empty members
      {{Null{}, Null{}, std::string()},          // null members, apart from empty
       {Ints{}, std::string(), Null{}}},
      {{Ints{7}, std::string("Oman"), std::string("3-5-2")}},  // capacity 4, one used
      {{Ints(300, 9), std::string(300, 'n'),
        std::string("Vi\xe1\xbb\x87t Nam")}},  // long values, 2-byte length prefix
  };
  for (const auto& records : cases)
    EXPECT_EQ(readList(writeList(lineUpSchema(), records), lineUpSchema()), records);

  std::vector<Record> many;
  // The names repeat every seven records, from n0 to n6, so the reader has to restore shared
  // strings across the whole list.
  for (int i = 0; i < 300; ++i)  // capacity 512: a null tail longer than 255
    many.push_back(Record{"n" + std::to_string(i % 7), i, -i, 0, 0, 0, 0});
  EXPECT_EQ(readList(writeList(teamSchema(), many), teamSchema()), many);
}

TEST(NrbfRoundTrip, LayoutFollowsTheDotNetFormatter) {
  auto bytes = writeList(lineUpSchema(), twoLineUps());
  // Header: root id 1, header id -1, version 1.0.
  const std::vector<std::uint8_t> header = {0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 0, 0, 0, 0};
  // Ends the test here if the stream is too short for the comparison and the index below.
  ASSERT_GT(bytes.size(), header.size() + 1);
  EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
  EXPECT_EQ(bytes[header.size()], 12);          // BinaryLibrary
  EXPECT_EQ(bytes.back(), 11);                  // MessageEnd
  EXPECT_EQ(occurrences(bytes, "_items"), 2u);  // List<lineUp> and the first List<int>; the second reuses it
  EXPECT_EQ(occurrences(bytes, "playerNums"), 1u);  // the second lineUp is a ClassWithId
}

TEST(NrbfRoundTrip, WriterRejectsRecordsThatDoNotFit) {
  // In turn: a string where the int list belongs, two values for three members, a null for an
  // int32, which has no null, and a string one byte over the limit.
  EXPECT_THROW(writeList(lineUpSchema(), {{std::string("x"), std::string("y"), std::string("z")}}),
               FormatError);
  EXPECT_THROW(writeList(lineUpSchema(), {{Ints{}, std::string("y")}}), FormatError);
  EXPECT_THROW(writeList(teamSchema(), {{std::string("x"), Null{}, 0, 0, 0, 0, 0}}),
               FormatError);  // null int32
  EXPECT_THROW(writeList(lineUpSchema(), {{Ints{}, std::string(kMaxStringBytes + 1, 'a'), std::string()}}),
               FormatError);
}

TEST(NrbfRoundTrip, ReadingWithTheOtherSchemaFailsClearly) {
  auto teams = writeList(teamSchema(), sixTeams());
  try {
    readList(teams, lineUpSchema());
    // FAIL returns from the test and does not throw, so the handler below cannot hide it.
    FAIL() << "no error";
  } catch (const FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("have no member 'playerNums'"), std::string::npos) << e.what();
  }
}
