/*
 * Keeps the campaign standings in step between the standings file, the rows in m_datas and the
 * table on screen. start loads the file or begins a campaign; clearing and crediting save first
 * and then show the new rows through showRows. The stored Round value steers this: 0 means no
 * campaign yet, and 11 allows a new one. File work can throw, so each user of rankingOf catches
 * and reports through say. The row editing methods change only the rows in memory and the table,
 * not the file.
 */
#include "game/league/Example.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "game/league/Ranking.h"
#include "game/league/SettingsKeys.h"
#include "game/league/StandingsOrder.h"
#include "platform/core/Engine.h"
#include "platform/os/Log.h"
#include "platform/os/ShareSheet.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/Elements.h"

namespace league {

using platform::ui::DataTable;

namespace {

// Index of "Pts" in columnDefs and of the score in rowsOf; rowKey reads the same cell, so the
// three change together.
constexpr int kPointsColumn = 5;

// from_chars leaves v alone when it fails, so a missing, empty, non-numeric or overflowing cell
// counts as 0.
std::int32_t cellInt(const Example::Row& r, std::size_t c) {
  std::int32_t v = 0;
  if (c < r.size()) std::from_chars(r[c].data(), r[c].data() + r[c].size(), v);
  return v;
}

// Reads score, FG and AG back from the cells where rowsOf put them.
StandingKey rowKey(const Example::Row& r) { return {cellInt(r, 5), cellInt(r, 3), cellInt(r, 4)}; }

bool isCampaignNation(const std::string& name) {
  for (const team& t : Ranking::initialTable())
    if (t.name == name) return true;
  return false;
}

// The standings file of the engine's data folder; throws when the engine has none.
Ranking rankingOf(platform::core::Scene& scene) {
  auto* folder = scene.engine().service<platform::storage::DataFolder>();
  if (!folder) throw std::runtime_error("no data folder");
  return Ranking(*folder);
}

}  // namespace

std::vector<DataTable::Column> Example::columnDefs() {
  std::vector<DataTable::Column> c{{"No", "10%"}, {"Nation", "42%"}, {"Matchs", "12%"},
                                   {"F", "12%"},  {"A", "12%"},      {"Pts", "12%", true}};
  c[1].align = platform::ui::TextAlign::Left;
  c[kPointsColumn].descendingFirst = true;
  // "Ascending" is the reverse of table order, so a descending sort puts the leader first.
  c[kPointsColumn].less = [](const Row& a, const Row& b) { return ranksAbove(rowKey(b), rowKey(a)); };
  return c;
}

// Positions come from the list's order, starting at 1, and a missing name becomes a blank cell.
// The order of the cells is relied on by rowKey and by the colouring in start.
std::vector<Example::Row> Example::rowsOf(const std::vector<team>& list) {
  std::vector<Row> rows;
  rows.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const team& t = list[i];
    rows.push_back({std::to_string(i + 1), t.name.value_or(""), std::to_string(t.matchs),
                    std::to_string(t.FG), std::to_string(t.AG), std::to_string(t.score)});
  }
  return rows;
}

// Any other value is white, including the -1 of a freshly added row.
platform::core::Vec4 Example::rankColor(int rank) {
  if (rank == 1 || rank == 2) return {0.29f, 0.69f, 1.0f, 1.0f};
  if (rank == 3) return {1.0f, 0.92f, 0.016f, 1.0f};
  return {1, 1, 1, 1};
}

std::string Example::shareText(const std::string& storeLink) {
  return "Viet Nam Chiến thắng!!!. " + storeLink;
}

// Follows the order of nations, not of the initial table. A name the initial table lacks is left
// out, and one listed twice is added twice.
std::vector<team> Example::freshStandings(const std::vector<std::string>& nations) {
  std::vector<team> list;
  for (const std::string& n : nations)
    for (const team& t : Ranking::initialTable())
      if (t.name == n) list.push_back(t);
  return list;
}

// The detail goes only to the log; the player sees just the line, if notify is set.
void Example::say(const std::string& line, const std::string& detail) {
  platform::os::log("standings: " + line + (detail.empty() ? "" : ": " + detail));
  if (notify) notify(line);
}

