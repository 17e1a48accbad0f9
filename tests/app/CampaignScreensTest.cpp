// The menu and the pre-match screen drawn through a real OpenGL context (Mesa's offscreen SDL
// driver), checked by what a person would see: the title and buttons, the fixture card, and
// the lineup board's eleven cards on the pitch.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "app/GameEngine.h"
#include "app/GameWindow.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/ui/DragBoard.h"
#include "platform/ui/Elements.h"

namespace {

namespace core = platform::core;
namespace ui = platform::ui;

struct Picture {
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;
  const std::uint8_t* at(int x, int y) const { return &px[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
  // Pixels of a screen rectangle (bottom-left origin, as the interface lays out) that pass f.
  template <class F>
  int count(const ui::RectPlacement::Rect& r, F f) const {
    int n = 0;
    const int x0 = std::max(0, int(r.x)), x1 = std::min(w, int(r.x + r.w));
    const int y0 = std::max(0, h - int(r.y + r.h)), y1 = std::min(h, h - int(r.y));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += f(at(x, y)) ? 1 : 0;
    return n;
  }
};

bool white(const std::uint8_t* p) { return p[0] > 215 && p[1] > 215 && p[2] > 215; }
bool gold(const std::uint8_t* p) { return p[0] > 190 && p[1] > 140 && p[1] < 215 && p[2] < 90; }
bool buttonGreen(const std::uint8_t* p) { return p[1] > 120 && p[0] < 60 && p[2] < 110 && p[2] > 50; }
bool cardRed(const std::uint8_t* p) { return p[0] > 160 && p[1] < 50 && p[2] < 70; }
bool pitchGreen(const std::uint8_t* p) { return p[1] > 110 && p[1] > p[0] * 1.6f && p[1] > p[2] * 1.6f; }

class CampaignScreens : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!std::getenv("ELEVEN_TEST_ON_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    app::Options o;
    o.width = 1280;
    o.height = 720;
    o.fixedDt = true;
    o.vsync = false;
    try {
      window_ = new app::GameWindow(o);
    } catch (const std::exception& e) {
      why_ = e.what();
    }
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }
  void SetUp() override {
    if (!window_) GTEST_SKIP() << "no OpenGL context could be created: " << why_;
    window_->attach(engine);
  }
  Picture run(int frames, const char* shot) {
    for (int i = 0; i < frames; ++i) {
      if (i == frames - 1) window_->keepNextFrame();
      window_->frame(engine);
    }
    Picture p;
    EXPECT_TRUE(window_->readPixels(p.px, p.w, p.h));
    EXPECT_TRUE(window_->screenshot(::testing::TempDir() + shot));
    return p;
  }
  ui::RectPlacement::Rect rectOf(const core::GameObject& o) {
    return o.getComponent<ui::RectPlacement>()->screenRect(engine.screen());
  }
  core::GameObject& find(const std::string& path) {
    core::GameObject* o = engine.scene()->find(path);
    if (!o) throw std::runtime_error("no " + path);
    return *o;
  }
  // A finger on an element, lifted in the next frame, through SDL's event queue.
  void tap(const core::GameObject& o) {
    const auto r = rectOf(o);
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.touchId = 1;
    f.tfinger.fingerId = 1;
    f.tfinger.x = (r.x + r.w * 0.5f) / float(engine.screen().width);
    f.tfinger.y = 1.0f - (r.y + r.h * 0.5f) / float(engine.screen().height);
    SDL_PushEvent(&f);
    window_->frame(engine);
    f.type = SDL_FINGERUP;
    SDL_PushEvent(&f);
    window_->frame(engine);
  }

  testutil::TempFolder data_;
  app::Options options() const {
    app::Options o;
    o.dataDir = data_.path().string();
    return o;
  }
  app::Options options_ = options();
  app::GameEngine game_{options_};
  core::Engine& engine = game_.engine();
  static app::GameWindow* window_;
  static std::string why_;
};
app::GameWindow* CampaignScreens::window_ = nullptr;
std::string CampaignScreens::why_;

TEST_F(CampaignScreens, TheMenuShowsTheTitleAndItsButtons) {
  ASSERT_TRUE(engine.loadSceneNow("Menu"));
  Picture pic = run(20, "screen_menu.png");
  const auto title = rectOf(find("Canvas/Title"));
  EXPECT_GT(pic.count(title, gold), int(title.w * title.h) / 10) << "the gold title";
  const auto match = rectOf(find("Canvas/Match"));
  EXPECT_GT(pic.count(match, buttonGreen), int(match.w * match.h) / 2) << "the green MATCH button";
  for (const char* b :
       {"Canvas/Match", "Canvas/QuickMatch", "Canvas/PlayOnline", "Canvas/PrivacyPolicy", "Canvas/Exit"}) {
    const auto r = rectOf(find(b));
    const int letters = pic.count(r, white);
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

  tap(find("Canvas/Base/Lineup"));
  Picture pic = run(45, "screen_lineup.png");
  auto* board = find("matchPanel/4-4-2/DDM").getComponent<ui::DragDropManager>();
  ASSERT_TRUE(board);
  const auto pitch = rectOf(find("matchPanel/4-4-2/DDM/Pitch"));
  EXPECT_GT(pic.count(pitch, pitchGreen), int(pitch.w * pitch.h) / 3) << "the pitch";
  for (int i = 0; i < 11; ++i) {
    const std::string id = board->IdManager[std::size_t(i)];
    ui::ObjectSettings* on = nullptr;
    for (auto* c : board->AllObjects)
      if (c->Id == id) on = c;
    ASSERT_TRUE(on) << "panel " << i;
    const auto r = rectOf(on->gameObject());
    EXPECT_GT(r.x, pitch.x - r.w * 0.5f) << "card " << id << " is on the pitch";
    EXPECT_LT(r.x + r.w, pitch.x + pitch.w + r.w * 0.5f) << "card " << id << " is on the pitch";
    EXPECT_GT(pic.count(r, cardRed), int(r.w * r.h) / 8) << "card " << id << ": its number badge";
    EXPECT_GT(pic.count(r, white), int(r.w * r.h) / 6) << "card " << id << ": its name strip";
  }
}

}  // namespace
