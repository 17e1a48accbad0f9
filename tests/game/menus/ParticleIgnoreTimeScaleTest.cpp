// An effect that keeps going by real time while the game's time stands still.
#include <gtest/gtest.h>

#include "game/menus/ParticleIgnoreTimeScale.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/particles/ParticleSystem.h"

using namespace platform;
using particles::ParticleSystem;

TEST(ParticleIgnoreTimeScale, KeepsMovingAtRealSpeedWhenTheGameIsStopped) {
  core::Engine engine;
  particles::ParticleWorld::install(engine);
  ParticleSystem *real = nullptr, *scaled = nullptr;
  auto setUp = [](ParticleSystem& p) {
    p.bursts = {{0.0f, 1}};
    p.speedMin = p.speedMax = 2;
    p.spreadDegrees = 0;
    p.gravity = {0, 0, 0};
    p.lifetimeMin = p.lifetimeMax = 100;
  };
  engine.registerScene("pause", [&](core::Scene& s) {
    s.time().timeScale = 0;  // the pause panel
    auto& a = s.createObject("Real");
    real = &a.addComponent<ParticleSystem>();
    setUp(*real);
    a.addComponent<menus::ParticleIgnoreTimeScale>();
    scaled = &s.createObject("Scaled").addComponent<ParticleSystem>();
    setUp(*scaled);
  });
  ASSERT_TRUE(engine.loadSceneNow("pause"));
  engine.run(1, 0.02f);  // start: the time of reference
  ASSERT_EQ(real->particles().size(), 1u);
  float y0 = real->particles()[0].position.y;
  engine.run(50, 0.02f);  // one real second
  EXPECT_NEAR(real->particles()[0].position.y - y0, 2.0f, 1e-3f) << "2 m/s for one real second";
  ASSERT_EQ(scaled->particles().size(), 1u);
  EXPECT_EQ(scaled->particles()[0].age, 0.0f) << "the game's own effects wait with the game";
  EXPECT_FLOAT_EQ(engine.scene()->time().time, 0.0f);

  // Back at normal speed it still runs by real time, once per frame and never restarted.
  engine.scene()->time().timeScale = 1;
  engine.run(50, 0.02f);
  EXPECT_NEAR(real->particles()[0].position.y - y0, 4.0f, 1e-3f);
  EXPECT_EQ(real->particles().size(), 1u);
}
