/*
 * Checks eased property animation and the fade between scenes by stepping a real engine at 60
 * frames a second and reading component values after chosen frame counts. The tween tests animate
 * one panel; the fade tests start in scene "ui" and follow the cover into "Menu". Durations are in
 * seconds, so a frame count divided by 60 tells where a check falls, and counts keep a few frames
 * clear of an end because summed float steps may not land exactly on it.
 */
#include <cmath>

#include "platform/ui/HitTarget.h"
#include "platform/ui/ScreenFade.h"
#include "platform/ui/Tween.h"
#include "platform/ui/UiFixture.h"

using namespace platform;
using core::Vec2;
using core::Vec3;
using ui::Ease;
using ui::Tween;

TEST(EaseTest, CurvesStartAtZeroEndAtOneAndBackOutOvershoots) {
  for (Ease e : {Ease::Linear, Ease::QuadInOut, Ease::BackOut}) {
    EXPECT_NEAR(ui::ease(e, 0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(ui::ease(e, 1.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(ui::ease(e, 2.0f), 1.0f, 1e-6f);  // clamped
  }
  EXPECT_NEAR(ui::ease(Ease::QuadInOut, 0.5f), 0.5f, 1e-6f);
  // 2 × 0.25² = 0.125, where a linear curve would give 0.25, so this point tells the two apart;
  // the midpoint above cannot.
  EXPECT_NEAR(ui::ease(Ease::QuadInOut, 0.25f), 0.125f, 1e-6f);
  // Back-out peaks above one; a stronger overshoot peaks higher.
  float peak = 0, peak2 = 0;
  for (int i = 0; i <= 100; ++i) {
    peak = std::max(peak, ui::ease(Ease::BackOut, i / 100.0f));
    peak2 = std::max(peak2, ui::ease(Ease::BackOut, i / 100.0f, 2.0f));
  }
  EXPECT_NEAR(peak, 1.1f, 0.01f);
  EXPECT_GT(peak2, peak);
}

namespace {
Tween::Options opts(float duration, Ease e, float delay = 0.0f, float overshoot = 1.70158f,
                    std::function<void()> done = {}) {
  Tween::Options o;
  o.duration = duration;
  o.ease = e;
  o.delay = delay;
  o.overshoot = overshoot;
  o.onComplete = std::move(done);
  return o;
}
}  // namespace

// The scene owns the panel, so the pointer holds while "ui" stays loaded. The Image is there for
// the alpha tween to act on.
struct TweenTest : UiFixture {
  core::GameObject* panel = nullptr;
  void SetUp() override {
    load([this](core::Scene& s) {
      panel = &s.createObject("tablePanel");
      auto& r = panel->addComponent<ui::RectPlacement>();
      r.offset = {900, 40};
      panel->addComponent<ui::Image>();
    });
  }
  ui::RectPlacement& rect() { return *panel->getComponent<ui::RectPlacement>(); }
};

TEST_F(TweenTest, PanelSlidesToLocalXWithBackOutOvershootThenCompletesOnce) {
  int completed = 0;
  Tween::start(*panel, Tween::Property::OffsetX, 0.0f,
               opts(0.5f, Ease::BackOut, 0.0f, 2.0f, [&] { ++completed; }));
  float lowest = 1e9f;
  // 0.5 s is 30 frames: 29 stop just short of the end, so the callback must not have run yet, and
  // the three that follow cross it.
  for (int i = 0; i < 29; ++i) {
    frame();
    lowest = std::min(lowest, rect().offset.x);
  }
  EXPECT_LT(lowest, 0.0f);            // went past the target
  EXPECT_EQ(rect().offset.y, 40.0f);  // only x moves
  EXPECT_EQ(completed, 0);
  frames(3);
  EXPECT_EQ(rect().offset.x, 0.0f);
  EXPECT_EQ(completed, 1);
  frames(3);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(panel->getComponent<Tween>(), nullptr);  // removed itself
}

TEST_F(TweenTest, DelayHoldsTheStartAndTheStartValueIsReadWhenItBegins) {
  Tween::start(*panel, Tween::Property::Alpha, 0.0f, opts(0.2f, Ease::Linear, 0.1f));
  // 5 frames are 0.083 s, still inside the 0.1 s delay, so alpha is untouched.
  frames(5);
  EXPECT_EQ(panel->getComponent<ui::Image>()->color.a, 1.0f);
  panel->getComponent<ui::Image>()->color.a = 0.5f;  // changed during the delay
  // Frame 12 is 0.2 s, about halfway through the 0.2 s tween that follows the delay. Starting from
  // 0.5, alpha is then near 0.25.
  frames(7);
  float mid = panel->getComponent<ui::Image>()->color.a;
  EXPECT_GT(mid, 0.0f);
  EXPECT_LT(mid, 0.5f);
  frames(10);
  EXPECT_EQ(panel->getComponent<ui::Image>()->color.a, 0.0f);
}

TEST_F(TweenTest, ANewTweenOfTheSamePropertyReplacesTheRunningOne) {
  bool firstDone = false;
  Tween::start(*panel, Tween::Property::Offset, Vec3(100, 100, 0),
               opts(1.0f, Ease::BackOut, 0, 1.70158f, [&] { firstDone = true; }));
  Tween::start(*panel, Tween::Property::Scale, Vec3(2.0f), opts(0.1f, Ease::QuadInOut));
  // 10 frames are 0.167 s: the scale tween has finished, while the 1 s offset tween is still under
  // way when its replacement starts.
  frames(10);
  Tween::start(*panel, Tween::Property::Offset, Vec3(-50, 0, 0), opts(0.2f, Ease::Linear));
  frames(20);
  EXPECT_EQ(rect().offset, Vec2(-50, 0));
  EXPECT_FALSE(firstDone);
  EXPECT_EQ(panel->transform().localScale(), Vec3(2.0f));
}

struct FadeTest : UiFixture {
  int menuBuilds = 0;
  void SetUp() override {
    // "Menu" is registered up front because a fade to an unregistered scene is refused.
    engine.registerScene("Menu", [this](core::Scene& s) {
      ++menuBuilds;
      s.createObject("menu");
    });
    load();
  }
};

TEST_F(FadeTest, FadesOutLoadsTheSceneOnceAndFadesIn) {
  ASSERT_TRUE(ui::ScreenFade::go(*engine.scene(), "Menu", 0.2f, 0.2f));
  EXPECT_TRUE(ui::ScreenFade::go(*engine.scene(), "Menu"));  // a second tap changes nothing
  float prev = -1;
  int steps = 0;
  while (engine.scene()->name() == "ui" && steps < 100) {
    frame();
    ++steps;
    // The step may have swapped scenes, so leave before looking for the old fade; prev then keeps
    // the last alpha seen in "ui", which must be full cover.
    if (engine.scene()->name() != "ui") break;
    auto* f = ui::ScreenFade::active(*engine.scene());
    ASSERT_NE(f, nullptr);
    EXPECT_GE(f->alpha(), prev);
    prev = f->alpha();
  }
  EXPECT_EQ(prev, 1.0f);
  // 0.2 s of fading out is 12 frames, plus a little for the load to take effect.
  EXPECT_NEAR(steps, 14, 2);
  ASSERT_EQ(engine.scene()->name(), "Menu");
  EXPECT_EQ(menuBuilds, 1);
  auto* in = ui::ScreenFade::active(*engine.scene());
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->phase(), ui::ScreenFade::Phase::In);
  auto r = in->getComponent<ui::RectPlacement>()->screenRect(engine.screen());
  EXPECT_EQ(r.w, 800.0f);
  EXPECT_EQ(r.h, 600.0f);
  EXPECT_GT(in->alpha(), 0.8f);
  frames(20);
  EXPECT_EQ(ui::ScreenFade::active(*engine.scene()), nullptr);
  // A later direct load does not bring a stale fade along.
  engine.loadSceneNow("Menu");
  EXPECT_EQ(ui::ScreenFade::active(*engine.scene()), nullptr);
}

TEST_F(FadeTest, UnknownSceneIsRefusedAndTheCoverSwallowsTouchesWhileFadingOut) {
  EXPECT_FALSE(ui::ScreenFade::go(*engine.scene(), "Nowhere"));
  EXPECT_EQ(ui::ScreenFade::active(*engine.scene()), nullptr);
  core::GameObject& button = engine.scene()->createObject("button");
  placeAt(button, {400, 300}, {100, 40});
  int taps = 0;
  button.addComponent<ui::HitTarget>().onTap = [&](Vec2) { ++taps; };
  // The fade-out lasts about 60 frames and the test uses three, so the button's scene is still
  // loaded when the tap arrives.
  ui::ScreenFade::go(*engine.scene(), "Menu", 1.0f, 0.2f);
  frame();
  tap({400, 300});
  EXPECT_EQ(taps, 0);
}

TEST_F(FadeTest, ALoadThatOvertakesTheFadeLeavesNoStaleFadeForLaterVisits) {
  engine.registerScene("Other", [](core::Scene&) {});
  // Requests another scene once the fade is waiting for its own, so the later request wins.
  struct Overtake : core::Behaviour {
    void lateUpdate() override {  // after the fade has asked for its scene this frame
      if (auto* f = ui::ScreenFade::active(scene()); f && f->phase() == ui::ScreenFade::Phase::Loading)
        scene().engine().loadScene("Other");
    }
  };
  engine.scene()->createObject("overtake").addComponent<Overtake>();
  ui::ScreenFade::go(*engine.scene(), "Menu", 0.1f, 0.1f);
  frames(12);
  ASSERT_EQ(engine.scene()->name(), "Other");
  EXPECT_EQ(ui::ScreenFade::active(*engine.scene()), nullptr);
  // Visits the scene the abandoned fade was heading for, where a leftover fade-in would show up.
  engine.loadSceneNow("Menu");
  EXPECT_EQ(ui::ScreenFade::active(*engine.scene()), nullptr);
}
