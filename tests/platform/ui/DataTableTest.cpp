#include <string>

#include "platform/ui/DataTable.h"
#include "platform/ui/UiFixture.h"

using namespace platform;
using core::Vec2;
using core::Vec4;
using ui::DataTable;
using Row = DataTable::Row;

namespace {
// Table 600x200 centred at (400, 300): header 40 px, four lines of 40 px below it.
float lineY(int line) { return 340.0f - 40.0f * float(line); }

int num(const Row& r, int c) { return std::stoi(r[size_t(c)]); }
}  // namespace

struct DataTableTest : UiFixture {
  DataTable* table = nullptr;
  void SetUp() override {
    load([this](core::Scene& s) {
      core::GameObject& o = s.createObject("table");
      placeAt(o, {400, 300}, {600, 200});
      table = &o.addComponent<DataTable>();
    });
  }
  size_t objectCount() const { return engine.scene()->objects().size(); }
};

// The campaign table: points, then goal difference, then goals for, all descending; ranks
// rewritten after each sort; the top two rows light blue, the third yellow.
TEST_F(DataTableTest, StandingsSortAndColourByRank) {
  std::vector<DataTable::Column> cols = {{"No", "10%"}, {"Nation", "42%"}, {"Matchs", "12%"},
                                         {"F", "12%"},  {"A", "12%"},      {"Pts", "12%"}};
  cols[5].sortable = true;
  cols[5].descendingFirst = true;
  cols[5].less = [](const Row& a, const Row& b) {
    if (num(a, 5) != num(b, 5)) return num(a, 5) < num(b, 5);
    int ga = num(a, 3) - num(a, 4), gb = num(b, 3) - num(b, 4);
    if (ga != gb) return ga < gb;
    return num(a, 3) < num(b, 3);
  };
  table->setColumns(cols);
  table->setRows({{"1", "Viet Nam", "4", "7", "3", "9"},
                  {"2", "Japan", "4", "8", "2", "9"},
                  {"3", "Saudi Arabia", "4", "5", "5", "6"},
                  {"4", "Oman", "4", "2", "6", "1"},
                  {"5", "China", "4", "3", "3", "4"},
                  {"6", "Australia", "4", "6", "2", "7"}});
  int sorts = 0;
  table->onSorted = [&](int column, bool descending) {
    ++sorts;
    EXPECT_EQ(column, 5);
    EXPECT_TRUE(descending);
    for (int i = 0; i < table->rowCount(); ++i) table->setCell(i, 0, std::to_string(i + 1));
  };
  const Vec4 blue(0.29f, 0.69f, 1, 1), yellow(1, 0.92f, 0.016f, 1), white(1, 1, 1, 1);
  table->onCellInit = [&](int row, int, ui::Text& cell) {
    int rank = std::stoi(table->rows()[size_t(row)][0]);
    cell.color = rank <= 2 ? blue : rank == 3 ? yellow : white;
  };
  ASSERT_TRUE(table->sortBy(5, true));
  frame();
  std::vector<std::string> order;
  for (auto& r : table->rows()) order.push_back(r[0] + " " + r[1]);
  EXPECT_EQ(order, (std::vector<std::string>{"1 Japan", "2 Viet Nam", "3 Australia", "4 Saudi Arabia",
                                             "5 China", "6 Oman"}));
  ASSERT_NE(table->cellText(0, 1), nullptr);
  EXPECT_EQ(table->cellText(0, 1)->text, "Japan");
  EXPECT_EQ(table->cellText(1, 0)->color, blue);
  EXPECT_EQ(table->cellText(2, 5)->color, yellow);
  EXPECT_EQ(table->cellText(3, 2)->color, white);
  EXPECT_EQ(table->cellText(4, 0), nullptr);  // only four lines fit

  // Column widths follow the percentages of the table's width.
  auto rect = [&](int c) {
    return table->cellText(0, c)->getComponent<ui::RectPlacement>()->screenRect(engine.screen());
  };
  EXPECT_NEAR(rect(1).x, 100 + 60 + 4, 0.01f);
  EXPECT_NEAR(rect(1).w, 252 - 8, 0.01f);

  // Header taps sort only with header sorting on, and only sortable columns.
  table->setCell(0, 5, "0");  // Japan falls to the bottom on the next sort
  tap({400 + 250, 380});
  EXPECT_EQ(sorts, 1);
  table->headerSorting = true;
  tap({100 + 30, 380});  // "No" is not sortable
  EXPECT_EQ(sorts, 1);
  tap({400 + 250, 380});
  EXPECT_EQ(sorts, 2);
  EXPECT_EQ(table->rows().back()[1], "Japan");
  EXPECT_EQ(table->rows().front()[1], "Viet Nam");
}

