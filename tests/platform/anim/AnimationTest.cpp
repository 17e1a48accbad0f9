#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "GameClips.h"
#include "platform/anim/Animation.h"
#include "platform/core/Engine.h"

using namespace platform;
using anim::Animation;
using anim::ClipLibrary;
using anim::Part;

namespace {

// Small library: "kick" 1 s one-shot, "walk" 0.5 s loop, "wave" 2 s one-shot.
const ClipLibrary& testLibrary() {
  static const ClipLibrary lib = ClipLibrary::fromJson(R"({"clips":[
    {"name":"kick","length":1.0,"keys":[{"t":0,"rot":{"UpperLegR":[40,0,0]}},{"t":1,"rot":{"UpperLegR":[-40,0,0]}}]},
    {"name":"walk","length":0.5,"loop":true,"keys":[{"t":0,"hips":[0,0,0]},{"t":0.25,"hips":[0,0.1,0]}]},
    {"name":"wave","length":2.0,"keys":[{"t":0}]}
  ]})");
  return lib;
}

void run(Animation& a, float seconds, float dt = 0.02f) {
  for (float t = 0; t < seconds - 1e-6f; t += dt) a.advance(dt);
}

}  // namespace

TEST(Animation, NonLoopingClipStopsAtItsEndWithNormalizedTimeAtLeastOne) {
  Animation a(&testLibrary());
  ASSERT_TRUE(a.play("kick"));
  run(a, 0.5f);
  EXPECT_TRUE(a.isPlaying("kick"));
  EXPECT_NEAR(a.state("kick")->normalizedTime(), 0.5f, 1e-3f);
  run(a, 0.6f);
  EXPECT_FALSE(a.isPlaying());
  EXPECT_FALSE(a.isPlaying("kick"));
  EXPECT_GE(a.state("kick")->normalizedTime(), 1.0f);
  EXPECT_FLOAT_EQ(a.state("kick")->time, 1.0f);
  // The pose holds the end of the stopped clip instead of snapping back.
  EXPECT_NEAR(a.pose().rotation[static_cast<int>(Part::UpperLegR)].x, -40.0f, 1e-3f);
}

TEST(Animation, LoopingClipKeepsPlayingAndCounting) {
  Animation a(&testLibrary());
  a.play("walk");
  run(a, 1.3f);
  EXPECT_TRUE(a.isPlaying("walk"));
  EXPECT_NEAR(a.state("walk")->normalizedTime(), 2.6f, 1e-3f);
  // 1.3 s is 0.3 s into the third cycle: hips come down from 0.1 at 0.25 towards 0 at 0.5.
  EXPECT_NEAR(a.pose().hipsOffset.y, 0.1f * (1.0f - 0.05f / 0.25f), 1e-3f);
}

TEST(Animation, SpeedZeroFreezesAndSpeedScales) {
  Animation a(&testLibrary());
  a.play("kick");
  a.state("kick")->time = 0.1f;
  a.state("kick")->speed = 0.0f;
  run(a, 3.0f);
  EXPECT_TRUE(a.isPlaying("kick"));
  EXPECT_FLOAT_EQ(a.state("kick")->time, 0.1f);
  // Playing it again without restart keeps the held time; then it runs at double speed.
  a.play("kick", false);
  a.state("kick")->speed = 2.0f;
  run(a, 0.2f);
  EXPECT_NEAR(a.state("kick")->time, 0.5f, 1e-3f);
  // The speed belongs to the clip and survives stops and restarts.
  a.stop();
  a.play("kick");
  EXPECT_FLOAT_EQ(a.state("kick")->speed, 2.0f);
}

TEST(Animation, RestartVersusKeep) {
  Animation a(&testLibrary());
  a.play("walk");
  run(a, 0.3f);
  a.play("walk", false);
  EXPECT_NEAR(a.state("walk")->time, 0.3f, 1e-3f);
  a.play("walk");
  EXPECT_FLOAT_EQ(a.state("walk")->time, 0.0f);
  // Keep only applies to the clip that is playing: a stopped clip starts from 0.
  run(a, 0.2f);
  a.play("kick", false);
  EXPECT_TRUE(a.isPlaying("kick"));
  EXPECT_FALSE(a.isPlaying("walk"));
  EXPECT_FLOAT_EQ(a.state("kick")->time, 0.0f);
}

