/*
 * Drives a drag-and-drop board of eleven panels and a bench of cards through simulated touches,
 * then checks where the cards ended up. IdManager is the main evidence: entry i holds the Id of
 * the card on panel i, or an empty string. Most tests share a fixture with one started board; the
 * last two build their own scenes to cover several boards and saved positions. Coordinates come
 * from the same helpers that placed the objects, so a drag starts and ends on exact centres.
 */
#include <map>
#include <optional>
#include <string>

#include "platform/ui/DragBoard.h"
#include "platform/ui/UiFixture.h"

using namespace platform;
using core::Vec2;
using ui::DragDropManager;
using ui::ObjectSettings;
using ui::PanelSettings;

namespace {
// Centres are 60 apart and panels 50 wide, which leaves a 10 unit gap. Panel 3 sits at (240, 400).
Vec2 panelAt(int i) { return {60.0f + 60.0f * float(i), 400.0f}; }
// Cards 40 wide at steps of 50 do not overlap. Index j is zero-based while Ids start at 1, so card
// 12 rests at benchAt(11) = (590, 100).
Vec2 benchAt(int j) { return {40.0f + 50.0f * float(j), 100.0f}; }
// Both ends are included: ids(1, 11) gives the eleven Ids of the default placement in panel order.
std::vector<std::string> ids(int from, int to) {
  std::vector<std::string> v;
  for (int i = from; i <= to; ++i) v.push_back(std::to_string(i));
  return v;
}

// A board named "DDM" under `parent`: eleven 50x50 panels in a row at y 400 and `cards`
// 40x40 cards (ids "1".."n" in drawing order) on a bench at y 100.
DragDropManager& buildBoard(core::Scene& s, const std::string& name, int cards = 14) {
  core::GameObject& board = s.createObject(name);
  core::GameObject& ddm = s.createObject("DDM", &board);
  auto& dr = ddm.addComponent<ui::RectPlacement>();
  dr.anchor = {0.5f, 0.5f};
  dr.size = {800, 600};
  auto& m = ddm.addComponent<DragDropManager>();
  for (int i = 0; i < 11; ++i) {
    core::GameObject& p = s.createObject("Panel " + std::to_string(i), &ddm);
    UiFixture::placeAt(p, panelAt(i), {50, 50});
    p.addComponent<PanelSettings>().Id = "P" + std::to_string(i);
  }
  for (int j = 0; j < cards; ++j) {
    core::GameObject& c = s.createObject("Card " + std::to_string(j + 1), &ddm);
    UiFixture::placeAt(c, benchAt(j), {40, 40});
    c.addComponent<ObjectSettings>().Id = std::to_string(j + 1);
  }
  return m;
}
}  // namespace

struct DragBoardTest : UiFixture {
  DragDropManager* m = nullptr;
  // One entry per onDrop call, such as "4>P7", or "3>none" when the panel pointer is null.
  std::vector<std::string> drops;
  void SetUp() override {
    load([this](core::Scene& s) { m = &buildBoard(s, "4-4-2"); });
    m->onDrop = [this](ObjectSettings& c, PanelSettings* p) {
      drops.push_back(c.Id + (p ? ">" + p->Id : ">none"));
    };
    // The board fills its panels once it starts, so the tests need this frame before they look at
    // it.
    frame();
  }
  // Relies on AllObjects being in creation order, so that Id "4" is found at index 3.
  ObjectSettings& card(int id) { return *m->AllObjects[size_t(id - 1)]; }
  void setSwitching(bool on) {
    for (auto* c : m->AllObjects) c->SwitchObjects = on;
  }
};

TEST_F(DragBoardTest, AFreshBoardFillsThePanelsWithTheFirstElevenCards) {
  EXPECT_EQ(DragDropManager::DDM(), m);
  ASSERT_EQ(m->AllPanels.size(), 11u);
  EXPECT_EQ(m->IdManager, ids(1, 11));
  EXPECT_EQ(card(4).position(), panelAt(3));
  EXPECT_TRUE(card(4).dropped());
  EXPECT_EQ(card(12).position(), benchAt(11));
  EXPECT_FALSE(card(12).dropped());
  EXPECT_EQ(m->cardOnPanel("P3"), "4");
  EXPECT_EQ(m->panelOfCard("4"), "P3");
  EXPECT_EQ(m->panelOfCard("12"), "");
  EXPECT_EQ(m->cardOnPanel("nowhere"), "");
  ASSERT_NE(card(1).name, nullptr);  // every card carries a name label
}

TEST_F(DragBoardTest, DraggingOntoAnOccupiedPanelSwapsWithSwitchingOn) {
  setSwitching(true);
  drag(panelAt(3), panelAt(7));
  std::vector<std::string> want = ids(1, 11);
  // Cards 4 and 8 trade places, so entries 3 and 7 of the expected list do too.
  std::swap(want[3], want[7]);
  EXPECT_EQ(m->IdManager, want);
  EXPECT_EQ(card(4).position(), panelAt(7));
  EXPECT_EQ(card(8).position(), panelAt(3));
  EXPECT_EQ(card(8).panel(), m->AllPanels[3]);
  EXPECT_EQ(drops, std::vector<std::string>{"4>P7"});
}