void Example::start() {
  m_columnDefs = columnDefs();
  auto* store = scene().engine().service<platform::storage::KeyValueStore>();
  // With no store the round counts as 0, which leads to the new campaign branch.
  const std::int32_t round = store ? store->getInt(keys::Round, keys::kRoundDefaultForScreens) : 0;
  m_datas.clear();
  try {
    std::vector<team> stored;
    if (round != 0) stored = rankingOf(scene()).Read();
    if (!stored.empty()) {
      m_datas = rowsOf(stored);
    } else {
      // A campaign whose table is gone (no file, or an empty list) could never record a
      // round again: it starts over as on the first visit.
      if (round != 0) say("A new campaign starts", "no standings were found");
      std::vector<team> list;
      for (std::size_t i = 0; i < nations.size(); ++i) {
        const std::string& n = nations[i];
        if (isCampaignNation(n))
          for (const team& t : Ranking::initialTable())
            if (t.name == n) list.push_back(t);
        // Every entry of nations gets a row, but only campaign nations enter the saved list, so
        // the two can differ in length.
        m_datas.push_back({std::to_string(i + 1), n, "0", "0", "0", "0"});
      }
      // The file is written before Round becomes 1. If writing throws, Round keeps its value and
      // the catch below drops the rows already pushed.
      rankingOf(scene()).writeData(list);
      if (store) store->setInt(keys::Round, 1);
    }
  } catch (const std::exception& e) {
    // The table stays empty; whatever is on disk stays as it is (a copy is kept aside).
    m_datas.clear();
    say("The standings could not be read", e.what());
  }
  // Without a table the rows are still loaded, and only the display is skipped.
  if (!dataTable) return;
  // Colours each cell by the position in column 0 of its row, not by the row index, so it relies
  // on the renumbering in onSorted.
  dataTable->onCellInit = [this](int row, int, platform::ui::Text& cell) {
    if (!dataTable || row < 0 || row >= dataTable->rowCount()) return;
    cell.color = rankColor(cellInt(dataTable->rows()[std::size_t(row)], 0));
  };
  dataTable->onRowSelected = [this](int row) {
    m_tempSelectIndex = row;
    if (text) text->text = "Select Row" + std::to_string(row);
  };
  // Copying the sorted rows back makes an index into m_datas mean the row seen on screen, which
  // RemoveSelectRow needs.
  dataTable->onSorted = [this](int, bool) {
    // Column 0 shows the display position after every sort (also a header tap).
    for (int i = 0; i < dataTable->rowCount(); ++i) dataTable->setCell(i, 0, std::to_string(i + 1));
    m_datas = dataTable->rows();
  };
  // The handlers above are set first, so that the sort in showRows already numbers the rows.
  dataTable->setColumns(m_columnDefs);
  showRows(m_datas, true);
}

// Takes the rows by value, so callers can pass m_datas itself. With sort false the given order and
// numbers stay.
void Example::showRows(std::vector<Row> rows, bool sort) {
  m_datas = std::move(rows);
  if (!dataTable) return;
  dataTable->setRows(m_datas);
  if (sort) sortTable();
}

void Example::sortTable() {
  if (dataTable) dataTable->sortBy(kPointsColumn, true);
}

// While testDynamic is set, the table swings between 500 and 700 wide and 150 and 250 high, with
// rows of 30 to 50, about every 3.14 seconds. At t = 0 it is 600 by 200 with rows of 50.
void Example::update() {
  if (!testDynamic || !dataTable) return;
  const double t = scene().time().realtimeSinceStartup;
  auto* rect = dataTable->getComponent<platform::ui::RectPlacement>();
  if (!rect) return;
  rect->size.x = float(600 + int(100.0 * std::sin(2.0 * t)));
  rect->size.y = float(200 + int(50.0 * std::sin(2.0 * t)));
  dataTable->rowHeight = float(40 + int(10.0 * std::cos(2.0 * t)));
  dataTable->refresh();
}