TEST(Animation, QueuedClipStartsWhenTheCurrentEnds) {
  Animation a(&testLibrary());
  a.play("kick");
  ASSERT_TRUE(a.queue("wave"));
  run(a, 0.9f);
  EXPECT_TRUE(a.isPlaying("kick"));
  run(a, 0.2f);
  EXPECT_TRUE(a.isPlaying("wave"));
  EXPECT_NEAR(a.state("wave")->time, 0.1f, 1e-3f);  // the frame's leftover carries over

  // Queued with nothing playing: starts at once.
  Animation b(&testLibrary());
  b.queue("wave");
  EXPECT_TRUE(b.isPlaying("wave"));

  // Behind a loop: starts at the end of the loop's current cycle.
  Animation c(&testLibrary());
  c.play("walk");
  run(c, 0.6f);
  c.queue("kick");
  run(c, 0.3f);
  EXPECT_TRUE(c.isPlaying("walk"));
  run(c, 0.2f);
  EXPECT_TRUE(c.isPlaying("kick"));

  // play() drops the queue.
  Animation d(&testLibrary());
  d.play("kick");
  d.queue("wave");
  d.play("walk");
  run(d, 2.0f);
  EXPECT_TRUE(d.isPlaying("walk"));
}

TEST(Animation, StopAndUnknownNames) {
  Animation a(&testLibrary());
  EXPECT_FALSE(a.play("nope"));
  EXPECT_FALSE(a.queue("nope"));
  EXPECT_EQ(a.state("nope"), nullptr);
  EXPECT_FALSE(a.isPlaying());
  a.play("walk");
  EXPECT_FALSE(a.play("nope"));
  EXPECT_TRUE(a.isPlaying("walk"));
  a.stop("kick");  // not playing: nothing changes
  EXPECT_TRUE(a.isPlaying("walk"));
  a.stop("walk");
  EXPECT_FALSE(a.isPlaying());
  EXPECT_FLOAT_EQ(a.state("walk")->time, 0.0f);
  // State addresses stay valid while more states are created.
  anim::AnimationState* kick = a.state("kick");
  a.state("walk");
  a.state("wave");
  EXPECT_EQ(kick, a.state("kick"));
}

TEST(Animation, WithoutALibraryUsesTheEnginesOrRefusesToAttach) {
  core::Engine engine;
  engine.registerScene("s", [](core::Scene& s) { s.createObject("a").addComponent<Animation>(); });
  EXPECT_THROW(engine.loadSceneNow("s"), std::runtime_error);

  ClipLibrary own = ClipLibrary::fromJson(R"({"clips":[{"name":"nod","length":0.5,"keys":[{"t":0}]}]})");
  engine.services().set<ClipLibrary>(&own);
  ASSERT_TRUE(engine.loadSceneNow("s"));
  Animation* a = engine.scene()->find("a")->getComponent<Animation>();
  EXPECT_EQ(&a->library(), &own);
  EXPECT_TRUE(a->play("nod"));
  EXPECT_FALSE(a->play("kick"));
}

TEST(Animation, SystemAdvancesActiveObjectsOfTheScene) {
  core::Engine engine;
  anim::AnimationSystem::install(engine);
  Animation* on = nullptr;
  Animation* off = nullptr;
  engine.registerScene("s", [&](core::Scene& s) {
    on = &s.createObject("on").addComponent<Animation>(&testLibrary());
    auto& hidden = s.createObject("off");
    off = &hidden.addComponent<Animation>(&testLibrary());
    hidden.setActive(false);
  });
  ASSERT_TRUE(engine.loadSceneNow("s"));
  on->play("kick");
  off->play("kick");
  engine.run(10, 0.02f);
  EXPECT_NEAR(on->state("kick")->time, 0.2f, 1e-3f);
  EXPECT_FLOAT_EQ(off->state("kick")->time, 0.0f);

  // A player taken away, alone or with its object, leaves the system; the others go on.
  core::Scene& s = *engine.scene();
  auto& later = s.createObject("later").addComponent<Animation>(&testLibrary());
  later.play("kick");
  s.destroy(*on);
  s.destroy(off->gameObject());
  engine.run(5, 0.02f);
  EXPECT_NEAR(later.state("kick")->time, 0.1f, 1e-3f);
}