TEST_F(DragBoardTest, WithoutSwitchingTheOtherCardGoesBackToItsFirstPlace) {
  // Card 4 leaves panel 3 empty and pushes card 8 off panel 7, back to the bench spot where it was
  // built.
  drag(panelAt(3), panelAt(7));
  EXPECT_EQ(m->IdManager[3], "");
  EXPECT_EQ(m->IdManager[7], "4");
  EXPECT_EQ(card(8).position(), benchAt(7));
  EXPECT_FALSE(card(8).dropped());
  // A bench card dropped on a held panel sends that card home even with switching on:
  // it came from no panel, so there is nothing to swap with.
  setSwitching(true);
  drag(benchAt(11), panelAt(5));
  EXPECT_EQ(m->IdManager[5], "12");
  EXPECT_EQ(card(6).position(), benchAt(5));
  // An empty panel simply takes the card.
  drag(benchAt(7), panelAt(3));
  EXPECT_EQ(m->IdManager[3], "8");
}

TEST_F(DragBoardTest, DroppedOutsideOrRefusedTheCardGoesBack) {
  // The point (400, 250) lies between the panel row, whose lower edge is 375, and the bench, whose
  // upper edge is 120, so no panel is hit.
  drag(panelAt(2), {400, 250});
  EXPECT_EQ(card(3).position(), panelAt(2));
  EXPECT_EQ(m->IdManager, ids(1, 11));
  EXPECT_EQ(drops, std::vector<std::string>{"3>none"});

  m->AllPanels[9]->ObjectReplacement = PanelSettings::ReplacementMode::NotAllowed;
  drag(panelAt(2), panelAt(9));
  EXPECT_EQ(card(3).position(), panelAt(2));
  EXPECT_EQ(m->IdManager, ids(1, 11));

  // Vetoes a single pairing, card 13 on P0. The card returns to the bench and card 1 keeps its
  // panel.
  m->canDrop = [](const ObjectSettings& c, const PanelSettings& p) {
    return !(p.Id == "P0" && c.Id == "13");
  };
  drag(benchAt(12), panelAt(0));
  EXPECT_EQ(card(13).position(), benchAt(12));
  EXPECT_EQ(m->IdManager[0], "1");

  // The card rests where it was let go, but it belongs to no panel, so IdManager stays the same.
  card(14).StayWhereDropped = true;
  drag(benchAt(13), {500, 250});
  EXPECT_EQ(card(14).position(), Vec2(500, 250));
  EXPECT_EQ(m->IdManager, ids(1, 11));
}

TEST_F(DragBoardTest, LockedCardsAndCardsWithoutUserControlDoNotMove) {
  // Two separate ways to hold a card: the panel's lock keeps card 2 in place, and the card's own
  // flag keeps card 5.
  m->AllPanels[1]->LockObject = PanelSettings::LockMode::LockObject;
  card(5).UserControl = false;
  drag(panelAt(1), {400, 250});
  drag(panelAt(4), {400, 250});
  EXPECT_EQ(card(2).position(), panelAt(1));
  EXPECT_EQ(card(5).position(), panelAt(4));
  EXPECT_TRUE(drops.empty());
  // A dragged card is drawn over every other card while it moves.
  down(panelAt(6));
  frame();
  move({300, 250});
  frame();
  int top = card(7).getComponent<ui::RectPlacement>()->sortOrder;
  for (auto* c : m->AllObjects) {
    if (c == &card(7)) continue;
    EXPECT_LT(c->getComponent<ui::RectPlacement>()->sortOrder, top);
  }
  up();
  frame();
}

TEST_F(DragBoardTest, MultiCardPanelsListTheirCards) {
  PanelSettings& p = *m->AllPanels[10];
  p.ObjectReplacement = PanelSettings::ReplacementMode::MultiObjectMode;
  // Reset places the cards again, now with the last panel in its new mode.
  m->Reset();
  EXPECT_EQ(m->cardsOnPanel("P10"), std::vector<std::string>{"11"});
  drag(benchAt(11), panelAt(10));
  EXPECT_EQ(m->cardsOnPanel("P10"), (std::vector<std::string>{"11", "12"}));
  // IdManager has room for one Id per panel, so it shows the card dropped last; cardsOnPanel gives
  // the full list.
  EXPECT_EQ(m->IdManager[10], "12");
  drag(panelAt(10), benchAt(0) + Vec2(0, 100));  // outside: back on the panel
  drag(panelAt(10), panelAt(3));                 // "12" is on top; P3 held, no switching
  EXPECT_EQ(m->cardsOnPanel("P10"), std::vector<std::string>{"11"});
  EXPECT_EQ(m->IdManager[10], "11");  // the entry falls back to the last card left
  EXPECT_EQ(m->IdManager[3], "12");
}

