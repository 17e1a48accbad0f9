// The display's frame rate decides how often the match steps, never how long a step is.
#include <gtest/gtest.h>

#include <cmath>

#include "app/scenes/FixedStepper.h"
#include "platform/input/Input.h"

namespace {

using platform::input::DeviceFrame;
using platform::input::Input;
using platform::input::Key;
using platform::input::TouchPhase;

TEST(FixedStepper, EveryDisplayRateStepsSixtyTimesASecond) {
  struct Case {
    double hz;
    double jitter;  // the share by which alternate frames run long and short
  };
  for (const Case c : {Case{30, 0}, Case{60, 0}, Case{75, 0}, Case{120, 0}, Case{144, 0.2}, Case{240, 0}}) {
    SCOPED_TRACE(c.hz);
    app::FixedStepper s;
    int frames = 0, maxPerFrame = 0;
    float dtSeen = 0.0f;
    for (double t = 0; t < 10.0; t += 1.0 / c.hz, ++frames) {
      const double interval = (1.0 + (frames % 2 ? c.jitter : -c.jitter)) / c.hz;
      const int n = s.frame({}, interval, [&](const DeviceFrame&, float dt) { dtSeen = dt; });
      maxPerFrame = std::max(maxPerFrame, n);
    }
    EXPECT_NEAR(static_cast<double>(s.steps()), 600.0, 2.0);
    EXPECT_FLOAT_EQ(dtSeen, 1.0f / 60.0f);
    EXPECT_LE(maxPerFrame, static_cast<int>(std::ceil(60.0 * (1.0 + c.jitter) / c.hz)) + 1);
    EXPECT_GE(s.alpha(), 0.0);
    EXPECT_LT(s.alpha(), 1.0);
  }
  // a 60 Hz screen whose frames measure a little long or short still steps once a frame
  app::FixedStepper vsync;
  for (int f = 0; f < 600; ++f)
    EXPECT_EQ(vsync.frame({}, (1.0 + (f % 2 ? 0.05 : -0.05)) / 60.0, [](const DeviceFrame&, float) {}), 1)
        << "frame " << f;
  // a stall is dropped, not caught up in a burst
  app::FixedStepper s;
  EXPECT_EQ(s.frame({}, 3.0, [](const DeviceFrame&, float) {}), app::FixedStepper::kMaxSteps);
  EXPECT_LE(s.frame({}, 0.0, [](const DeviceFrame&, float) {}), 1);
}

TEST(FixedStepper, AShortTapOrPressBetweenStepsIsSeenOnceDownAndOnceUp) {
  // At 240 Hz a finger down for one display frame and lifted the next, or a key pressed and
  // released, falls between two steps; the steps still see it begin and end, once each.
  app::FixedStepper s;
  Input in;
  std::vector<TouchPhase> phases;
  int keyDowns = 0, keyUps = 0;
  auto step = [&](const DeviceFrame& d, float dt) {
    in.beginFrame(d, dt);
    for (const auto& t : in.touches()) phases.push_back(t.phase);
    keyDowns += in.getKeyDown(Key::Space);
    keyUps += in.getKeyUp(Key::Space);
  };
  const double frame = 1.0 / 240.0;
  s.frame({}, 1.0 / 60.0, step);  // a step right now: the next one is four frames away
  DeviceFrame down;
  down.fingers.push_back({7, {100, 200}, true});
  down.setKey(Key::Space, true);
  DeviceFrame up;
  up.fingers.push_back({7, {100, 200}, false});
  s.frame(down, frame, step);
  s.frame(up, frame, step);
  for (int i = 0; i < 8; ++i) s.frame({}, frame, step);
  ASSERT_EQ(phases.size(), 2u);
  EXPECT_EQ(phases[0], TouchPhase::Began);
  EXPECT_EQ(phases[1], TouchPhase::Ended);
  EXPECT_EQ(keyDowns, 1);
  EXPECT_EQ(keyUps, 1);

  // at 30 Hz a finger lifted is reported in one of the frame's two steps only
  phases.clear();
  app::FixedStepper slow;
  Input in2;
  auto step2 = [&](const DeviceFrame& d, float dt) {
    in2.beginFrame(d, dt);
    for (const auto& t : in2.touches()) phases.push_back(t.phase);
  };
  slow.frame(down, 1.0 / 30.0, step2);
  slow.frame(up, 1.0 / 30.0, step2);
  slow.frame({}, 1.0 / 30.0, step2);
  ASSERT_EQ(phases.size(), 3u);
  EXPECT_EQ(phases[0], TouchPhase::Began);
  EXPECT_EQ(phases[1], TouchPhase::Stationary);
  EXPECT_EQ(phases[2], TouchPhase::Ended);
}

}  // namespace
