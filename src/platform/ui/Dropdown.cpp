/*
 * Builds and runs a drop-down list out of child objects of a head element. Changes to the options
 * or the choice end in refresh, which writes the current state into the caption, icon and rows;
 * update calls it again when the head is resized or reordered. Rows are pooled: they are created
 * as options grow and switched off, not destroyed, when options shrink. Opening and closing only
 * toggles the list and the catcher, which are active together.
 */
#include "platform/ui/Dropdown.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Elements.h"
#include "platform/ui/HitTarget.h"

namespace platform::ui {

namespace {
// The caption getters return references, so the fallback has to outlive the call.
const std::string kEmpty;
constexpr int kListAbove = 1000;  // the open list draws over the rest of the screen
}  // namespace

// Creates the whole tree once, with list and catcher inactive. refresh comes last because it does
// nothing until list_ exists.
void Dropdown::attached() {
  core::GameObject& head = gameObject();
  core::Scene& s = scene();
  if (!head.getComponent<RectPlacement>()) head.addComponent<RectPlacement>();
  // An Image already on the head keeps its own colour; faceColor applies only to one made here.
  if (!head.getComponent<Image>()) head.addComponent<Image>().color = faceColor;
  auto& headTarget = head.addComponent<HitTarget>();
  headTarget.onTap = [this](core::Vec2) { isOpen() ? hide() : show(); };
  headTarget.focusable = true;

  core::GameObject& label = s.createObject("Label", &head);
  auto& lr = label.addComponent<RectPlacement>();
  lr.anchor = {0.5f, 0.5f};
  caption_ = &label.addComponent<Text>();
  caption_->align = TextAlign::Left;

  core::GameObject& iconObj = s.createObject("Icon", &head);
  auto& ir = iconObj.addComponent<RectPlacement>();
  ir.anchor = {1.0f, 0.5f};
  ir.pivot = {1.0f, 0.5f};
  icon_ = &iconObj.addComponent<Image>();
  icon_->visible = false;

  catcher_ = &s.createObject("Blocker");  // a root object, so it spans the whole screen
  auto& cr = catcher_->addComponent<RectPlacement>();
  // Anchor and pivot both at the corner make the rectangle start at (0, 0), so update has only to
  // set its size.
  cr.anchor = {0.0f, 0.0f};
  cr.pivot = {0.0f, 0.0f};
  catcher_->addComponent<HitTarget>().onTap = [this](core::Vec2) { hide(); };
  catcher_->setActive(false);

  list_ = &s.createObject("List", &head);
  auto& r = list_->addComponent<RectPlacement>();
  // The list's top edge is pinned to the head's bottom edge, so it hangs below and grows
  // downwards.
  r.anchor = {0.5f, 0.0f};
  r.pivot = {0.5f, 1.0f};
  list_->setActive(false);
  refresh();
}

// The rows stay in items_ for reuse; refresh only deactivates them.
void Dropdown::clearOptions() {
  options_.clear();
  value_ = -1;
  refresh();
}

void Dropdown::addOptions(const std::vector<Option>& options) {
  options_.insert(options_.end(), options.begin(), options.end());
  // The first options to arrive select index 0 without calling onChanged.
  if (value_ < 0 && !options_.empty()) value_ = 0;
  refresh();
}

// Out-of-range indices are clamped: with five options, 9 becomes 4 and -3 becomes 0. Choosing the
// current index again does nothing, not even a refresh. The refresh precedes onChanged, so a
// callback reads the new caption.
void Dropdown::setValue(int index, bool notify) {
  if (options_.empty()) return;
  index = std::clamp(index, 0, int(options_.size()) - 1);
  if (index == value_) return;
  value_ = index;
  refresh();
  if (notify && onChanged) onChanged(value_);
}

const std::string& Dropdown::captionText() const {
  return value_ >= 0 ? options_[size_t(value_)].text : kEmpty;
}
const std::string& Dropdown::captionSprite() const {
  return value_ >= 0 ? options_[size_t(value_)].sprite : kEmpty;
}

bool Dropdown::isOpen() const { return list_ && list_->activeSelf(); }

void Dropdown::show() {
  if (options_.empty() || !list_) return;
  // Picks up public fields changed since the last layout, such as itemHeight or the colours, which
  // update does not watch.
  refresh();
  list_->setActive(true);
  catcher_->setActive(true);
}

void Dropdown::hide() {
  if (!list_) return;
  list_->setActive(false);
  catcher_->setActive(false);
}

// Closing first means onChanged runs with the list shut, so a callback that opens it again is not
// undone.
void Dropdown::choose(int i) {
  hide();
  setValue(i, true);
}

void Dropdown::update() {
  if (!catcher_) return;
  // Keep the list and the catcher over the head's current sort order and the screen's size.
  auto* head = getComponent<RectPlacement>();
  if (!head || !catcher_) return;
  const core::Screen& sc = scene().engine().screen();
  auto* cr = catcher_->getComponent<RectPlacement>();
  cr->size = {float(sc.width), float(sc.height)};
  // One below the list. With the head at 5, the catcher gets 1004, the list 1005, rows 1006 and
  // their text and icons 1007.
  cr->sortOrder = head->sortOrder + kListAbove - 1;
  // Compares with the values stored by the last refresh, so an unchanged head costs no new layout.
  if (head->size != laidSize_ || head->sortOrder != laidOrder_) refresh();
}

void Dropdown::onDestroy() {
  // The catcher is a root object (it spans the screen), so it does not go with the head.
  // While the whole scene is going (it is no longer the engine's scene) everything goes anyway.
  bool sceneEnding = scene().engine().scene() != &scene();
  if (catcher_ && !sceneEnding && !catcher_->destroyed()) scene().destroy(*catcher_);
  // With these null, later calls to show, hide, update or refresh return early and isOpen gives
  // false.
  catcher_ = nullptr;
  list_ = nullptr;
}

// Lays everything out from the head's size and sort order, and can be repeated freely. It
// remembers both values first, for update to compare against.
void Dropdown::refresh() {
  auto* head = getComponent<RectPlacement>();
  if (!head || !list_) return;
  Vec2 size = head->size;
  laidSize_ = size;
  laidOrder_ = head->sortOrder;
  if (caption_) {
    auto* lr = caption_->getComponent<RectPlacement>();
    // The caption is centred, so 16 less width leaves 8 pixels at each side. A 200 by 40 head
    // gives a 184 by 40 caption and a 34 by 34 icon.
    lr->size = {size.x - 16.0f, size.y};
    lr->sortOrder = head->sortOrder + 1;
    caption_->fontSize = fontSize;
    caption_->text = captionText();
  }
  if (icon_) {
    auto* ir = icon_->getComponent<RectPlacement>();
    ir->size = {size.y - 6.0f, size.y - 6.0f};
    ir->offset = {-4.0f, 0.0f};
    ir->sortOrder = head->sortOrder + 1;
    icon_->sprite = captionSprite();
    icon_->visible = !icon_->sprite.empty();
  }
  auto* lr = list_->getComponent<RectPlacement>();
  // Exactly as tall as its rows: five options at 36 make 180.
  lr->size = {size.x, itemHeight * float(options_.size())};
  lr->sortOrder = head->sortOrder + kListAbove;

  while (items_.size() < options_.size()) {
    int i = int(items_.size());
    core::GameObject& row = scene().createObject("Item " + std::to_string(i), list_);
    auto& rr = row.addComponent<RectPlacement>();
    rr.anchor = {0.5f, 1.0f};
    rr.pivot = {0.5f, 1.0f};
    row.addComponent<Image>();
    auto& target = row.addComponent<HitTarget>();
    // The index is captured by value and stays right for good, as row i always shows option i.
    target.onTap = [this, i](core::Vec2) { choose(i); };
    target.focusable = target.modal = true;  // an open list takes the keys alone
    // Text is created before the icon because the loop below fetches them as child 0 and child 1.
    core::GameObject& text = scene().createObject("Text", &row);
    auto& tr = text.addComponent<RectPlacement>();
    tr.anchor = {0.5f, 0.5f};
    text.addComponent<Text>().align = TextAlign::Left;
    core::GameObject& icon = scene().createObject("Icon", &row);
    auto& icr = icon.addComponent<RectPlacement>();
    icr.anchor = {0.0f, 0.5f};
    icr.pivot = {0.0f, 0.5f};
    icon.addComponent<Image>().visible = false;
    items_.push_back(&row);
  }
  for (size_t i = 0; i < items_.size(); ++i) {
    core::GameObject& row = *items_[i];
    bool used = i < options_.size();
    row.setActive(used);
    if (!used) continue;
    auto* rr = row.getComponent<RectPlacement>();
    rr->size = {size.x, itemHeight};
    // Rows hang from the list's top and y grows upwards, so the offset is negative: row 2 at
    // height 36 sits at -72.
    rr->offset = {0.0f, -itemHeight * float(i)};
    rr->sortOrder = lr->sortOrder + 1;
    row.getComponent<Image>()->color = int(i) == value_ ? selectedColor : itemColor;
    core::GameObject& text = row.transform().child(0)->gameObject();
    core::GameObject& icon = row.transform().child(1)->gameObject();
    // An option with an image (a flag) shows it at the left, its text after it.
    const bool hasImage = !options_[i].sprite.empty();
    const float iconH = itemHeight * 0.62f, iconW = iconH * 1.5f;
    auto* ir = icon.getComponent<RectPlacement>();
    ir->size = {iconW, iconH};
    ir->offset = {8.0f, 0.0f};
    ir->sortOrder = lr->sortOrder + 2;
    auto* img = icon.getComponent<Image>();
    img->sprite = options_[i].sprite;
    img->visible = hasImage;
    auto* tr = text.getComponent<RectPlacement>();
    // Narrowing the centred text by the indent and shifting it by half of that moves just its left
    // edge. At item height 36 the icon is 33.48 wide and ends at 41.48, and the text starts at
    // 57.48, 16 pixels further on.
    const float indent = hasImage ? iconW + 16.0f : 0.0f;
    tr->size = {size.x - 16.0f - indent, itemHeight};
    tr->offset = {indent * 0.5f, 0.0f};
    tr->sortOrder = lr->sortOrder + 2;
    auto* t = text.getComponent<Text>();
    t->text = options_[i].text;
    t->fontSize = fontSize;
  }
}

}  // namespace platform::ui
