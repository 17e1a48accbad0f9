/*
 * Feeds hand-built SDL events to an SdlDevice and checks the input state that results. Events go
 * in through handle(), and each dev.frame() passed to Input::beginFrame() stands for one game
 * frame, after which the queries on Input are checked. The stick test skips Input and reads the
 * DeviceFrame directly. The number of frame() calls matters, because a press and release that
 * arrive together are reported over two frames.
 */
#include <gtest/gtest.h>

#include "SdlEvents.h"
#include "platform/input/SdlDevice.h"

using namespace platform::input;

using testutil::finger;
using testutil::key;
using testutil::mouse;
using testutil::windowEvent;

TEST(SdlDevice, KeysHeldAndTapsShorterThanAFrame) {
  SdlDevice dev;
  Input in;
  dev.handle(key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL));
  in.beginFrame(dev.frame(), 0.02f);
  EXPECT_TRUE(in.getKeyDown(Key::LeftControl));
  dev.handle(key(SDL_KEYUP, SDL_SCANCODE_LCTRL));
  dev.handle(key(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
  dev.handle(key(SDL_KEYUP, SDL_SCANCODE_SPACE));  // tapped within one frame
  in.beginFrame(dev.frame(), 0.02f);
  EXPECT_TRUE(in.getKeyUp(Key::LeftControl));
  EXPECT_TRUE(in.getKeyDown(Key::Space));
  // No event came in since the last frame: the release of Space was held back until now.
  in.beginFrame(dev.frame(), 0.02f);
  EXPECT_TRUE(in.getKeyUp(Key::Space));
  EXPECT_FALSE(dev.handle(SDL_Event{}));  // not an input event
}

TEST(SdlDevice, FingersAndMouseBecomeTouchesInPixelsFromTheBottomLeft) {
  SdlDevice dev;
  dev.setSize(640, 360, 1280, 720);  // high-DPI: two pixels per window point
  Input in;
  dev.handle(finger(SDL_FINGERDOWN, 9001, 0.25f, 0.75f));
  dev.handle(mouse(SDL_MOUSEBUTTONDOWN, 100, 60));
  in.beginFrame(dev.frame(), 0.02f);
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.touches()[0].fingerId, 0);
  // 0.25 * 1280 = 320, and y is flipped: (1 - 0.75) * 720 = 180.
  EXPECT_EQ(in.touches()[0].position, Vec2(320, 180));
  EXPECT_EQ(in.touches()[1].fingerId, 1);
  // Window points double to (200, 120), then y flips: 720 - 120 = 600.
  EXPECT_EQ(in.touches()[1].position, Vec2(200, 600));
  EXPECT_EQ(in.touches()[1].phase, TouchPhase::Began);

  dev.handle(mouse(SDL_MOUSEMOTION, 110, 60));
  dev.handle(finger(SDL_FINGERUP, 9001, 0.25f, 0.75f));
  in.beginFrame(dev.frame(), 0.02f);
  EXPECT_EQ(in.touch(0)->phase, TouchPhase::Ended);
  EXPECT_EQ(in.touch(1)->phase, TouchPhase::Moved);
  // Ten window points to the right are twenty pixels.
  EXPECT_EQ(in.touch(1)->deltaPosition, Vec2(20, 0));

  // A tap within one frame is seen down, then lifted; the freed id is reused.
  dev.handle(finger(SDL_FINGERDOWN, 42, 0.5f, 0.5f));
  dev.handle(finger(SDL_FINGERUP, 42, 0.5f, 0.5f));
  in.beginFrame(dev.frame(), 0.02f);
  ASSERT_NE(in.touch(0), nullptr);
  EXPECT_EQ(in.touch(0)->phase, TouchPhase::Began);
  in.beginFrame(dev.frame(), 0.02f);
  EXPECT_EQ(in.touch(0)->phase, TouchPhase::Ended);

  // Losing focus lifts everything still held.
  dev.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  in.beginFrame(dev.frame(), 0.02f);
  EXPECT_EQ(in.touch(1)->phase, TouchPhase::Ended);
  in.beginFrame(dev.frame(), 0.02f);
  EXPECT_EQ(in.touchCount(), 0);
}

TEST(SdlDevice, LeftStickWithYUp) {
  SdlDevice dev;
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
  e.caxis.value = -32768;  // pushed up
  dev.handle(e);
  e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  e.caxis.value = 16384;
  dev.handle(e);
  DeviceFrame f = dev.frame();
  EXPECT_FLOAT_EQ(f.stickY, 1.0f);
  // The tolerance accepts a divisor of 32767 or 32768.
  EXPECT_NEAR(f.stickX, 0.5f, 1e-4f);
}
