// The menu and the pre-match screen drawn through a real OpenGL context (Mesa's offscreen SDL
// driver), checked by what a person would see: the title and buttons, the fixture card, and
// the lineup board's eleven cards on the pitch.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "WindowScreens.h"
#include "app/GameEngine.h"
#include "app/GameWindow.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/ui/DragBoard.h"
#include "platform/ui/Elements.h"

namespace {

namespace core = platform::core;
namespace ui = platform::ui;
using screentest::Picture;

// These colour tests read a pixel as red, green, blue bytes. They use ranges rather than exact
// values, so blended letter edges and shading may still count.
bool white(const std::uint8_t* p) { return p[0] > 215 && p[1] > 215 && p[2] > 215; }
bool gold(const std::uint8_t* p) { return p[0] > 190 && p[1] > 140 && p[1] < 215 && p[2] < 90; }
bool buttonGreen(const std::uint8_t* p) { return p[1] > 120 && p[0] < 60 && p[2] < 110 && p[2] > 50; }
bool cardRed(const std::uint8_t* p) { return p[0] > 160 && p[1] < 50 && p[2] < 70; }
// Compares green with the other channels instead of capping them, so light and dark turf both
// pass: (60, 130, 70) does, as 130 exceeds 96 and 112.
bool pitchGreen(const std::uint8_t* p) { return p[1] > 110 && p[1] > p[0] * 1.6f && p[1] > p[2] * 1.6f; }

class CampaignScreens : public screentest::WindowScreens {};

TEST_F(CampaignScreens, TheMenuShowsTheTitleAndItsButtons) {
  ASSERT_TRUE(engine.loadSceneNow("Menu"));
  Picture pic = run(20, "screen_menu.png");
  const auto title = rectOf(find("Canvas/Title"));
  // Letters fill only part of their rectangle, so a tenth of its area in gold is enough.
  EXPECT_GT(pic.count(title, gold), int(title.w * title.h) / 10) << "the gold title";
  const auto match = rectOf(find("Canvas/Match"));
  EXPECT_GT(pic.count(match, buttonGreen), int(match.w * match.h) / 2) << "the green MATCH button";
  for (const char* b :
       {"Canvas/Match", "Canvas/QuickMatch", "Canvas/PlayOnline", "Canvas/PrivacyPolicy", "Canvas/Exit"}) {
    const auto r = rectOf(find(b));
    const int letters = pic.count(r, white);
    // The lower bound fails when no caption is drawn, the upper one when the button is largely
    // filled with white.
    EXPECT_GT(letters, 40) << b << ": its caption";
    EXPECT_LT(letters, int(r.w * r.h) / 3) << b << ": letters, not a white block";
  }
}

TEST_F(CampaignScreens, ThePreMatchScreenShowsTheFixtureThenTheBoardsElevenCards) {
  ASSERT_TRUE(engine.loadSceneNow("Select_Team"));
  Picture fixture = run(20, "screen_prematch.png");
  const auto card = rectOf(find("Canvas/Base/Schedule"));
  EXPECT_GT(fixture.count(card, cardRed), int(card.w * card.h) / 20) << "the card's band and Viet Nam's flag";
  EXPECT_GT(fixture.count(card, white), 200) << "the nations' names and the round";

  // The board is looked up only after this tap and the frames that follow it.
  tap(find("Canvas/Base/Lineup"));
  Picture pic = run(45, "screen_lineup.png");
  auto* board = find("matchPanel/4-4-2/DDM").getComponent<ui::DragDropManager>();
  ASSERT_TRUE(board);
  const auto pitch = rectOf(find("matchPanel/4-4-2/DDM/Pitch"));
  EXPECT_GT(pic.count(pitch, pitchGreen), int(pitch.w * pitch.h) / 3) << "the pitch";
  for (int i = 0; i < 11; ++i) {
    // IdManager gives the id of the card in each panel; the loop below finds the object with that
    // id, and a panel without a match stops the test.
    const std::string id = board->IdManager[std::size_t(i)];
    ui::ObjectSettings* on = nullptr;
    for (auto* c : board->AllObjects)
      if (c->Id == id) on = c;
    ASSERT_TRUE(on) << "panel " << i;
    const auto r = rectOf(on->gameObject());
    // A card may hang over either side by less than half its width: for a pitch from 100 to 500
    // and a card 60 wide, its left edge must be above 70 and its right edge below 530. Only the
    // horizontal position is checked.
    EXPECT_GT(r.x, pitch.x - r.w * 0.5f) << "card " << id << " is on the pitch";
    EXPECT_LT(r.x + r.w, pitch.x + pitch.w + r.w * 0.5f) << "card " << id << " is on the pitch";
    // Badge and name strip are measured over the whole card, so each needs just a fraction of its
    // area, an eighth and a sixth.
    EXPECT_GT(pic.count(r, cardRed), int(r.w * r.h) / 8) << "card " << id << ": its number badge";
    EXPECT_GT(pic.count(r, white), int(r.w * r.h) / 6) << "card " << id << ": its name strip";
  }
}

}  // namespace
