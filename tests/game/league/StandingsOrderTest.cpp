#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "game/league/Example.h"
#include "game/league/StandingsOrder.h"

namespace {

using league::team;

team line(const char* name, int points, int goalsFor, int goalsAgainst) {
  return team(name, goalsFor, goalsAgainst, points, 3, 80, 80);
}

std::vector<std::string> names(const std::vector<team>& list) {
  std::vector<std::string> out;
  for (const team& t : list) out.push_back(t.name.value_or(""));
  return out;
}

TEST(StandingsOrder, PointsThenGoalDifferenceThenGoalsFor) {
  struct Case {
    const char* what;
    std::vector<team> in;
    std::vector<std::string> order;
  };
  const std::vector<Case> cases{
      {"more points first, whatever the goals", {line("A", 3, 9, 0), line("B", 6, 0, 9)}, {"B", "A"}},
      {"equal points: the better goal difference",
       {line("Viet Nam", 9, 7, 3), line("Japan", 9, 8, 2), line("Oman", 4, 3, 3)},
       {"Japan", "Viet Nam", "Oman"}},
      {"a negative difference below a zero one", {line("A", 1, 2, 5), line("B", 1, 0, 0)}, {"B", "A"}},
      {"equal points and difference: more goals scored",
       {line("A", 4, 2, 1), line("B", 4, 5, 4), line("C", 4, 3, 2)},
       {"B", "C", "A"}},
      {"equal on all three keys: the order they came in",
       {line("China", 2, 1, 1), line("Oman", 2, 1, 1), line("Australia", 2, 1, 1)},
       {"China", "Oman", "Australia"}},
      // Totals read from a file may be anywhere in the 32-bit range: the difference must not
      // wrap (INT_MAX - INT_MIN overflows 32 bits).
      {"extreme goal totals do not wrap",
       {line("A", 0, 0, INT_MAX), line("B", 0, INT_MAX, INT_MIN), line("C", 0, INT_MIN, 0)},
       {"B", "A", "C"}},
      {"an empty table stays empty", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(names(league::sortStandings(c.in)), c.order) << c.what;
}

// The table's "Pts" column sorts its text rows by the same rule, so the screen and a sorted
// list of records agree.
TEST(StandingsOrder, TheTablesPointsColumnSortsRowsTheSameWay) {
  const std::vector<team> list{line("Oman", 4, 3, 3),      line("Viet Nam", 9, 7, 3),
                               line("China", 4, 5, 4),     line("Japan", 9, 8, 2),
                               line("Australia", 4, 2, 1), line("Saudi Arabia", 0, 1, 9)};
  const auto columns = league::Example::columnDefs();
  ASSERT_EQ(columns.size(), 6u);
  ASSERT_TRUE(columns[5].less);
  auto rows = league::Example::rowsOf(list);
  // A descending sort of the column is the table order.
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const auto& a, const auto& b) { return columns[5].less(b, a); });
  std::vector<std::string> shown;
  for (const auto& r : rows) shown.push_back(r[1]);
  EXPECT_EQ(shown, names(league::sortStandings(list)));
}

TEST(StandingsOrder, ShareTextNamesTheWinAndTheStoreLink) {
  EXPECT_EQ(league::Example::shareText("https://example.org/eleven"),
            "Viet Nam Chiến thắng!!!. https://example.org/eleven");
}

}  // namespace
