#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/steering/Context.h"

using namespace platform;
using core::Vec3;
using steering::Context;
using steering::ContextMap;

namespace {

float yawOf(const Vec3& d) { return std::atan2(d.x, d.z) * core::kRad2Deg; }

void expectInRange(const ContextMap& m, const ContextMap::Decision& d) {
  for (int i = 0; i < m.resolution(); ++i) {
    EXPECT_GE(m.interest(i), 0.0f);
    EXPECT_LE(m.interest(i), 1.0f);
    EXPECT_GE(m.danger(i), 0.0f);
    EXPECT_LE(m.danger(i), 1.0f);
    EXPECT_GE(m.decided(i), 0.0f);
    EXPECT_LE(m.decided(i), 1.0f);
  }
  EXPECT_GE(d.strength, 0.0f);
  EXPECT_LE(d.strength, 1.0f);
  if (d.strength > 0.0f) {
    EXPECT_NEAR(core::length(d.direction), 1.0f, 1e-4f);
    EXPECT_EQ(d.direction.y, 0.0f);
  }
}

}  // namespace

TEST(ContextMap, HeadsForTheTargetWithNoDanger) {
  // On a slot and between slots the decided direction follows the target.
  for (float yaw : {0.0f, 45.0f, 30.0f, -100.0f, 170.0f}) {
    ContextMap m(16);
    Vec3 to(std::sin(yaw * core::kDeg2Rad) * 20, 3, std::cos(yaw * core::kDeg2Rad) * 20);
    m.addInterest(to);
    ContextMap::Decision d = m.decide(0.4f);
    EXPECT_NEAR(core::deltaAngle(yawOf(d.direction), yaw), 0.0f, 2.0f) << yaw;
    EXPECT_GT(d.strength, 0.95f) << yaw;
    EXPECT_EQ(d.danger, 0.0f);
    expectInRange(m, d);
  }
}

TEST(ContextMap, SteersAroundABlockerInTheWay) {
  ContextMap m(16);
  m.addInterest({0, 0, 30});
  m.addDanger({0, 0, 3}, 8.0f, 60.0f, 0.6f);
  ContextMap::Decision d = m.decide(0.4f);
  EXPECT_EQ(m.decided(0), 0.0f);  // straight at the blocker is masked
  float yaw = yawOf(d.direction);
  EXPECT_GT(std::fabs(yaw), 30.0f);
  EXPECT_LT(std::fabs(yaw), 80.0f);  // still towards the target, past the blocker's side
  // A blocked way is a moderate decision (the game steers only then), not a free run.
  EXPECT_GT(d.strength, 0.1f);
  EXPECT_LT(d.strength, 0.5f);
  expectInRange(m, d);

  // The tie between both sides goes to the side the object already faces.
  EXPECT_LT(m.decide(0.4f, {-1, 0, 1}).direction.x, 0.0f);
  EXPECT_GT(m.decide(0.4f, {1, 0, 1}).direction.x, 0.0f);

  // A second blocker on the left sends it right.
  m.addDanger({-2, 0, 2}, 8.0f, 60.0f, 0.6f);
  d = m.decide(0.4f, {-1, 0, 1});
  EXPECT_GT(d.direction.x, 0.0f);
  expectInRange(m, d);
}

TEST(ContextMap, FarOrBehindObstaclesLeaveTheRunFreeAndAWallStopsIt) {
  ContextMap m(16);
  m.addInterest({0, 0, 10});
  m.addDanger({0, 0, -2}, 8.0f, 60.0f, 0.6f);  // behind
  m.addDanger({0, 0, 9}, 8.0f, 60.0f, 0.6f);   // out of range
  ContextMap::Decision d = m.decide(0.4f);
  EXPECT_NEAR(yawOf(d.direction), 0.0f, 1.0f);
  EXPECT_GT(d.strength, 0.95f);

  // Surrounded closely: nothing is open.
  ContextMap w(16);
  w.addInterest({0, 0, 10});
  for (int i = 0; i < 8; ++i) {
    float a = i * 45.0f * core::kDeg2Rad;
    w.addDanger({std::sin(a) * 1.5f, 0, std::cos(a) * 1.5f}, 8.0f, 60.0f, 0.6f);
  }
  d = w.decide(0.4f);
  EXPECT_EQ(d.strength, 0.0f);
  EXPECT_EQ(d.direction, Vec3(0.0f));
  expectInRange(w, d);

  // Degenerate inputs add nothing.
  ContextMap z(8);
  z.addInterest({0, 5, 0});
  z.addDanger({0, 0, 0}, 8.0f, 60.0f, 0.6f);
  z.addDanger({0, 0, 1}, 0.0f, 60.0f, 0.6f);
  EXPECT_EQ(z.decide(0.4f).strength, 0.0f);
  EXPECT_EQ(ContextMap(1000).resolution(), steering::kMaxSlots);
}

class ContextScene : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.registerScene("s", [this](core::Scene& s) {
      player = &s.createObject("cpu");
      player->setTag("OponentTeam");
      goal = &s.createObject("goal");
      goal->transform().setPosition({0, 0, 40});
      blocker = &s.createObject("defender");
      blocker->setTag("PlayerTeam1");
      blocker->transform().setPosition({0, 0, 3});
      auto& station = s.createObject("AIStation");
      ctx = &station.addComponent<Context>();
      ctx->target = goal;
      ctx->obstacleTag = "PlayerTeam1";
    });
    ASSERT_TRUE(engine.loadSceneNow("s"));
  }
  core::Engine engine;
  core::GameObject* player = nullptr;
  core::GameObject* goal = nullptr;
  core::GameObject* blocker = nullptr;
  Context* ctx = nullptr;
};

TEST_F(ContextScene, DecidesForTheAssignedObjectEveryFrame) {
  engine.step(0.02f);
  // Nobody assigned yet: no decision.
  ASSERT_EQ(ctx->decidedValues().size(), 2u);
  EXPECT_EQ(ctx->decidedValues()[0], 0.0f);

  ctx->setSelf(player);
  engine.step(0.02f);
  EXPECT_EQ(ctx->self(), player);
  float v = ctx->decidedValues()[0];
  EXPECT_GT(v, 0.1f);
  EXPECT_LT(v, 0.5f);
  EXPECT_GT(std::fabs(ctx->decidedDirection().x), 0.3f);
  EXPECT_GT(ctx->decidedDirection().z, 0.0f);
  EXPECT_EQ(ctx->decision().direction, ctx->decidedDirection());

  // The defender steps aside: a free run straight at goal.
  blocker->transform().setPosition({6, 0, -4});
  engine.step(0.02f);
  EXPECT_GT(ctx->decidedValues()[0], 0.95f);
  EXPECT_NEAR(ctx->decidedDirection().z, 1.0f, 1e-3f);

  // The context follows whichever object is assigned; a destroyed one yields nothing.
  auto& other = engine.scene()->createObject("cpu2");
  other.transform().setPosition({0, 0, 50});
  ctx->setSelf(&other);
  engine.step(0.02f);
  EXPECT_LT(ctx->decidedDirection().z, -0.9f);  // the goal is behind it
  engine.scene()->destroy(other);
  engine.step(0.02f);
  engine.step(0.02f);
  EXPECT_EQ(ctx->self(), nullptr);
  EXPECT_EQ(ctx->decidedValues()[0], 0.0f);
}
