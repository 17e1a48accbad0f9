/*
 * Runs a board on which cards are dragged between panels. A card's touch callbacks go to its
 * manager: press lifts the card, drag moves it, and release finds the panel under its centre and
 * calls resolve, which places, swaps, evicts or returns cards. The arrangement is held twice, by
 * id in IdManager and PanelIdManager and by pointer in each card's panel_, so place and leavePanel
 * update both together. start has to come first, since it links cards to the manager, records
 * their home offset and size, and gives IdManager its length.
 */
#include "platform/ui/DragBoard.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Elements.h"
#include "platform/ui/HitTarget.h"

namespace platform::ui {

using core::Vec2;

namespace {
// The pivot needs no care here, as screenRect has already turned it into a bottom-left corner.
Vec2 centre(const RectPlacement& r, const core::Screen& s) {
  RectPlacement::Rect q = r.screenRect(s);
  return {q.x + q.w * 0.5f, q.y + q.h * 0.5f};
}
// An object without a parent counts as 0. start takes the result as the first draw order, so later
// siblings begin on top.
int siblingIndex(const core::GameObject& o) {
  const core::Transform* p = o.transform().parent();
  if (!p) return 0;
  const auto& ch = p->children();
  return int(std::find(ch.begin(), ch.end(), &o.transform()) - ch.begin());
}
// Added to a held card's sort order: with a base of 1, the fourth card goes from 7 to 507 and its
// label to 508.
constexpr int kDragAbove = 500;
}  // namespace

// --- card ---------------------------------------------------------------------------------

void ObjectSettings::attached() {
  core::GameObject& o = gameObject();
  if (!o.getComponent<RectPlacement>()) o.addComponent<RectPlacement>();
  core::GameObject& label = scene().createObject("Name", &o);
  auto& lr = label.addComponent<RectPlacement>();
  lr.anchor = {0.5f, 0.0f};
  lr.pivot = {0.5f, 0.0f};
  name = &label.addComponent<Text>();
  name->fontSize = 16.0f;
  auto& hit = o.addComponent<HitTarget>();
  // manager_ is null until a board's gather links the card; until then touches do nothing.
  hit.onPress = [this](Vec2 p) {
    if (manager_) manager_->press(*this, p);
  };
  hit.onDrag = [this](Vec2 p, Vec2 d) {
    if (manager_) manager_->drag(*this, p, d);
  };
  hit.onRelease = [this](Vec2 p) {
    if (manager_) manager_->release(*this, p);
  };
}

Vec2 ObjectSettings::position() const {
  return centre(*getComponent<RectPlacement>(), scene().engine().screen());
}

// Adds the offset change since the start to the current centre: with a first offset of (10, 0) and
// a current one of (60, 20), a card centred at (300, 200) gives (250, 180).
Vec2 ObjectSettings::firstPosition() const {
  return position() + (firstOffset_ - getComponent<RectPlacement>()->offset);
}

// Offset and screen centre move one for one, so the missing distance is added to the offset: going
// from (200, 100) to (250, 80) adds (50, -20), whatever the anchor, pivot or parent.
void ObjectSettings::setPosition(Vec2 c) {
  auto* r = getComponent<RectPlacement>();
  r->offset += c - position();
}

// --- manager --------------------------------------------------------------------------------

void DragDropManager::gather() {
  // A list filled in beforehand is kept; each of the two is gathered only if empty.
  if (AllPanels.empty()) AllPanels = gameObject().getComponentsInChildren<PanelSettings>(true);
  if (AllObjects.empty()) AllObjects = gameObject().getComponentsInChildren<ObjectSettings>(true);
  for (ObjectSettings* c : AllObjects) c->manager_ = this;
}

void DragDropManager::start() {
  current_ = this;
  gather();
  // Homes must be recorded before startUp, which moves and resizes cards. The label takes 30% of
  // the card's height but at least 18: a height of 40 gives 18, 100 gives 30.
  for (ObjectSettings* c : AllObjects) {
    c->drawOrder_ = siblingIndex(c->gameObject());
    c->firstOffset_ = c->getComponent<RectPlacement>()->offset;
    c->firstSize_ = c->getComponent<RectPlacement>()->size;
    // The label sits along the card's lower edge.
    if (c->name)
      c->name->getComponent<RectPlacement>()->size = {c->firstSize_.x,
                                                      std::max(18.0f, c->firstSize_.y * 0.3f)};
  }
  startUp(true);
  started_ = true;
}

void DragDropManager::onDestroy() {
  // A board started later may have taken over current_, and its entry must survive this one's end.
  if (current_ == this) current_ = nullptr;
}

// One above the highest order of the manager and its panels, so the lowest card still draws over
// them.
int DragDropManager::baseOrder() const {
  auto* r = getComponent<RectPlacement>();
  int base = r ? r->sortOrder : 0;
  for (const PanelSettings* p : AllPanels)
    if (auto* pr = p->getComponent<RectPlacement>()) base = std::max(base, pr->sortOrder);
  return base + 1;
}

// Gives each card two consecutive orders, its own and its label's, so a label stays under the next
// card: base 10 gives cards 10, 12, 14 and labels 11, 13, 15. Must run again whenever a drawOrder_
// or dragging_ changes.
void DragDropManager::renumber() {
  std::stable_sort(
      ObjectsOrder.begin(), ObjectsOrder.end(),
      [](const ObjectSettings* a, const ObjectSettings* b) { return a->drawOrder_ < b->drawOrder_; });
  int base = baseOrder();
  for (size_t i = 0; i < ObjectsOrder.size(); ++i) {
    ObjectSettings& c = *ObjectsOrder[i];
    int order = base + 2 * int(i) + (c.dragging_ ? kDragAbove : 0);
    c.getComponent<RectPlacement>()->sortOrder = order;
    if (c.name) c.name->getComponent<RectPlacement>()->sortOrder = order + 1;
  }
}

void DragDropManager::bringToFront(ObjectSettings& card) {
  long top = 0;
  for (const ObjectSettings* c : AllObjects) top = std::max(top, c->drawOrder_);
  card.drawOrder_ = top + 1;
  renumber();
}

// Pairs panel i with the i-th card in draw order; with three panels and five cards, the last two
// cards are not placed. Saved positions are applied afterwards, in a second pass.
void DragDropManager::startUp(bool useSaved) {
  IdManager.assign(AllPanels.size(), std::string());
  for (PanelSettings* p : AllPanels) p->PanelIdManager.clear();
  ObjectsOrder = AllObjects;
  renumber();
  for (size_t i = 0; i < AllPanels.size() && i < ObjectsOrder.size(); ++i) {
    ObjectSettings& c = *ObjectsOrder[i];
    // place stores the card's position, so placing this card now would overwrite the saved one
    // before it is read below.
    if (useSaved && SaveStates && saved(c)) continue;
    place(c, *AllPanels[i], centreOf(*AllPanels[i]));
  }
  if (!(SaveStates && useSaved)) return;
  for (ObjectSettings* c : AllObjects) {
    if (c->Id.empty()) {
      if (log) log("Set the Id of <" + c->gameObject().name() + "> Object to use save system with it!");
      continue;
    }
    std::optional<Vec2> at = saved(*c);
    if (!at) continue;
    c->setPosition(*at);
    // Only a position was saved, not a panel, so the panel is found again from the point.
    for (size_t p = 0; p < AllPanels.size(); ++p) {
      PanelSettings& panel = *AllPanels[p];
      auto* pr = panel.getComponent<RectPlacement>();
      if (!pr || !pr->screenRect(scene().engine().screen()).contains(*at)) continue;
      IdManager[p] = c->Id;
      if (panel.ObjectReplacement == PanelSettings::ReplacementMode::MultiObjectMode)
        panel.PanelIdManager.push_back(c->Id);
      // Overlapping panels can both contain the point; panel_ keeps the first in AllPanels order.
      if (!c->dropped_) {
        c->dropped_ = true;
        c->panel_ = &panel;
      }
    }
  }
}

// Acts on the most recently started board, passing the call on if that is another one. Card flags
// are cleared directly, without leavePanel, because startUp empties the id lists anyway. Raising
// the cards in turn makes the draw order match AllObjects, so panel i then receives card i.
void DragDropManager::Reset() {
  DragDropManager* m = DDM();
  if (m && m != this) return m->Reset();
  for (ObjectSettings* c : AllObjects) {
    c->dropped_ = false;
    c->panel_ = nullptr;
    c->dragging_ = false;
    bringToFront(*c);
    sendHome(*c);
  }
  // A reset is a fresh board: the default placement fills every panel again (and, with
  // saving on, stores where each card went) rather than honouring the positions just saved.
  startUp(false);
}

Vec2 DragDropManager::centreOf(const PanelSettings& p) const {
  auto* r = p.getComponent<RectPlacement>();
  return r ? centre(*r, scene().engine().screen()) : Vec2(0.0f);
}

int DragDropManager::panelIndex(const PanelSettings* p) const {
  auto it = std::find(AllPanels.begin(), AllPanels.end(), p);
  return it == AllPanels.end() ? -1 : int(it - AllPanels.begin());
}

// Where panels overlap, the first in AllPanels order wins; inactive panels take no drops.
PanelSettings* DragDropManager::panelAt(Vec2 p) const {
  for (PanelSettings* panel : AllPanels) {
    if (!panel->gameObject().activeInHierarchy()) continue;
    auto* r = panel->getComponent<RectPlacement>();
    if (r && r->screenRect(scene().engine().screen()).contains(p)) return panel;
  }
  return nullptr;
}

// A card off the panels is never locked. On a panel, the panel's mode decides and defers to the
// card's flag only for UseObjectSettings.
bool DragDropManager::locked(const ObjectSettings& card) const {
  if (!card.dropped_ || !card.panel_) return false;
  switch (card.panel_->LockObject) {
    case PanelSettings::LockMode::LockObject:
      return true;
    case PanelSettings::LockMode::DoNotLockObject:
      return false;
    case PanelSettings::LockMode::UseObjectSettings:
      return card.LockObject;
  }
  return false;
}

// Stores the centre in screen pixels: id "c1" at (300, 200) writes 300 under "c1X" and 200 under
// "c1Y". Cards without an id are skipped, as their keys would collide.
void DragDropManager::save(const ObjectSettings& card) {
  if (!SaveStates || !saveFloat || card.Id.empty()) return;
  Vec2 p = card.position();
  saveFloat(card.Id + "X", p.x);
  saveFloat(card.Id + "Y", p.y);
}

// X decides whether a position exists; an X without a Y is paired with the card's current y.
std::optional<Vec2> DragDropManager::saved(const ObjectSettings& card) const {
  if (!loadFloat || card.Id.empty()) return std::nullopt;
  std::optional<float> x = loadFloat(card.Id + "X");
  if (!x) return std::nullopt;
  std::optional<float> y = loadFloat(card.Id + "Y");
  return Vec2(*x, y.value_or(card.position().y));
}

// Records the card on the panel but does not take it off an earlier one: a caller moving it
// between panels must call leavePanel first.
void DragDropManager::place(ObjectSettings& card, PanelSettings& panel, Vec2 dropPoint) {
  int pi = panelIndex(&panel);
  if (pi < 0) return;
  bool keepDrop = panel.ObjectPosition == PanelSettings::ObjectPositionMode::DroppedPosition ||
                  (panel.ObjectPosition == PanelSettings::ObjectPositionMode::UseObjectSettings &&
                   card.ObjectPositionDropped);
  // Resizing comes before moving: with an off-centre pivot a new size shifts the centre that
  // setPosition measures from.
  card.getComponent<RectPlacement>()->size =
      card.ScaleOnDrop ? card.firstSize_ * card.DropScale : card.firstSize_;
  card.setPosition(keepDrop ? dropPoint : centreOf(panel));
  card.dropped_ = true;
  card.panel_ = &panel;
  IdManager[size_t(pi)] = card.Id;
  // A card dropped again on the panel it already occupies must not be listed twice.
  if (panel.ObjectReplacement == PanelSettings::ReplacementMode::MultiObjectMode &&
      std::find(panel.PanelIdManager.begin(), panel.PanelIdManager.end(), card.Id) ==
          panel.PanelIdManager.end())
    panel.PanelIdManager.push_back(card.Id);
  save(card);
}

// Leaves dropped_ and panel_ alone; callers clear them beforehand.
void DragDropManager::sendHome(ObjectSettings& card) {
  card.getComponent<RectPlacement>()->size = card.firstSize_;
  card.getComponent<RectPlacement>()->offset = card.firstOffset_;
  save(card);
}

void DragDropManager::leavePanel(ObjectSettings& card, PanelSettings& from) {
  int fi = panelIndex(&from);
  if (fi >= 0) {
    if (from.ObjectReplacement == PanelSettings::ReplacementMode::MultiObjectMode) {
      // The panel's IdManager entry falls back to the latest card remaining: from a, b, c,
      // removing c leaves b, while removing a leaves c.
      std::erase(from.PanelIdManager, card.Id);
      IdManager[size_t(fi)] = from.PanelIdManager.empty() ? std::string() : from.PanelIdManager.back();
    } else if (IdManager[size_t(fi)] == card.Id) {
      IdManager[size_t(fi)].clear();
    }
  }
  card.dropped_ = false;
  card.panel_ = nullptr;
}

bool DragDropManager::dropOn(ObjectSettings& card, PanelSettings* panel) {
  return resolve(card, panel, card.position());
}

// Decides a drop and reports it through onDrop, returning true only if the panel took the card.
// `back` is where a refused card returns to, and where a swapped card is dropped.
bool DragDropManager::resolve(ObjectSettings& card, PanelSettings* panel, Vec2 back) {
  Vec2 dropPoint = card.position();
  auto goBack = [&] {
    // Dragging may have rescaled the card, so its size is set again according to whether it still
    // belongs to a panel.
    card.getComponent<RectPlacement>()->size =
        card.dropped_ && card.ScaleOnDrop ? card.firstSize_ * card.DropScale : card.firstSize_;
    card.setPosition(back);
    if (onDrop) onDrop(card, nullptr);
    return false;
  };
  if (!panel) {
    if (card.StayWhereDropped) {
      if (onDrop) onDrop(card, nullptr);
      return false;
    }
    return goBack();
  }
  if (panelIndex(panel) < 0 || (canDrop && !canDrop(card, *panel))) return goBack();
  PanelSettings* from = card.dropped_ ? card.panel_ : nullptr;
  // A multi-card panel has no occupant to displace, so `other` stays null and the card simply
  // joins.
  bool multi = panel->ObjectReplacement == PanelSettings::ReplacementMode::MultiObjectMode;
  ObjectSettings* other = nullptr;
  if (!multi)
    for (ObjectSettings* c : AllObjects)
      if (c != &card && c->dropped_ && c->panel_ == panel) other = c;
  if (!other) {
    if (from && from != panel) leavePanel(card, *from);
    place(card, *panel, dropPoint);
  } else if (panel->ObjectReplacement == PanelSettings::ReplacementMode::NotAllowed) {
    return goBack();
  } else if (from && from != panel && card.SwitchObjects) {
    // Must precede both place calls: it resets the card's panel state and frees the old panel's
    // entry, which the other card then fills.
    leavePanel(card, *from);
    place(*other, *from, back);  // the other card takes the dragged card's previous place
    place(card, *panel, dropPoint);
  } else {
    // The evicted card needs no leavePanel, since place overwrites the panel's single IdManager
    // entry.
    other->dropped_ = false;
    other->panel_ = nullptr;
    sendHome(*other);
    if (from && from != panel) leavePanel(card, *from);
    place(card, *panel, dropPoint);
  }
  if (onDrop) onDrop(card, panel);
  return true;
}

void DragDropManager::press(ObjectSettings& card, Vec2 at) {
  if (!card.UserControl || locked(card) || card.dragging_) return;
  // Set before bringToFront, whose renumber then adds kDragAbove. The return point is likewise
  // taken before the card is scaled or jumps to the pointer.
  card.dragging_ = true;
  card.pickedAt_ = card.position();
  card.pickedFrom_ = card.dropped_ ? card.panel_ : nullptr;
  bringToFront(card);
  if (card.ScaleOnDrag) card.getComponent<RectPlacement>()->size = card.firstSize_ * card.DragScale;
  if (DraggingModes == DraggingMode::ChangeToMousePos) card.setPosition(at);
}

// Adding the delta keeps the grip: a card at (100, 100) held at (110, 105) and moved by (5, 0)
// goes to (105, 100).
void DragDropManager::drag(ObjectSettings& card, Vec2 at, Vec2 delta) {
  if (!card.dragging_) return;
  card.setPosition(DraggingModes == DraggingMode::ChangeToMousePos ? at : card.position() + delta);
}

void DragDropManager::release(ObjectSettings& card, Vec2) {
  if (!card.dragging_) return;
  card.dragging_ = false;
  // With dragging_ already false, this brings the card back down to its normal order.
  renumber();
  resolve(card, panelAt(card.position()), card.pickedAt_);
}

// --- lookups --------------------------------------------------------------------------------

std::string DragDropManager::cardOnPanel(const std::string& panelId) const {
  // IdManager is empty until startUp sizes it, hence the second bound.
  for (size_t i = 0; i < AllPanels.size() && i < IdManager.size(); ++i)
    if (AllPanels[i]->Id == panelId) return IdManager[i];
  return {};
}

// An empty id is refused because free panels hold empty entries and would match it.
std::string DragDropManager::panelOfCard(const std::string& cardId) const {
  for (size_t i = 0; i < AllPanels.size() && i < IdManager.size(); ++i)
    if (!cardId.empty() && IdManager[i] == cardId) return AllPanels[i]->Id;
  return {};
}

// place fills this list just for multi-card panels; for the id on a single-card panel use
// cardOnPanel.
std::vector<std::string> DragDropManager::cardsOnPanel(const std::string& panelId) const {
  for (const PanelSettings* p : AllPanels)
    if (p->Id == panelId) return p->PanelIdManager;
  return {};
}

}  // namespace platform::ui
