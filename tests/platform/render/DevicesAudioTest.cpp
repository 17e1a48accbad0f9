/*
 * Feeds hand-made SDL events to Devices and reads the resulting keys and fingers from frame(),
 * then checks the synthesised sounds and when Audio plays them. Reading a frame also moves finger
 * state on, so the number and order of frame() calls matter. The playback tests listen to nothing:
 * they compare the played() count after queued clips or ball movements.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "SdlEvents.h"
#include "platform/core/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/render/Audio.h"
#include "platform/render/Devices.h"

using namespace platform::render;
using platform::input::Key;

using testutil::finger;
using testutil::padButton;
using testutil::windowEvent;

TEST(Devices, PadButtonsPressTheActionKeys) {
  struct Case {
    int button;
    Key key;
  } cases[] = {{SDL_CONTROLLER_BUTTON_A, Key::Space},
               {SDL_CONTROLLER_BUTTON_B, Key::RightShift},
               {SDL_CONTROLLER_BUTTON_X, Key::LeftControl},
               {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Key::RightControl}};
  for (auto& c : cases) {
    // A fresh Devices for each button, so a key left down by one case cannot help the next.
    Devices d;
    d.handle(padButton(c.button, true));
    EXPECT_TRUE(d.frame().keys[size_t(c.key)]);
    d.handle(padButton(c.button, false));
    EXPECT_FALSE(d.frame().keys[size_t(c.key)]);
  }
  // Key::Count is the answer for a button without an action key.
  EXPECT_EQ(Devices::keyForButton(SDL_CONTROLLER_BUTTON_Y), Key::Count);
}

TEST(Devices, FocusLossIsThePauseAndReleasesHeldButtons) {
  Devices d;
  d.handle(padButton(SDL_CONTROLLER_BUTTON_A, true));
  EXPECT_EQ(d.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)), Devices::Focus::Lost);
  // The button was never released by an event. Focus loss has to clear it, or the key would stay
  // down if the release went elsewhere.
  EXPECT_FALSE(d.frame().keys[size_t(Key::Space)]);
  EXPECT_EQ(d.handle(windowEvent(SDL_WINDOWEVENT_MINIMIZED)), Devices::Focus::Lost);
  EXPECT_EQ(d.handle(windowEvent(SDL_WINDOWEVENT_RESTORED)), Devices::Focus::Gained);
  EXPECT_EQ(d.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)), Devices::Focus::Gained);
  EXPECT_EQ(d.handle(windowEvent(SDL_WINDOWEVENT_MOVED)), Devices::Focus::None);
}

TEST(Devices, FingersArePixelsFromTheBottomLeftOfTheDrawable) {
  Devices d;
  // Drawable size first, then window size. SDL gives finger positions as fractions from the top
  // left, so (0.25, 0.25) becomes x = 0.25 * 1600 = 400 and y = (1 - 0.25) * 1200 = 900.
  d.setSizes(1600, 1200, 800, 600);  // a high-DPI window
  d.handle(finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f));
  d.handle(finger(SDL_FINGERDOWN, 8, 1.0f, 1.0f));
  const auto& f = d.frame();
  ASSERT_EQ(f.fingers.size(), 2u);
  EXPECT_FLOAT_EQ(f.fingers[0].position.x, 400.0f);
  EXPECT_FLOAT_EQ(f.fingers[0].position.y, 900.0f);
  EXPECT_FLOAT_EQ(f.fingers[1].position.x, 1600.0f);
  EXPECT_FLOAT_EQ(f.fingers[1].position.y, 0.0f);
  d.handle(finger(SDL_FINGERUP, 7, 0.25f, 0.25f));
  const auto& g = d.frame();
  // The lifted finger stays in this frame with down unset, so a release can be noticed. An extra
  // frame() call before this one would use up that report.
  auto lifted = std::count_if(g.fingers.begin(), g.fingers.end(), [](auto& x) { return !x.down; });
  EXPECT_EQ(lifted, 1);
  EXPECT_EQ(d.frame().fingers.size(), 1u);  // reported lifted once, then gone
}

TEST(Sound, SynthesisedSoundsAreAudibleAndBounded) {
  for (Sound s : {Sound::Whistle, Sound::Kick, Sound::Cheer}) {
    std::vector<float> v = synthesise(s, 48000);
    // Also keeps the division by v.size() below from meeting an empty buffer.
    ASSERT_GT(v.size(), 4800u);
    float peak = 0, energy = 0;
    for (float x : v) {
      peak = std::max(peak, std::fabs(x));
      energy += x * x;
    }
    EXPECT_GT(peak, 0.9f);
    EXPECT_LE(peak, 1.0f);
    // The root mean square rules out silence with a lone spike: a single sample of 1 among 48000
    // gives only about 0.005.
    EXPECT_GT(std::sqrt(energy / float(v.size())), 0.01f);
    // Samples are compared exactly, so any noise in a sound must start from the same state on
    // every call.
    EXPECT_EQ(synthesise(s, 48000), v);  // the same every run
  }
  struct Case {
    const char* clip;
    Sound sound;
  } cases[] = {{"whistle", Sound::Whistle}, {"soundWhish", Sound::Whistle}, {"goal", Sound::Cheer},
               {"soundGoal", Sound::Cheer}, {"kick", Sound::Kick},          {"pass", Sound::Kick}};
  for (auto& c : cases) EXPECT_EQ(soundForClip(c.clip), c.sound) << c.clip;
}

TEST(Sound, QueuedPlaysAreDrainedAndOnlyActiveObjectsSound) {
  platform::core::Engine engine;
  engine.registerScene("s", [](platform::core::Scene& s) {
    s.createObject("a").addComponent<platform::core::AudioSource>();
    auto& b = s.createObject("b");
    b.addComponent<platform::core::AudioSource>();
    b.setActive(false);
  });
  ASSERT_TRUE(engine.loadSceneNow("s"));
  auto* a = engine.scene()->find("a")->getComponent<platform::core::AudioSource>();
  // b is inactive, hence the lookup that includes inactive objects.
  auto* b = engine.scene()->findIncludingInactive("b")->getComponent<platform::core::AudioSource>();
  a->playOneShot("whistle");
  a->playOneShot("kick");
  b->playOneShot("goal");
  Audio audio;  // dummy driver in tests, or none: both must work
  audio.playQueued(*engine.scene());
  EXPECT_TRUE(a->pending().empty());
  // The silent queue is emptied too, so the clip cannot sound late once b becomes active. Of three
  // queued plays, only the two from a are counted.
  EXPECT_TRUE(b->pending().empty());
  EXPECT_EQ(audio.played(), 2);
  // Volume is limited to 1 at the top.
  audio.setVolume(3.0f);
  EXPECT_FLOAT_EQ(audio.volume(), 1.0f);
}

TEST(Sound, TheBallIsHeardWhenStruckNotWhenCarriedOrPlaced) {
  Audio audio;
  // Only the address matters here: it tells ballMoved which ball it is following.
  int ball = 0;
  const float dt = 1.0f / 60;
  platform::core::Vec3 p(0, 0.11f, 0);
  // The ball moves in physics steps of 0.02 s, seen in frames of 1/60 s.
  float t = 0, speed = 4;  // carried at 4 m/s
  // A frame is shorter than a physics step, so it covers either no step or one. At 4 m/s the ball
  // therefore seems to stand still in some frames and to move 0.08 m in others, which looks like
  // 4.8 m/s. That flicker must not pass for a strike. Time and position carry over between calls.
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      float before = std::floor(t / 0.02f);
      t += dt;
      float steps = std::floor(t / 0.02f) - before;
      p += platform::core::Vec3(0, 0, speed * 0.02f * steps);
      audio.ballMoved(&ball, p, dt);
    }
  };
  frames(60);
  EXPECT_EQ(audio.played(), 0) << "a carried ball";
  speed = 20;  // struck
  // Half a second at the new speed must give one sound, not one for each frame.
  frames(30);
  EXPECT_EQ(audio.played(), 1);
  speed = 18;  // rolling on
  frames(60);
  EXPECT_EQ(audio.played(), 1);
  // The ball has rolled about 32 m by now, so this one-frame jump looks like an enormous speed and
  // must still stay silent.
  p = platform::core::Vec3(0, 0.11f, 0);  // put back on the spot
  speed = 0;
  frames(30);
  EXPECT_EQ(audio.played(), 1);
  int other = 0;
  audio.ballMoved(&other, platform::core::Vec3(30, 0, 0), dt);  // a new ball starts afresh
  EXPECT_EQ(audio.played(), 1);
}
