/*
 * Keeps table data apart from the objects that draw it. attached builds a header and a body; the
 * data and selection methods change the rows, selection or scroll position and set dirty_, and the
 * next update runs layout, which fills a pool of line objects from the rows starting at first_.
 * Drags, row taps and header taps come in through hit targets and end in the same public methods.
 * Row numbers in the interface and callbacks are data rows, while cellText and lineBackground
 * count visible lines from the top.
 */
#include "platform/ui/DataTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/HitTarget.h"

namespace platform::ui {

namespace {

// "42%" -> 0.42 of the width; "80" -> 80 pixels; anything else -> no fixed width.
std::optional<float> parseWidth(const std::string& w, float total) {
  if (w.empty()) return std::nullopt;
  bool percent = w.back() == '%';
  std::string num = percent ? w.substr(0, w.size() - 1) : w;
  char* end = nullptr;
  float v = std::strtof(num.c_str(), &end);
  // The whole text must be a finite number of zero or more, so "80px", "-5" and a lone "%" all
  // give no fixed width.
  if (end == num.c_str() || *end != '\0' || !std::isfinite(v) || v < 0) return std::nullopt;
  return percent ? total * v / 100.0f : v;
}

double number(const std::string& s) {
  char* end = nullptr;
  // Reads a leading number and ignores what follows, so "12 pts" sorts as 12.
  double v = std::strtod(s.c_str(), &end);
  return end == s.c_str() ? 0.0 : v;  // text that is no number sorts as zero
}

}  // namespace

// Must run before update, since layout uses header_ and body_ without a null check. The header
// hangs from the top edge and the body stands on the bottom edge, so they meet once layout has
// sized them.
void DataTable::attached() {
  if (!getComponent<RectPlacement>()) gameObject().addComponent<RectPlacement>();
  core::Scene& s = scene();
  header_ = &s.createObject("Header", &gameObject());
  auto& hr = header_->addComponent<RectPlacement>();
  hr.anchor = {0.5f, 1.0f};
  hr.pivot = {0.5f, 1.0f};
  header_->addComponent<Image>();
  body_ = &s.createObject("Body", &gameObject());
  auto& br = body_->addComponent<RectPlacement>();
  br.anchor = {0.5f, 0.0f};
  br.pivot = {0.5f, 0.0f};
  auto& hit = body_->addComponent<HitTarget>();
  hit.onPress = [this](core::Vec2) {
    dragCarry_ = 0.0f;
    dragTravel_ = 0.0f;
  };
  hit.onDrag = [this](core::Vec2, core::Vec2 d) {
    // Adds up the path length, not the distance from the start, so a drag that returns to its
    // starting point still doesn't count as a tap.
    dragTravel_ += std::abs(d.y) + std::abs(d.x);
    dragCarry_ += d.y;  // a finger moving up brings later rows into view
    // Truncation moves by whole rows and the rest is carried on: 100 pixels at row height 40
    // scroll 2 rows and leave 20 for the next move.
    int step = int(dragCarry_ / rowHeight);
    if (step != 0) {
      dragCarry_ -= float(step) * rowHeight;
      setFirstVisibleRow(first_ + step);
    }
  };
  hit.onTap = [this](core::Vec2 p) {
    if (dragTravel_ > rowHeight * 0.25f) return;  // that was a scroll
    int r = rowAt(p);
    if (r >= 0) select(r, true);
  };
}

// Cell objects belong to a column layout, so they are destroyed and their pointers dropped
// together; layout makes new ones. The line objects and the rows stay. The sort column is reset
// because its index may now mean another column.
void DataTable::setColumns(std::vector<Column> columns) {
  columns_ = std::move(columns);
  sortColumn_ = -1;
  for (auto& l : lines_) {
    for (Text* t : l.cells) scene().destroy(t->gameObject());
    l.cells.clear();
  }
  for (auto* h : headerCells_) scene().destroy(*h);
  headerCells_.clear();
  laidSize_ = {-1, -1};
  dirty_ = true;
}

void DataTable::setRows(std::vector<Row> rows) {
  rows_ = std::move(rows);
  selected_ = -1;
  // A shorter set of rows may end above the old scroll position.
  clampScroll();
  dirty_ = true;
}

void DataTable::addRow(Row row) { insertRow(rowCount(), std::move(row)); }

void DataTable::insertRow(int index, Row row) {
  index = std::clamp(index, 0, rowCount());
  rows_.insert(rows_.begin() + index, std::move(row));
  // Keeps the selection on the same row: with row 2 selected, an insert at 2 moves it to 3.
  if (selected_ >= index) ++selected_;
  dirty_ = true;
}

bool DataTable::removeRow(int index) {
  if (index < 0 || index >= rowCount()) return false;
  rows_.erase(rows_.begin() + index);
  if (selected_ == index)
    selected_ = -1;
  else if (selected_ > index)
    --selected_;
  clampScroll();
  dirty_ = true;
  return true;
}

void DataTable::setCell(int row, int column, std::string text) {
  if (row < 0 || row >= rowCount() || column < 0) return;
  Row& r = rows_[size_t(row)];
  // Rows may be shorter than the column list, so the row grows with empty cells up to this one.
  if (size_t(column) >= r.size()) r.resize(size_t(column) + 1);
  r[size_t(column)] = std::move(text);
  dirty_ = true;
}

bool DataTable::sortBy(int column, bool descending) {
  if (column < 0 || column >= int(columns_.size()) || rows_.empty()) return false;
  const Column& col = columns_[size_t(column)];
  auto cell = [column](const Row& r) -> const std::string& {
    // Static because the lambda returns a reference, which must outlive the call.
    static const std::string kNone;
    return size_t(column) < r.size() ? r[size_t(column)] : kNone;
  };
  auto less = [&](const Row& a, const Row& b) {
    if (col.less) return col.less(a, b);
    if (col.compare == Compare::Numeric) return number(cell(a)) < number(cell(b));
    return cell(a) < cell(b);
  };
  // Sorts row indices and not the rows, so the selected row can be found again by its old index.
  // Scores 3, 5, 3 sorted descending give the order 1, 0, 2.
  std::vector<int> order(rows_.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const Row& ra = rows_[size_t(a)];
    const Row& rb = rows_[size_t(b)];
    // Swapping the arguments, unlike reversing the result, keeps equal rows in their former order
    // in both directions.
    return descending ? less(rb, ra) : less(ra, rb);
  });
  std::vector<Row> sorted;
  sorted.reserve(rows_.size());
  int newSelected = -1;
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i] == selected_) newSelected = int(i);  // the selection follows its row
    // Each index occurs once in order, so no row is moved from twice.
    sorted.push_back(std::move(rows_[size_t(order[i])]));
  }
  rows_ = std::move(sorted);
  selected_ = newSelected;
  sortColumn_ = column;
  sortDescending_ = descending;
  dirty_ = true;
  // Called last, so the handler sees the new order, selection and sort state.
  if (onSorted) onSorted(column, descending);
  return true;
}

