/*
 * Checks how short-lived screens end: the message banner by its timer, the win overlay by its
 * timer or a tap. It also covers how a list of flag names becomes dropdown options. Timed cases
 * step a known amount on either side of the limit, so both too early and too late would fail.
 */
#include <gtest/gtest.h>

#include "game/match/MatchFixture.h"
#include "game/menus/UILoadScene.h"
#include "game/menus/UIMsg.h"

namespace {

using testutil::Game;

// Gives the banners a scene with no objects of its own; its name also shows later whether the
// overlay has already moved on.
void emptyScene(Game& g) {
  g.engine().registerScene("Empty", [](platform::core::Scene&) {});
  g.engine().loadSceneNow("Empty");
}

TEST(Banner, GoneOnTheFirstFrameAfterThreeSeconds) {
  Game g;
  emptyScene(g);
  g.frames(1);
  // Held as a Ref, which turns false once the object is destroyed; the checks below rely on that,
  // and a raw pointer could not show it.
  platform::core::Ref<platform::core::GameObject> banner = menus::UIMsg::show(g.scene(), "GOAL!");
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->getComponent<menus::UIMsg>()->label->text, "GOAL!");
  const float dt = 0.125f;  // exact in binary: 24 frames are exactly 3 s
  g.frames(1, dt);          // starts: t0 + 3
  g.frames(24, dt);
  EXPECT_TRUE(banner);  // exactly 3 s after its start
  g.frames(1, dt);
  EXPECT_FALSE(banner);
}

TEST(Banner, MissingTemplateGivesNoBanner) {
  // An engine without the Game helper has no banner template registered, so show has nothing to
  // instantiate and returns null.
  platform::core::Engine bare;
  bare.registerScene("Empty", [](platform::core::Scene&) {});
  bare.loadSceneNow("Empty");
  EXPECT_EQ(menus::UIMsg::show(*bare.scene(), "THROW IN"), nullptr);
}

TEST(WinOverlay, LeadsToSelectTeamAfterAFewSecondsOrATap) {
  {
    // Still here at 4.5 seconds, gone by 5.5. Each block has its own Game, since the first one
    // ends in another scene.
    Game g;
    emptyScene(g);
    g.frames(1);
    ASSERT_NE(g.scene().instantiate("UILoadScene"), nullptr);
    g.seconds(4.5f);
    EXPECT_EQ(g.scene().name(), "Empty");
    g.seconds(1.0f);
    EXPECT_EQ(g.scene().name(), "Select_Team");
  }
  {
    Game g;
    emptyScene(g);
    g.frames(1);
    g.scene().instantiate("UILoadScene");
    // One second is far short of the timed exit, so only the tap can cause the change.
    g.seconds(1.0f);
    platform::input::DeviceFrame touch;
    touch.fingers.push_back({1, {100, 100}, true});
    g.frame(touch);
    g.frames(1);
    EXPECT_EQ(g.scene().name(), "Select_Team");
  }
}

}  // namespace

#include "game/menus/LocalizationHelper.h"
#include "platform/ui/Dropdown.h"

namespace {

// Only the first dot splits, so later dots stay in the name; text without a dot is kept whole.
TEST(LocalizationHelper, OptionTextAfterTheFirstDot) {
  EXPECT_EQ(menus::LocalizationHelper::optionText("flag.Viet Nam"), "Viet Nam");
  EXPECT_EQ(menus::LocalizationHelper::optionText("flag.Korea.Republic"), "Korea.Republic");
  EXPECT_EQ(menus::LocalizationHelper::optionText("Japan"), "Japan");
}

TEST(LocalizationHelper, ReplacesTheOptionsInFlagOrder) {
  Game g;
  g.engine().registerScene("Drop", [](platform::core::Scene& s) {
    auto& o = s.createObject("Drop");
    auto& d = o.addComponent<platform::ui::Dropdown>();
    // An option from before: two entries at the end, not three, prove that the list was replaced
    // and not extended. The sprite keeps the full flag name while the text loses its prefix.
    d.addOption({"old", ""});
    auto& h = o.addComponent<menus::LocalizationHelper>();
    h.dropDown = &d;
    h.flags = {"Textures.Japan", "Textures.Oman"};
  });
  g.engine().loadSceneNow("Drop");
  g.frames(1);
  auto* d = g.scene().find("Drop")->getComponent<platform::ui::Dropdown>();
  ASSERT_EQ(d->options().size(), 2u);
  EXPECT_EQ(d->options()[0].text, "Japan");
  EXPECT_EQ(d->options()[1].sprite, "Textures.Oman");
  EXPECT_EQ(d->value(), 0);
}

}  // namespace
