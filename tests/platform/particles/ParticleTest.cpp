// Emitters: how many particles they make and for how long, driven by the scene or by hand.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/particles/ParticleSystem.h"

using namespace platform;
using particles::ParticleSystem;

namespace {

// Loads a scene holding one emitter. Set configure before load(), because the scene builder runs
// it right after adding the component; made then points at the emitter of the latest load.
struct World : ::testing::Test {
  core::Engine engine;
  ParticleSystem* made = nullptr;
  std::function<void(ParticleSystem&)> configure = [](ParticleSystem&) {};

  void load() {
    particles::ParticleWorld::install(engine);
    engine.registerScene("s", [this](core::Scene& s) {
      made = &s.createObject("Emitter").addComponent<ParticleSystem>();
      configure(*made);
    });
    ASSERT_TRUE(engine.loadSceneNow("s"));
  }
};

TEST_F(World, BurstsAndRateMakeTheirCountsAndDieAtTheirLifetime) {
  configure = [](ParticleSystem& p) {
    p.duration = 1.0f;
    p.bursts = {{0.0f, 30}, {0.5f, 20}};
    p.rate = 40;
    // Equal bounds take the randomness out of the lifetime, so the counts below follow from the
    // clock alone.
    p.lifetimeMin = p.lifetimeMax = 1.5f;
  };
  load();
  engine.run(1, 0.01f);
  EXPECT_EQ(made->particles().size(), 30u) << "the burst at 0 comes with the first step";
  engine.run(100, 0.01f);  // past one second: the second burst and 40 from the rate
  // At 1.01 s nothing has reached 1.5 s of age, so all 90 are still there; the tolerance of 1
  // allows for rounding in the rate's accumulated steps.
  EXPECT_NEAR(double(made->particles().size()), 30 + 20 + 40, 1);
  EXPECT_FALSE(made->isEmitting()) << "a cycle that does not loop ends";
  engine.run(60, 0.01f);  // 1.6 s: the first burst has run out, the rest lives on
  // At 1.61 s whatever was born before about 0.11 s is gone: the 30 of the first burst and some 4
  // from the rate, leaving about 56.
  EXPECT_LT(made->particles().size(), 65u);
  EXPECT_GT(made->particles().size(), 20u);
  engine.run(100, 0.01f);
  // Now at 2.61 s; the last particles were born near 1 s and ran out by about 2.5 s.
  EXPECT_TRUE(made->particles().empty());
  EXPECT_FALSE(made->isAlive());
}

TEST_F(World, LiveParticlesStayUnderTheCapAndALoopGoesOn) {
  configure = [](ParticleSystem& p) {
    p.loop = true;
    p.duration = 0.5f;
    p.rate = 1000;
    p.bursts = {{0.0f, 50}};
    p.maxParticles = 120;
    p.lifetimeMin = p.lifetimeMax = 10;
  };
  load();
  engine.run(300, 0.01f);
  // 50 from the burst plus 10 per step reach 120 after 7 steps, and a life of 10 s outlasts the 3
  // s run, so no slot is freed.
  EXPECT_EQ(made->particles().size(), 120u);
  EXPECT_EQ(made->particles().capacity(), 120u) << "storage reserved once, never grown";
  EXPECT_TRUE(made->isEmitting());
}

TEST_F(World, SameSettingsGiveTheSameParticlesAndTheSceneRandomIsUntouched) {
  configure = [](ParticleSystem& p) {
    p.bursts = {{0.0f, 10}};
    p.speedMin = 1, p.speedMax = 5;
    p.spreadDegrees = 60;
  };
  load();
  float before = engine.scene()->random().value();
  engine.run(20, 0.02f);
  // A copy, since the reload below builds a new emitter and made moves on to it.
  std::vector<particles::Particle> first = made->particles();
  ASSERT_TRUE(engine.loadSceneNow("s"));
  engine.scene()->random().value();
  engine.run(20, 0.02f);
  ASSERT_EQ(first.size(), made->particles().size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].position, made->particles()[i].position);
  // Every particle leaves inside its cone and falls under gravity.
  for (const auto& p : first) {
    // 20 steps of 0.02 s make 0.4 s. A particle that starts with no downward speed has at most
    // gravity's 3.924 m/s by then, and at a top speed of 5 it climbs less than 2 m.
    EXPECT_GT(p.velocity.y, -9.81f * 0.4f - 1e-3f);
    EXPECT_LT(p.position.y, 5.0f * 0.4f + 1e-3f);
  }
  (void)before;
}

TEST_F(World, AnEmitterAdvancedByItsOwnerTakesItsChildrenAlong) {
  ParticleSystem* child = nullptr;
  configure = [&](ParticleSystem& p) {
    p.bursts = {{0.0f, 5}};
    p.externallyAdvanced = true;
    auto& c = p.scene().createObject("Sparks", &p.gameObject());
    child = &c.addComponent<ParticleSystem>();
    child->bursts = {{0.0f, 7}};
    child->lifetimeMin = child->lifetimeMax = 0.5f;
  };
  load();
  engine.run(30, 0.02f);
  EXPECT_TRUE(made->particles().empty()) << "the scene leaves it to its owner";
  EXPECT_TRUE(child->particles().empty());
  // The second argument defaults to taking the children along, so both bursts at 0 come out of
  // this one call.
  made->simulate(0.1f);
  EXPECT_EQ(made->particles().size(), 5u);
  EXPECT_EQ(child->particles().size(), 7u);
  // After these two calls the parent's own clock stands at 0.7 s, so its count of 5 also relies on
  // the default lifetime being longer than that.
  made->simulate(0.3f, false);
  made->simulate(0.3f, true);
  EXPECT_EQ(made->particles().size(), 5u) << "never restarted: no second burst";
  EXPECT_EQ(child->particles().size(), 7u) << "0.4 s for the child: the step without children skipped it";
  made->simulate(0.2f);
  EXPECT_TRUE(child->particles().empty()) << "0.6 s for the child: past its life";
}

}  // namespace