void DataTable::select(int row, bool notify) {
  if (row < -1 || row >= rowCount()) return;
  if (row != selected_) dirty_ = true;
  selected_ = row;
  // Selecting the current row again is still reported; clearing with -1 is not.
  if (notify && row >= 0 && onRowSelected) onRowSelected(row);
}

int DataTable::visibleRowCount() const {
  auto* r = getComponent<RectPlacement>();
  if (!r || rowHeight <= 0) return 0;
  // The small addition keeps rounding from losing a row that fits exactly. Height 450 with header
  // and rows of 40 gives 10 rows, the last 10 pixels staying empty.
  return std::max(0, int(std::floor((r->size.y - headerHeight) / rowHeight + 1e-4f)));
}

void DataTable::clampScroll() {
  // The last page stays full: 25 rows with 10 visible allow a first row of 15 at most, and a table
  // that fits stays at 0.
  int maxFirst = std::max(0, rowCount() - visibleRowCount());
  first_ = std::clamp(first_, 0, maxFirst);
}

void DataTable::setFirstVisibleRow(int row) {
  int before = first_;
  first_ = row;
  clampScroll();
  // A drag against either end changes nothing and so costs no redraw.
  if (first_ != before) dirty_ = true;
}

int DataTable::rowAt(core::Vec2 p) const {
  auto* r = getComponent<RectPlacement>();
  if (!r) return -1;
  RectPlacement::Rect rect = r->screenRect(scene().engine().screen());
  float top = rect.y + rect.h - headerHeight;
  if (!rect.contains(p) || p.y > top) return -1;
  int line = int((top - p.y) / rowHeight);
  // Rejects the strip below the last whole row.
  if (line >= visibleRowCount()) return -1;
  int row = first_ + line;
  return row < rowCount() ? row : -1;
}

