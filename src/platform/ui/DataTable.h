#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/Elements.h"

namespace platform::core {
class GameObject;
}

namespace platform::ui {

class HitTarget;

// A table view: a header of column titles over rows of text cells, inside the object's
// RectPlacement. It shows as many whole rows as fit under the header and scrolls by whole
// rows when the body is dragged. Children are made once per visible row and reused; texts
// and colours are rewritten only when the data, the layout or the scroll position change.
//
// Rows are given as text cells; sorting is by a column, stable, ascending or descending,
// comparing as numbers or as text per column (or by a column's own rule). A tap on a row
// selects it; a tap on a sortable header sorts by it when header sorting is on.
class DataTable : public core::Behaviour {
 public:
  using Row = std::vector<std::string>;
  enum class Compare { Text, Numeric };
  struct Column {
    Column() = default;
    Column(std::string t, std::string w = {}, bool sort = false)
        : title(std::move(t)), width(std::move(w)), sortable(sort) {}
    std::string title;
    // "42%" of the table's width, "80" pixels, or empty for an equal share of what is left.
    std::string width;
    TextAlign align = TextAlign::Center;
    bool sortable = false;
    Compare compare = Compare::Text;
    bool descendingFirst = false;  // the direction a header tap sorts in
    // Replaces `compare` when set: strict "a before b" for an ascending order.
    std::function<bool(const Row& a, const Row& b)> less;
  };

  float headerHeight = 40.0f;
  float rowHeight = 40.0f;
  float fontSize = 22.0f;
  bool headerSorting = false;
  core::Vec4 headerColor{0.10f, 0.12f, 0.16f, 0.95f};
  core::Vec4 rowColor{0.16f, 0.19f, 0.25f, 0.90f};
  core::Vec4 altRowColor{0.20f, 0.23f, 0.30f, 0.90f};
  core::Vec4 selectedColor{0.35f, 0.40f, 0.50f, 0.95f};
  core::Vec4 textColor{1, 1, 1, 1};

  // Events. onCellInit runs for every cell of a visible row when it is (re)drawn, after the
  // table has set the text and its default colour: the place to colour cells by the row's data.
  std::function<void(int row, int column, Text& cell)> onCellInit;
  std::function<std::optional<core::Vec4>(int row)> rowBackground;  // null/none: the default stripes
  std::function<void(int row)> onRowSelected;
  std::function<void(int column, bool descending)> onSorted;

  void setColumns(std::vector<Column> columns);
  const std::vector<Column>& columns() const { return columns_; }
  // Replaces the rows; the selection is cleared and the scroll position kept where it fits.
  void setRows(std::vector<Row> rows);
  const std::vector<Row>& rows() const { return rows_; }
  int rowCount() const { return int(rows_.size()); }
  void addRow(Row row);
  void insertRow(int index, Row row);  // index clamped into 0..rowCount()
  bool removeRow(int index);           // false when out of range
  void setCell(int row, int column, std::string text);
  // Redraws the visible rows (after outside state that onCellInit reads has changed).
  void refresh() { dirty_ = true; }

  // False (nothing changes) for a column out of range or a table without rows.
  bool sortBy(int column, bool descending);
  int sortColumn() const { return sortColumn_; }
  bool sortDescending() const { return sortDescending_; }

  int selectedIndex() const { return selected_; }
  // Selects a row (-1 clears); reports onRowSelected when notify is set and the row is valid.
  void select(int row, bool notify = false);

  int firstVisibleRow() const { return first_; }
  void setFirstVisibleRow(int row);
  int visibleRowCount() const;
  // The data row shown at a screen point, or -1.
  int rowAt(core::Vec2 screenPoint) const;

  // Drawn children, for inspection: the text of a cell in the i-th visible line, or null.
  Text* cellText(int visibleLine, int column) const;
  Image* lineBackground(int visibleLine) const;
  Text* headerText(int column) const;

  void attached() override;
  void update() override;

 private:
  struct Line {
    core::GameObject* object = nullptr;
    Image* background = nullptr;
    std::vector<Text*> cells;
  };
  void layout();
  void layoutColumns(float width, std::vector<float>& x, std::vector<float>& w) const;
  void clampScroll();

  std::vector<Column> columns_;
  std::vector<Row> rows_;
  int sortColumn_ = -1;
  bool sortDescending_ = false;
  int selected_ = -1;
  int first_ = 0;
  bool dirty_ = true;
  core::Vec2 laidSize_{-1.0f};
  float laidRow_ = -1, laidHeader_ = -1;
  int laidOrder_ = 0;

  core::GameObject* header_ = nullptr;
  core::GameObject* body_ = nullptr;
  std::vector<core::GameObject*> headerCells_;
  std::vector<Line> lines_;
  float dragCarry_ = 0.0f, dragTravel_ = 0.0f;
};

}  // namespace platform::ui
