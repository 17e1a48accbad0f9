#pragma once
// The standings panel of the offline pre-match screen: the campaign table in a data table,
// its creation on the first visit, the clear once the campaign is over, the credit of a win
// and the share of a victory text.
#include <functional>
#include <string>
#include <vector>

#include "game/league/team.h"
#include "platform/core/Component.h"
#include "platform/ui/DataTable.h"

namespace platform::ui {
class Text;
}

namespace league {

class Example : public platform::core::Behaviour {
 public:
  using Row = platform::ui::DataTable::Row;

  // Reloads the schedule of the same screen (its matchDataManager's loadData) after a clear.
  std::function<void()> MDM;
  platform::ui::DataTable* dataTable = nullptr;
  platform::ui::Text* text = nullptr;  // optional: the last selected row
  std::vector<std::string> nations{"Viet Nam", "Japan", "Saudi Arabia", "Oman", "China", "Australia"};
  std::vector<Row> m_datas;
  std::vector<platform::ui::DataTable::Column> m_columnDefs;
  std::int32_t m_tempSelectIndex = -1;
  bool testDynamic = false;

  // Called with what the panel should tell the person ("Copied to the clipboard", a read
  // error); the panel shows it as a banner.
  std::function<void(const std::string&)> notify;

  void start() override;
  void update() override;

  void resetTable();
  void clearData();
  void writeData();
  void OnShareButtonClick();

  void AddRow();
  void InsertRow(int index);
  void RemoveRow(int index);
  void RemoveSelectRow();

  // The six columns: "No", "Nation", "Matchs", "F", "A", "Pts".
  static std::vector<platform::ui::DataTable::Column> columnDefs();
  // (position + 1, name, matchs, FG, AG, score) for each record, in list order.
  static std::vector<Row> rowsOf(const std::vector<team>& list);
  // The text colour of a row by its rank: light blue for 1 and 2, yellow for 3, else white.
  static platform::core::Vec4 rankColor(int rank);
  // "Viet Nam Chiến thắng!!!. " followed by the store-page link.
  static std::string shareText(const std::string& storeLink);
  // The six campaign nations of `nations`, in that order, with their ratings and no results.
  static std::vector<team> freshStandings(const std::vector<std::string>& nations);

 private:
  void showRows(std::vector<Row> rows, bool sort);
  void sortTable();
  void say(const std::string& line, const std::string& detail = {});
};

}  // namespace league