// Without a store nothing is cleared, since the round cannot be checked.
void Example::resetTable() {
  auto* store = scene().engine().service<platform::storage::KeyValueStore>();
  if (store && store->getInt(keys::Round, keys::kRoundDefaultForScreens) == 11) clearData();
}

// Saving comes first: if it fails, the shown table and Round stay as they were. MDM runs last, so
// the schedule it reloads finds Round already at 1.
void Example::clearData() {
  std::vector<team> list = freshStandings(nations);
  try {
    rankingOf(scene()).writeData(list);
  } catch (const std::exception& e) {
    say("The standings could not be saved", e.what());
    return;
  }
  showRows(rowsOf(list), true);
  if (auto* store = scene().engine().service<platform::storage::KeyValueStore>())
    store->setInt(keys::Round, 1);
  if (MDM) MDM();
}

// Credits "Viet Nam" with three points and one match, so 6 points from 2 matches become 9 from 3;
// FG and AG do not change. If the name is not in the list, the same standings are written back.
void Example::writeData() {
  auto* store = scene().engine().service<platform::storage::KeyValueStore>();
  std::vector<team> list;
  try {
    Ranking ranking = rankingOf(scene());
    list = ranking.Read();
    for (team& t : list)
      if (t.name == "Viet Nam") {
        t.score += 3;
        t.matchs += 1;
        if (store) store->setInt(keys::Round, 1);
      }
    ranking.writeData(list);
  } catch (const std::exception& e) {
    say("The standings could not be updated", e.what());
    return;
  }
  // Shown unsorted: rows keep the file's order and are numbered by it until the next sort.
  showRows(rowsOf(list), false);
}

void Example::OnShareButtonClick() {
  scene().atEndOfFrame(
      [this] {
        auto& engine = scene().engine();
        auto* store = engine.service<platform::storage::KeyValueStore>();
        // The default link serves both when there is no store and when the key has no value.
        const std::string link = store ? store->getString(keys::StorePageLink, keys::kDefaultStorePageLink)
                                       : std::string(keys::kDefaultStorePageLink);
        auto* sheet = engine.service<platform::os::ShareSheet>();
        if (!sheet) {
          say("Sharing is not available here");
          return;
        }
        // Only a copy or a failure needs a notice; an opened share sheet speaks for itself.
        switch (sheet->shareText(shareText(link))) {
          case platform::os::ShareSheet::Result::Shown:
            break;
          case platform::os::ShareSheet::Result::Copied:
            say("Copied to the clipboard");
            break;
          case platform::os::ShareSheet::Result::Failed:
            say("Could not share the result");
            break;
        }
      },
      &gameObject());
}

// The -1 position stays visible until a sort renumbers column 0.
void Example::AddRow() {
  m_datas.push_back({"-1", "", "0", "0", "0", "0"});
  showRows(m_datas, false);
}

// An index outside the list is clamped: with 6 rows, 9 appends at the end and -3 inserts at the
// front.
void Example::InsertRow(int index) {
  if (index < 0) index = 0;
  if (index > int(m_datas.size())) index = int(m_datas.size());
  m_datas.insert(m_datas.begin() + index, Row{"-1", "", "0", "0", "0", "0"});
  showRows(m_datas, false);
}

void Example::RemoveRow(int index) {
  if (index < 0 || index >= int(m_datas.size())) return;
  m_datas.erase(m_datas.begin() + index);
  showRows(m_datas, false);
}

// The first visible row is noted before RemoveRow refills the table and put back afterwards, to
// hold the scroll position. Resetting the selection to -1 makes a repeated call do nothing until
// another row is selected.
void Example::RemoveSelectRow() {
  if (m_tempSelectIndex < 0 || m_tempSelectIndex >= int(m_datas.size())) return;
  const int first = dataTable ? dataTable->firstVisibleRow() : 0;
  RemoveRow(m_tempSelectIndex);
  m_tempSelectIndex = -1;
  if (dataTable) dataTable->setFirstVisibleRow(first);
}

}  // namespace league