TEST_F(DragBoardTest, ResetRestoresTheDefaultPlacement) {
  setSwitching(true);
  drag(panelAt(3), panelAt(7));
  // Card 13 comes from the bench, so card 1 is sent home instead of swapped. Reset then has both a
  // swap and a replacement to undo.
  drag(benchAt(12), panelAt(0));
  m->Reset();
  EXPECT_EQ(m->IdManager, ids(1, 11));
  EXPECT_EQ(card(1).position(), panelAt(0));
  EXPECT_EQ(card(13).position(), benchAt(12));
  EXPECT_FALSE(card(13).dropped());
}

// Four formation boards, one active at a time: the manager reference follows the board that
// started last, and Reset acts on that board.
TEST(DragBoardScenes, TheManagerReferenceFollowsTheBoardThatStartedLast) {
  // TestBody is pure virtual in gtest's Test class, so this empty override is what allows the
  // fixture to be created as a local object.
  struct F : UiFixture {
    void TestBody() override {}
  } f;
  DragDropManager* a = nullptr;
  DragDropManager* b = nullptr;
  f.load([&](core::Scene& s) {
    a = &buildBoard(s, "4-4-2");
    b = &buildBoard(s, "4-5-1");
    // Switched off before the first frame, so only the first board starts. The switch is on the
    // parent because the manager sits on the "DDM" child.
    b->gameObject().transform().parent()->gameObject().setActive(false);
  });
  f.frame();
  EXPECT_EQ(DragDropManager::DDM(), a);
  a->gameObject().transform().parent()->gameObject().setActive(false);
  b->gameObject().transform().parent()->gameObject().setActive(true);
  f.frame();
  EXPECT_EQ(DragDropManager::DDM(), b);
  b->AllObjects[0]->SwitchObjects = true;
  // Puts card 1 on panel 4, so this board no longer has the default order and the later Reset has
  // a visible effect.
  b->dropOn(*b->AllObjects[0], b->AllPanels[4]);
  a->gameObject().transform().parent()->gameObject().setActive(true);
  b->gameObject().transform().parent()->gameObject().setActive(false);
  f.frame();
  // Switching the first board back on does not start it a second time, so the reference stays on
  // the second.
  EXPECT_EQ(DragDropManager::DDM(), b);
  EXPECT_NE(b->IdManager, ids(1, 11));
  // Called on one board, yet it is the other, currently referenced board that returns to the
  // default order.
  a->Reset();
  EXPECT_EQ(b->IdManager, ids(1, 11));
  f.engine.loadSceneNow("ui");
  f.frame();
  EXPECT_NE(DragDropManager::DDM(), nullptr);
}

TEST(DragBoardScenes, SavedPositionsComeBackOnTheNextVisit) {
  // Kept outside the scene, so the saved values survive the reload below. Declared before the
  // fixture, so it is destroyed after it.
  std::map<std::string, float> store;
  std::vector<std::string> logged;
  struct F : UiFixture {
    void TestBody() override {}
  } f;
  DragDropManager* m = nullptr;
  auto build = [&](core::Scene& s) {
    m = &buildBoard(s, "4-4-2", 12);
    m->SaveStates = true;
    m->saveFloat = [&](const std::string& k, float v) { store[k] = v; };
    m->loadFloat = [&](const std::string& k) -> std::optional<float> {
      auto it = store.find(k);
      // No value means nothing was saved for that key, as on the first visit, when the cards take
      // their default places.
      return it == store.end() ? std::nullopt : std::optional<float>(it->second);
    };
    m->log = [&](const std::string& msg) { logged.push_back(msg); };
    m->AllObjects.clear();  // gathered again at start, after the last card's Id is cleared
    s.findIncludingInactive("4-4-2")
        ->transform()
        .find("DDM/Card 12")
        ->gameObject()
        .getComponent<ObjectSettings>()
        ->Id = "";
  };
  f.load(build);
  f.frame();
  // The key is the card's Id followed by "X". Card 4 starts on panel 3, so its saved x is 240.
  EXPECT_EQ(store.at("4X"), panelAt(3).x);
  for (auto* c : m->AllObjects) c->SwitchObjects = true;
  f.drag(panelAt(3), panelAt(7));
  std::vector<std::string> want = ids(1, 11);
  std::swap(want[3], want[7]);
  ASSERT_EQ(m->IdManager, want);
  f.engine.loadSceneNow("ui");
  f.frame();
  // The reload builds new cards in the default order, so the swap can only have come back from the
  // store.
  EXPECT_EQ(m->IdManager, want);
  EXPECT_EQ(m->AllObjects[3]->position(), panelAt(7));
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.back(), "Set the Id of <Card 12> Object to use save system with it!");
}
