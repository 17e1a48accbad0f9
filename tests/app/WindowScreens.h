#pragma once
// A test fixture that draws the game's screens through one real OpenGL window per suite
// (Mesa's offscreen SDL driver, or the display with ELEVEN_TEST_ON_DISPLAY), reads back what a
// person would see and taps elements through SDL's event queue.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "app/GameEngine.h"
#include "app/GameWindow.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/ui/Elements.h"

namespace screentest {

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

class WindowScreens : public ::testing::Test {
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
    for (int i = 0; i < framesAfterLift; ++i) window_->frame(engine);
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
  // Frames run after the finger is lifted, for screens that answer a tap a frame later.
  int framesAfterLift = 0;
  inline static app::GameWindow* window_ = nullptr;
  inline static std::string why_;
};

}  // namespace screentest
