#include "platform/ui/Dropdown.h"
#include "platform/ui/HitTarget.h"
#include "platform/ui/UiFixture.h"

using namespace platform;
using core::Vec2;

struct DropdownTest : UiFixture {
  ui::Dropdown* dd = nullptr;
  std::vector<int> changes;
  int behindTaps = 0;
  // Head 200x40 centred at (400, 500); options hang below it, 36 px each.
  Vec2 option(int i) const { return {400, 480 - 36 * i - 18}; }

  void SetUp() override {
    load([this](core::Scene& s) {
      core::GameObject& behind = s.createObject("behind");
      placeAt(behind, {400, 300}, {800, 600}, 5);
      behind.addComponent<ui::HitTarget>().onTap = [this](Vec2) { ++behindTaps; };
      core::GameObject& o = s.createObject("formation");
      placeAt(o, {400, 500}, {200, 40}, 10);
      dd = &o.addComponent<ui::Dropdown>();
      dd->addOptions({{"4-4-2", ""}, {"4-5-1", ""}, {"5-4-1", ""}, {"3-5-2", ""}});
      dd->onChanged = [this](int i) { changes.push_back(i); };
    });
    frame();
  }
};

TEST_F(DropdownTest, ShowsTheFirstOptionAndChoosesByTap) {
  EXPECT_EQ(dd->value(), 0);
  EXPECT_EQ(dd->caption()->text, "4-4-2");
  EXPECT_FALSE(dd->isOpen());
  tap(option(2));  // closed: the list is not there, the tap goes to what is behind
  EXPECT_EQ(behindTaps, 1);
  EXPECT_TRUE(changes.empty());

  tap({400, 500});
  ASSERT_TRUE(dd->isOpen());
  tap(option(2));
  EXPECT_FALSE(dd->isOpen());
  EXPECT_EQ(dd->value(), 2);
  EXPECT_EQ(dd->captionText(), "5-4-1");
  EXPECT_EQ(dd->caption()->text, "5-4-1");
  EXPECT_EQ(changes, std::vector<int>{2});
  EXPECT_EQ(behindTaps, 1);  // the open list took the tap alone

  tap({400, 500});
  tap(option(2));  // the same option again: no change reported
  EXPECT_EQ(changes, std::vector<int>{2});
}

TEST_F(DropdownTest, ATapOutsideOrOnTheHeadClosesWithoutChoosing) {
  tap({400, 500});
  tap({100, 100});
  EXPECT_FALSE(dd->isOpen());
  EXPECT_EQ(behindTaps, 0);
  tap({400, 500});
  tap({400, 500});
  EXPECT_FALSE(dd->isOpen());
  EXPECT_TRUE(changes.empty());
}

TEST_F(DropdownTest, RefillingOptionsAndSettingTheValue) {
  dd->setValue(3);
  EXPECT_TRUE(changes.empty());  // silent unless asked
  dd->setValue(99, true);        // already at the last: clamped, unchanged
  EXPECT_TRUE(changes.empty());
  dd->clearOptions();
  EXPECT_EQ(dd->value(), -1);
  EXPECT_EQ(dd->captionText(), "");
  tap({400, 500});
  EXPECT_FALSE(dd->isOpen());  // nothing to show
  dd->addOptions({{"Japan", "Textures/Nations/Japan"}, {"Oman", "Textures/Nations/Oman"}});
  frame();
  EXPECT_EQ(dd->captionText(), "Japan");
  EXPECT_TRUE(dd->icon()->visible);
  EXPECT_EQ(dd->icon()->sprite, "Textures/Nations/Japan");
  tap({400, 500});
  tap(option(1));
  EXPECT_EQ(dd->captionSprite(), "Textures/Nations/Oman");
  EXPECT_EQ(changes, std::vector<int>{1});
  // Rows left over from the longer list are hidden, not shown as stale options.
  int active = 0;
  for (auto* row : dd->items()) active += row->activeSelf();
  EXPECT_EQ(active, 2);
}

TEST_F(DropdownTest, DestroyingTheDropdownTakesItsScreenCatcherAlong) {
  tap({400, 500});
  ASSERT_TRUE(dd->isOpen());
  engine.scene()->destroy(dd->gameObject());
  frame();
  EXPECT_EQ(engine.scene()->findIncludingInactive("Blocker"), nullptr);
  tap({100, 100});
  EXPECT_EQ(behindTaps, 1);  // nothing is left covering the screen
}