TEST(ClipLibrary, RejectsMalformedClipsWithTheirName) {
  struct Case {
    const char* json;
    const char* mentions;
  };
  const Case cases[] = {
      {"not json", "JSON"},
      {R"({"clips":{}})", "clips"},
      {R"({"clips":[{"length":1,"keys":[{"t":0}]}]})", "no name"},
      {R"({"clips":[{"name":"a","length":0,"keys":[{"t":0}]}]})", "\"a\""},
      {R"({"clips":[{"name":"a","length":1,"keys":[]}]})", "at least one key"},
      {R"({"clips":[{"name":"a","length":1,"keys":[{"t":0.5},{"t":0.2}]}]})", "previous key"},
      {R"({"clips":[{"name":"a","length":1,"keys":[{"t":2}]}]})", "outside"},
      {R"({"clips":[{"name":"a","length":1,"keys":[{"t":0,"rot":{"Tail":[0,0,0]}}]}]})", "Tail"},
      {R"({"clips":[{"name":"a","length":1,"keys":[{"t":0,"hips":[0,0]}]}]})", "hips"},
      {R"({"clips":[{"name":"a","length":1,"keys":[{"t":0}]},{"name":"a","length":1,"keys":[{"t":0}]}]})",
       "twice"},
  };
  for (const Case& c : cases) {
    try {
      ClipLibrary::fromJson(c.json);
      ADD_FAILURE() << "accepted: " << c.json;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
  }
}

TEST(ClipLibrary, StandardHasEveryClipOfTheGame) {
  const ClipLibrary& lib = testutil::gameClips();
  const char* names[] = {"rest",
                         "running",
                         "running_ball",
                         "starting",
                         "starting_ball",
                         "pass",
                         "shoot",
                         "strike_forward",
                         "heading_fullscale",
                         "jump_backwards_bucle",
                         "fight",
                         "compas",
                         "turn",
                         "runToTurn",
                         "tackle",
                         "tackle2_sm",
                         "stumble",
                         "spin2",
                         "LeftTurn",
                         "RightTurn",
                         "forward_right",
                         "forward_left",
                         "ne_sau",
                         "saque_banda",
                         "backwards",
                         "saque_esquina",
                         "goalkeeper_rest",
                         "goalkeeper_get_ball_front",
                         "goalkeeper_catch_ball",
                         "goalkeeper_throw_out",
                         "goalkeeper_clear_left_up",
                         "goalkeeper_clear_right_up",
                         "goalkeeper_clear_left_down",
                         "goalkeeper_clear_right_down"};
  for (const char* n : names) {
    const anim::Clip* c = lib.find(n);
    ASSERT_NE(c, nullptr) << n;
    EXPECT_GT(c->length, 0.0f) << n;
  }
  // Idles and runs loop; every clip the game waits on must end.
  for (const char* n : {"rest", "running", "running_ball", "goalkeeper_rest"})
    EXPECT_TRUE(lib.find(n)->loop) << n;
  for (const auto& [name, clip] : lib.clips()) {
    if (name != "rest" && name != "running" && name != "running_ball" && name != "goalkeeper_rest") {
      EXPECT_FALSE(clip.loop) << name;
    }
  }
}

TEST(ClipLibrary, StandardMotionsAreVisible) {
  const ClipLibrary& lib = testutil::gameClips();
  auto legR = [](const anim::Pose& p) { return p.rotation[static_cast<int>(Part::UpperLegR)].x; };
  // A shot swings the right leg harder than a pass.
  auto swing = [&](const char* n) {
    const anim::Clip* c = lib.find(n);
    float lo = 1e9f, hi = -1e9f;
    for (float t = 0; t <= c->length; t += 0.01f) {
      lo = std::min(lo, legR(c->sample(t)));
      hi = std::max(hi, legR(c->sample(t)));
    }
    return hi - lo;
  };
  EXPECT_GT(swing("pass"), 40.0f);
  EXPECT_GT(swing("shoot"), swing("pass"));
  // A slide tackle goes low; dives throw the keeper sideways, to their own side.
  float lowest = 0, right = 0, left = 0;
  for (float t = 0; t <= 1.2f; t += 0.01f) {
    lowest = std::min(lowest, lib.find("tackle")->sample(t).hipsOffset.y);
    right = std::max(right, lib.find("goalkeeper_clear_right_up")->sample(t).hipsOffset.x);
    left = std::min(left, lib.find("goalkeeper_clear_left_down")->sample(t).hipsOffset.x);
  }
  EXPECT_LT(lowest, -0.2f);
  EXPECT_GT(right, 0.2f);
  EXPECT_LT(left, -0.2f);
  // Keys interpolate Euler angles as numbers: a step of half a turn or more between two
  // keys (or across a loop's wrap) would swing a part the long way round.
  for (const auto& [name, clip] : lib.clips()) {
    for (size_t k = 0; k < clip.keys.size(); ++k) {
      size_t next = k + 1;
      if (next == clip.keys.size()) {
        if (!clip.loop) break;
        next = 0;
      }
      for (int p = 0; p < anim::kPartCount; ++p)
        for (int axis = 0; axis < 3; ++axis)
          EXPECT_LT(std::fabs(clip.keys[next].pose.rotation[p][axis] - clip.keys[k].pose.rotation[p][axis]),
                    180.0f)
              << name << " key " << k << " part " << anim::partName(static_cast<Part>(p));
    }
  }
  // Throw-in: both arms over the head in the held pose.
  anim::Pose held = lib.find("saque_banda")->sample(0.1f);
  EXPECT_LT(held.rotation[static_cast<int>(Part::UpperArmL)].x, -150.0f);
  EXPECT_LT(held.rotation[static_cast<int>(Part::UpperArmR)].x, -150.0f);
}