Text* DataTable::cellText(int line, int column) const {
  // Hidden lines stay in the pool with old text, so they count as absent.
  if (line < 0 || size_t(line) >= lines_.size() || !lines_[size_t(line)].object->activeSelf()) return nullptr;
  const auto& cells = lines_[size_t(line)].cells;
  return column >= 0 && size_t(column) < cells.size() ? cells[size_t(column)] : nullptr;
}

Image* DataTable::lineBackground(int line) const {
  if (line < 0 || size_t(line) >= lines_.size() || !lines_[size_t(line)].object->activeSelf()) return nullptr;
  return lines_[size_t(line)].background;
}

Text* DataTable::headerText(int column) const {
  if (column < 0 || size_t(column) >= headerCells_.size()) return nullptr;
  return headerCells_[size_t(column)]->getComponent<Text>();
}

// Fixed and percentage widths are settled first, then the rest is shared equally. Width 400 with
// "25%", "60" and two empty widths gives 100, 60, 120 and 120, starting at 0, 100, 160 and 280.
void DataTable::layoutColumns(float width, std::vector<float>& x, std::vector<float>& w) const {
  x.assign(columns_.size(), 0.0f);
  w.assign(columns_.size(), 0.0f);
  float fixed = 0.0f;
  int free = 0;
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (auto v = parseWidth(columns_[i].width, width)) {
      w[i] = *v;
      fixed += *v;
    } else {
      // Marks a sharing column; parseWidth gives no negative width, so the mark can't clash.
      w[i] = -1.0f;
      ++free;
    }
  }
  float share = free ? std::max(0.0f, width - fixed) / float(free) : 0.0f;
  float at = 0.0f;
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (w[i] < 0) w[i] = share;
    x[i] = at;
    at += w[i];
  }
}

void DataTable::update() {
  auto* r = getComponent<RectPlacement>();
  if (!r) return;
  // Size, order and the public height fields can be changed without a setter, so they are compared
  // with the values last laid out.
  if (r->size != laidSize_ || rowHeight != laidRow_ || headerHeight != laidHeader_ ||
      r->sortOrder != laidOrder_) {
    clampScroll();
    dirty_ = true;
  }
  if (dirty_) layout();
}