TEST_F(DataTableTest, SortsStablyAsNumbersOrTextAndRefusesBadColumns) {
  std::vector<DataTable::Column> cols(2);
  cols[0].title = "Name";
  cols[1].title = "Goals";
  cols[1].compare = DataTable::Compare::Numeric;
  table->setColumns(cols);
  EXPECT_FALSE(table->sortBy(1, false));  // no rows
  table->setRows({{"b", "10"}, {"a", "2"}, {"c", "2"}, {"d", "x"}});
  auto names = [&] {
    std::string s;
    for (auto& r : table->rows()) s += r[0];
    return s;
  };
  ASSERT_TRUE(table->sortBy(1, false));
  EXPECT_EQ(names(), "dacb");  // "x" counts as 0; equal 2s keep their order
  ASSERT_TRUE(table->sortBy(1, true));
  EXPECT_EQ(names(), "bacd");  // descending keeps ties in their order too
  ASSERT_TRUE(table->sortBy(0, false));
  EXPECT_EQ(names(), "abcd");
  cols[1].compare = DataTable::Compare::Text;
  table->setColumns(cols);
  ASSERT_TRUE(table->sortBy(1, false));
  EXPECT_EQ(names(), "bacd");  // as text "10" < "2" < "x"
  EXPECT_FALSE(table->sortBy(2, false));
  EXPECT_FALSE(table->sortBy(-1, false));
  EXPECT_EQ(names(), "bacd");
}

struct LongTableTest : DataTableTest {
  std::vector<int> selected;
  void SetUp() override {
    DataTableTest::SetUp();
    table->setColumns({{"No", "20%"}, {"Nation", ""}});
    std::vector<Row> rows;
    for (int i = 0; i < 10; ++i) rows.push_back({std::to_string(i), "n" + std::to_string(i)});
    table->setRows(rows);
    table->onRowSelected = [this](int r) { selected.push_back(r); };
    frame();
  }
};

TEST_F(LongTableTest, TapSelectsTheRowUnderTheFinger) {
  tap({400, lineY(2)});
  EXPECT_EQ(selected, std::vector<int>{2});
  EXPECT_EQ(table->selectedIndex(), 2);
  EXPECT_EQ(table->lineBackground(2)->color, table->selectedColor);
  EXPECT_NE(table->lineBackground(1)->color, table->selectedColor);
  tap({400, 380});  // the header is no row
  tap({400, 190});  // below the table
  EXPECT_EQ(selected, std::vector<int>{2});
  // The selection follows its row through a sort.
  table->sortBy(0, true);
  EXPECT_EQ(table->selectedIndex(), 7);
}

TEST_F(LongTableTest, DraggingScrollsByWholeRowsWithinRangeAndDoesNotSelect) {
  EXPECT_EQ(table->visibleRowCount(), 4);
  drag({400, lineY(3)}, {400, lineY(3) + 85});  // two rows' worth and a bit
  EXPECT_TRUE(selected.empty());
  EXPECT_EQ(table->firstVisibleRow(), 2);
  EXPECT_EQ(table->cellText(0, 1)->text, "n2");
  tap({400, lineY(0)});
  EXPECT_EQ(selected, std::vector<int>{2});
  drag({400, lineY(3)}, {400, lineY(3) + 400});
  EXPECT_EQ(table->firstVisibleRow(), 6);  // the last row sits on the last line
  EXPECT_EQ(table->cellText(3, 1)->text, "n9");
  // Removing rows keeps the scroll position where it still fits.
  table->removeRow(9);
  table->removeRow(8);
  frame();
  EXPECT_EQ(table->firstVisibleRow(), 4);
  EXPECT_EQ(table->cellText(3, 1)->text, "n7");
  EXPECT_FALSE(table->removeRow(99));
}

TEST_F(LongTableTest, ChildrenAreReusedAndRewrittenOnlyWhenSomethingChanges) {
  size_t objects = objectCount();
  table->cellText(0, 1)->text = "touched";
  frames(3);
  EXPECT_EQ(table->cellText(0, 1)->text, "touched");  // idle frames rewrite nothing
  std::vector<Row> rows;
  for (int i = 0; i < 10; ++i) rows.push_back({std::to_string(i), "m" + std::to_string(i)});
  table->setRows(rows);
  frame();
  EXPECT_EQ(table->cellText(0, 1)->text, "m0");
  EXPECT_EQ(objectCount(), objects);
  // Growing the table adds lines once; shrinking hides them.
  auto* r = table->getComponent<ui::RectPlacement>();
  r->size.y = 280;
  frame();
  EXPECT_EQ(table->visibleRowCount(), 6);
  ASSERT_NE(table->cellText(5, 1), nullptr);
  EXPECT_EQ(table->cellText(5, 1)->text, "m5");
  size_t grown = objectCount();
  r->size.y = 200;
  frame();
  EXPECT_EQ(table->cellText(5, 1), nullptr);
  r->size.y = 280;
  frame();
  EXPECT_EQ(objectCount(), grown);
  // A shorter list than the lines shows no stale rows.
  table->setRows({{"0", "only"}});
  frame();
  EXPECT_EQ(table->cellText(0, 1)->text, "only");
  EXPECT_EQ(table->cellText(1, 1), nullptr);
}
