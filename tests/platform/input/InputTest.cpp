/*
 * Feeds made-up device frames into the input layer and checks the keys, axes and touches it
 * derives from them. The state depends on the change between one frame and the next, so
 * beginFrame, or feed for a script, must be called exactly once per simulated frame before
 * anything is read. The joystick tests add a scene on top: input is advanced first, then the
 * engine, so the joystick sees the touches of the same frame. The script tests compare text
 * scripts with ones built in code and check that bad lines are rejected.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/input/VirtualJoystick.h"

using namespace platform;
using input::DeviceFrame;
using input::Input;
using input::Key;
using input::ScriptedInput;
using input::TouchPhase;
using input::Vec2;

namespace {
// One frame of 0.1 s moves a key-driven axis by 0.3 in the tests below.
constexpr float kDt = 0.1f;
}

TEST(Input, KeyEdgesLastOneFrame) {
  ScriptedInput s;
  // The first argument is the frame number. Events may be added out of frame order, as the tap at
  // 2 after the release at 3 shows.
  s.keyDown(1, Key::Space).keyUp(3, Key::Space).tap(2, Key::LeftControl);
  Input in;
  struct Row {
    bool held, down, up, ctrlDown;
  };
  // One row per frame, starting at frame 0. In the release frame the key is already not held, and
  // up is true for that frame alone.
  const Row rows[] = {{false, false, false, false},
                      {true, true, false, false},
                      {true, false, false, true},
                      {false, false, true, false},
                      {false, false, false, false}};
  for (int f = 0; f < 5; ++f) {
    s.feed(in, kDt);
    EXPECT_EQ(in.getKey(Key::Space), rows[f].held) << f;
    EXPECT_EQ(in.getKeyDown(Key::Space), rows[f].down) << f;
    EXPECT_EQ(in.getKeyUp(Key::Space), rows[f].up) << f;
    EXPECT_EQ(in.getKeyDown(Key::LeftControl), rows[f].ctrlDown) << f;
  }
}

TEST(Input, KeysRampLikeAStickAndSnapOnReversal) {
  Input in;
  DeviceFrame f;
  f.setKey(Key::RightArrow, true);
  in.beginFrame(f, kDt);
  EXPECT_FLOAT_EQ(in.getAxisRaw("Horizontal"), 1.0f);
  EXPECT_NEAR(in.getAxis("Horizontal"), 0.3f, 1e-5f);
  // Ten more frames would add 3.0; the axis stops at 1.
  for (int i = 0; i < 10; ++i) in.beginFrame(f, kDt);
  EXPECT_FLOAT_EQ(in.getAxis("Horizontal"), 1.0f);
  // Reversal goes through zero at once instead of gliding back across it.
  f.setKey(Key::RightArrow, false);
  f.setKey(Key::A, true);
  in.beginFrame(f, kDt);
  EXPECT_FLOAT_EQ(in.getAxisRaw("Horizontal"), -1.0f);
  // From 1 the value drops to 0 and then takes one ramp step, giving -0.3. Gliding back would have
  // given 0.7.
  EXPECT_NEAR(in.getAxis("Horizontal"), -0.3f, 1e-5f);
  // Released, it falls back to zero.
  f.setKey(Key::A, false);
  in.beginFrame(f, kDt);
  EXPECT_FLOAT_EQ(in.getAxisRaw("Horizontal"), 0.0f);
  EXPECT_NEAR(in.getAxis("Horizontal"), 0.0f, 1e-5f);
  // Opposite keys cancel; W and the up arrow are the same direction.
  f.setKey(Key::W, true);
  f.setKey(Key::UpArrow, true);
  f.setKey(Key::LeftArrow, true);
  f.setKey(Key::D, true);
  in.beginFrame(f, kDt);
  // Two keys for the same direction do not add up to 2.
  EXPECT_FLOAT_EQ(in.getAxisRaw("Vertical"), 1.0f);
  EXPECT_FLOAT_EQ(in.getAxisRaw("Horizontal"), 0.0f);
  EXPECT_FLOAT_EQ(in.getAxis("Jump"), 0.0f);
  EXPECT_FLOAT_EQ(in.getAxisRaw("Jump"), 0.0f);
}

TEST(Input, StickReadsPastItsDeadZoneAndTheStrongerSourceWins) {
  Input in;
  DeviceFrame f;
  struct Case {
    float stick, expect;
  };
  const float dz = Input::kStickDeadZone;
  // Past the dead zone the rest of the travel is stretched over 0 to 1, so the axis starts from 0
  // at the edge and does not jump. Input beyond full travel, such as 3.0, is clamped to 1.
  for (const Case c : {Case{0.1f, 0.0f}, Case{-0.18f, 0.0f}, Case{1.0f, 1.0f}, Case{-1.0f, -1.0f},
                       Case{0.6f, (0.6f - dz) / (1 - dz)}, Case{3.0f, 1.0f}}) {
    f.stickX = c.stick;
    // The opposite sign on the other axis shows that the two are read independently.
    f.stickY = -c.stick;
    in.beginFrame(f, kDt);
    EXPECT_NEAR(in.getAxis("Horizontal"), c.expect, 1e-5f) << c.stick;
    EXPECT_NEAR(in.getAxisRaw("Horizontal"), c.expect, 1e-5f) << c.stick;
    EXPECT_NEAR(in.getAxis("Vertical"), -c.expect, 1e-5f) << c.stick;
  }
  f.stickX = 0.5f;
  f.setKey(Key::LeftArrow, true);
  in.beginFrame(f, kDt);
  // Raw keys count as -1 at once, which beats the half-pushed stick. The smoothed axis picks the
  // stick in the same frame, because there the key is still the weaker source.
  EXPECT_FLOAT_EQ(in.getAxisRaw("Horizontal"), -1.0f);
  EXPECT_GT(in.getAxis("Horizontal"), 0.0f);  // the keys have only ramped to -0.3 so far
}

TEST(Input, TouchPhasesOfTwoFingersInTheOrderTheyCameDown) {
  ScriptedInput s;
  // The arguments are frame, finger id and position. The higher id comes down first, so sorting by
  // id would give the wrong order below.
  s.fingerDown(0, 7, {100, 100})
      .fingerDown(1, 3, {500, 200})
      .fingerMove(2, 7, {110, 95})
      .fingerUp(3, 3)
      .fingerMove(3, 7, {110, 95})
      .fingerUp(4, 7);
  Input in;
  s.feed(in, kDt);
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);

  s.feed(in, kDt);
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.touches()[0].fingerId, 7);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Stationary);
  EXPECT_EQ(in.touches()[1].fingerId, 3);
  EXPECT_EQ(in.touches()[1].phase, TouchPhase::Began);

  s.feed(in, kDt);
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Moved);
  // From (100, 100) to (110, 95).
  EXPECT_EQ(in.touches()[0].deltaPosition, Vec2(10, -5));
  EXPECT_EQ(in.touches()[0].position, Vec2(110, 95));
  EXPECT_EQ(in.touches()[1].phase, TouchPhase::Stationary);

  s.feed(in, kDt);
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Stationary);  // moved to where it already was
  EXPECT_EQ(in.touches()[1].phase, TouchPhase::Ended);
  // A lift carries no position in the script, so the finger keeps its last one. It stays listed
  // for this one frame so that readers can see the end.
  EXPECT_EQ(in.touches()[1].position, Vec2(500, 200));

  s.feed(in, kDt);
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.touches()[0].fingerId, 7);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);

  s.feed(in, kDt);
  EXPECT_EQ(in.touchCount(), 0);
  EXPECT_EQ(in.touch(7), nullptr);
}

TEST(Input, PlatformOrderIgnoresTheDeviceListOrderAndLostFingersAreCanceled) {
  Input in;
  DeviceFrame f;
  f.fingers = {{1, {10, 10}, true}};
  in.beginFrame(f, kDt);
  f.fingers = {{2, {20, 20}, true}, {1, {10, 10}, true}, {2, {99, 99}, true}};  // listed out of order, twice
  in.beginFrame(f, kDt);
  ASSERT_EQ(in.touchCount(), 2);
  // Finger 1 came down a frame earlier and stays first, although the device now lists it second.
  // Of the two entries for finger 2, the first one counts.
  EXPECT_EQ(in.touches()[0].fingerId, 1);
  EXPECT_EQ(in.touches()[1].fingerId, 2);
  EXPECT_EQ(in.touches()[1].position, Vec2(20, 20));
  // Finger 1 vanishes without a lift: canceled once, then gone. A new finger 1 begins afresh
  // and comes after finger 2.
  f.fingers = {{2, {20, 20}, true}};
  in.beginFrame(f, kDt);
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.touches()[0].fingerId, 1);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Canceled);
  f.fingers = {{1, {5, 5}, true}, {2, {20, 20}, true}};
  in.beginFrame(f, kDt);
  ASSERT_EQ(in.touchCount(), 2);
  // Once canceled, an id loses its old place: finger 1 counts as new and queues behind finger 2.
  EXPECT_EQ(in.touches()[0].fingerId, 2);
  EXPECT_EQ(in.touches()[1].fingerId, 1);
  EXPECT_EQ(in.touches()[1].phase, TouchPhase::Began);
}

class JoystickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the scene loads, so the joystick can find the input service from its first step
    // on. The engine gets only a pointer.
    engine.services().set<Input>(&in);
    engine.registerScene("s", [this](core::Scene& s) {
      stick = &s.createObject("joystick").addComponent<input::VirtualJoystick>();
    });
    ASSERT_TRUE(engine.loadSceneNow("s"));
  }
  void frame(std::vector<DeviceFrame::Finger> fingers) {
    DeviceFrame f;
    f.fingers = std::move(fingers);
    // Must come before the engine step; the other way round the joystick would act on the previous
    // frame's touches.
    in.beginFrame(f, 0.02f);
    engine.step(0.02f);
  }
  // Declared before the engine, so it is destroyed after it and the registered pointer stays valid
  // while the engine is torn down.
  Input in;
  core::Engine engine;
  input::VirtualJoystick* stick = nullptr;
};

TEST_F(JoystickTest, GrabFollowLimitAndRelease) {
  const Vec2 c = stick->centre;
  frame({{4, c + Vec2(55, 0), true}});
  EXPECT_TRUE(stick->held());
  // The value is the finger's offset from the centre divided by the radius.
  EXPECT_NEAR(stick->horizontal(), 55.0f / stick->radius, 1e-5f);
  EXPECT_NEAR(stick->vertical(), 0.0f, 1e-6f);
  // Dragged far out, the knob stays on its rim.
  frame({{4, c + Vec2(0, 1000), true}});
  EXPECT_NEAR(stick->vertical(), 1.0f, 1e-5f);
  frame({{4, c + Vec2(-300, -300), true}});
  // The limit applies to the length and not to each axis, so the diagonal gives about -0.707 on
  // both.
  EXPECT_NEAR(glm::length(stick->value()), 1.0f, 1e-5f);
  EXPECT_LT(stick->horizontal(), 0.0f);
  EXPECT_LT(stick->vertical(), 0.0f);
  // A second finger does not take it over.
  frame({{4, c + Vec2(-300, -300), true}, {5, c, true}});
  EXPECT_LT(stick->horizontal(), 0.0f);
  frame({{4, c + Vec2(-300, -300), false}, {5, c, true}});
  // Letting go returns the knob to zero in the same frame, and finger 5 does not inherit it
  // although it rests on the centre.
  EXPECT_FALSE(stick->held());
  EXPECT_EQ(stick->value(), Vec2(0.0f));
  frame({{5, c + Vec2(10, 0), true}});  // still down, but it began while the stick was taken
  EXPECT_EQ(stick->value(), Vec2(0.0f));
}

TEST_F(JoystickTest, TouchesBeganOutsideTheAreaOrCanceledLeaveItAlone) {
  const Vec2 c = stick->centre;
  // One unit outside the grab radius. Where the touch begins decides the grab, so moving inward
  // later does not help.
  frame({{1, c + Vec2(stick->grabRadius + 1, 0), true}});
  EXPECT_FALSE(stick->held());
  frame({{1, c, true}});  // moved into the area: still not a grab
  EXPECT_FALSE(stick->held());
  // Finger 1 lifts in the same frame as finger 2 begins inside the area; the new touch may still
  // take the stick.
  frame({{1, c, false}, {2, c + Vec2(0, 30), true}});
  EXPECT_TRUE(stick->held());
  frame({});  // finger lost by the platform
  EXPECT_FALSE(stick->held());
  EXPECT_EQ(stick->value(), Vec2(0.0f));
}

TEST_F(JoystickTest, ScriptedValueHoldsUntilReleased) {
  // A length of 2 is cut to 1, as for a finger. The value then counts as held, and the real touch
  // in the next frame does not replace it.
  stick->setValue({0.0f, 2.0f});
  frame({{1, stick->centre + Vec2(50, 0), true}});
  EXPECT_TRUE(stick->held());
  EXPECT_EQ(stick->value(), Vec2(0.0f, 1.0f));
  stick->release();
  EXPECT_EQ(stick->value(), Vec2(0.0f));
  frame({});
  EXPECT_FALSE(stick->held());
}

TEST(ScriptedInputTest, TextScriptPlaysLikeTheBuilderAndFramesAreRandomAccess) {
  // The lines are not in frame order: the stick at frame 1 comes after the key release at frame 4.
  // Comment lines and indentation are accepted.
  ScriptedInput parsed = ScriptedInput::parse(R"(
    # pass, then run right with a finger on the stick
    0 tap Space
    2 key RightShift down
    4 key RightShift up
    1 stick 0.5 -0.25
    3 finger 2 down 100 120
    4 finger 2 move 130.5 120
    6 finger 2 up
  )");
  ScriptedInput built;
  built.tap(0, Key::Space)
      .keyDown(2, Key::RightShift)
      .keyUp(4, Key::RightShift)
      .stick(1, 0.5f, -0.25f)
      .fingerDown(3, 2, {100, 120})
      .fingerMove(4, 2, {130.5f, 120})
      .fingerUp(6, 2);
  // The last event is in frame 6, and frames count from 0.
  EXPECT_EQ(parsed.length(), 7);
  // Runs two frames past the end. The parsed script is played in sequence with next, the built one
  // is read by index, and both must agree.
  for (int n = 0; n < 9; ++n) {
    DeviceFrame a = parsed.next(), b = built.frame(n);
    EXPECT_EQ(a.keys, b.keys) << n;
    EXPECT_EQ(a.stickX, b.stickX) << n;
    // Stops the test here, because the loop below indexes both lists.
    ASSERT_EQ(a.fingers.size(), b.fingers.size()) << n;
    for (size_t i = 0; i < a.fingers.size(); ++i) {
      EXPECT_EQ(a.fingers[i].position, b.fingers[i].position) << n;
      EXPECT_EQ(a.fingers[i].down, b.fingers[i].down) << n;
    }
  }
  DeviceFrame f5 = built.frame(5), f6 = built.frame(6), f7 = built.frame(7);
  EXPECT_TRUE(built.frame(0).key(Key::Space));
  // A tap is down for a single frame, while the stick and the finger position read below hold
  // until a later event changes them.
  EXPECT_FALSE(built.frame(1).key(Key::Space));
  EXPECT_EQ(built.frame(3).stickY, -0.25f);
  ASSERT_EQ(f5.fingers.size(), 1u);
  EXPECT_EQ(f5.fingers[0].position, Vec2(130.5f, 120));
  ASSERT_EQ(f6.fingers.size(), 1u);
  // The lift frame still lists the finger, with down false; it is gone one frame later.
  EXPECT_FALSE(f6.fingers[0].down);
  EXPECT_TRUE(f7.fingers.empty());

  // A drag reaches its end point the frame before the lift.
  ScriptedInput d;
  // Forty units over four frames is 10 per frame: x is 20 at frame 2 and 40 at frame 4, with the
  // lift at frame 5.
  d.drag(0, 1, {0, 0}, {40, 0}, 4);
  EXPECT_EQ(d.frame(2).fingers[0].position, Vec2(20, 0));
  EXPECT_EQ(d.frame(4).fingers[0].position, Vec2(40, 0));
  EXPECT_FALSE(d.frame(5).fingers[0].down);
}

TEST(ScriptedInputTest, BadLinesAreRejectedWithTheirNumber) {
  // In order: unknown key, frame that is not a number, negative frame, missing value, value that
  // is not finite, unknown finger action, unknown command and a surplus word.
  for (const char* text : {"0 key Enter down", "x key Space down", "-1 tap Space", "0 stick 1",
                           "0 stick nan 0", "0 finger 1 wiggle", "0 fly", "0 key Space down now"}) {
    try {
      ScriptedInput::parse(std::string("# header\n") + text);
      // Reached only if parse did not throw. It records a failure and lets the loop try the
      // remaining texts.
      ADD_FAILURE() << "accepted: " << text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
    }
  }
}