void DataTable::layout() {
  // Cleared first, so a refresh asked for by a callback during this layout is kept for the next
  // update.
  dirty_ = false;
  auto* r = getComponent<RectPlacement>();
  laidSize_ = r->size;
  laidRow_ = rowHeight;
  laidHeader_ = headerHeight;
  laidOrder_ = r->sortOrder;
  float width = r->size.x;
  int base = r->sortOrder;
  std::vector<float> xs, ws;
  layoutColumns(width, xs, ws);
  core::Scene& s = scene();
  auto placeCell = [&](core::GameObject& o, size_t c, float h, int order) {
    auto* cr = o.getComponent<RectPlacement>();
    cr->anchor = {0.0f, 0.5f};
    cr->pivot = {0.0f, 0.5f};
    // Leaves 4 pixels free on both sides, which is why the width shrinks by 8.
    cr->offset = {xs[c] + 4.0f, 0.0f};
    cr->size = {std::max(0.0f, ws[c] - 8.0f), h};
    cr->sortOrder = order;
  };
  auto makeText = [&](core::GameObject& parent, const std::string& name) -> core::GameObject& {
    core::GameObject& o = s.createObject(name, &parent);
    o.addComponent<RectPlacement>();
    o.addComponent<Text>();
    return o;
  };

  // Header.
  auto* hr = header_->getComponent<RectPlacement>();
  hr->size = {width, headerHeight};
  // Sort orders rise with nesting: header and body at base + 1, header cells and lines at base +
  // 2, row cells at base + 3.
  hr->sortOrder = base + 1;
  header_->getComponent<Image>()->color = headerColor;
  while (headerCells_.size() < columns_.size()) {
    int c = int(headerCells_.size());
    core::GameObject& o = makeText(*header_, columns_[size_t(c)].title);
    // Captures the index and looks the column up at tap time, because a reference would dangle
    // once columns_ is replaced.
    o.addComponent<HitTarget>().onTap = [this, c](core::Vec2) {
      const Column& col = columns_[size_t(c)];
      if (headerSorting && col.sortable) sortBy(c, col.descendingFirst);
    };
    headerCells_.push_back(&o);
  }
  for (size_t c = 0; c < columns_.size(); ++c) {
    placeCell(*headerCells_[c], c, headerHeight, base + 2);
    auto* t = headerCells_[c]->getComponent<Text>();
    t->text = columns_[c].title;
    t->align = columns_[c].align;
    t->fontSize = fontSize;
    t->color = textColor;
  }

  // Body and its lines.
  int visible = visibleRowCount();
  auto* br = body_->getComponent<RectPlacement>();
  br->size = {width, std::max(0.0f, r->size.y - headerHeight)};
  br->sortOrder = base + 1;
  // The pool grows and does not shrink; lines beyond the visible count are switched off below.
  while (int(lines_.size()) < visible) {
    Line l;
    l.object = &s.createObject("Row " + std::to_string(lines_.size()), body_);
    auto& lr = l.object->addComponent<RectPlacement>();
    lr.anchor = {0.5f, 1.0f};
    lr.pivot = {0.5f, 1.0f};
    l.background = &l.object->addComponent<Image>();
    lines_.push_back(std::move(l));
  }
  for (size_t i = 0; i < lines_.size(); ++i) {
    Line& l = lines_[i];
    int row = first_ + int(i);
    bool shown = int(i) < visible && row < rowCount();
    if (l.object->activeSelf() != shown) l.object->setActive(shown);
    if (!shown) continue;
    while (l.cells.size() < columns_.size())
      l.cells.push_back(makeText(*l.object, "Cell " + std::to_string(l.cells.size())).getComponent<Text>());
    auto* lr = l.object->getComponent<RectPlacement>();
    lr->size = {width, rowHeight};
    lr->offset = {0.0f, -rowHeight * float(i)};
    lr->sortOrder = base + 2;
    std::optional<core::Vec4> bg = rowBackground ? rowBackground(row) : std::nullopt;
    // The selection wins over rowBackground, which wins over the stripes. Stripes follow the data
    // row, so they move with the text when scrolling.
    l.background->color = row == selected_ ? selectedColor : bg ? *bg : (row % 2 ? altRowColor : rowColor);
    const Row& data = rows_[size_t(row)];
    for (size_t c = 0; c < columns_.size(); ++c) {
      Text& t = *l.cells[c];
      placeCell(t.gameObject(), c, rowHeight, base + 3);
      static const std::string kNone;
      // A missing cell is drawn empty, so a reused line doesn't keep the text of the row it showed
      // before.
      const std::string& v = c < data.size() ? data[c] : kNone;
      if (t.text != v) t.text = v;
      t.align = columns_[c].align;
      t.fontSize = fontSize;
      t.color = textColor;
      // Runs after the colour is reset, so a colour set here for one row doesn't carry over to the
      // next row drawn in this line.
      if (onCellInit) onCellInit(row, int(c), t);
    }
  }
}

}  // namespace platform::ui
