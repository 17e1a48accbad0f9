/*
 * Checks how a steering context's decision reaches a CPU player through the controller that links
 * them. The fixture builds the pitch with both components disabled, so a decision is made only
 * when a test calls decide(), which evaluates the context and then runs one fixed update of the
 * controller. The tests then read the player's AI flag, state and heading to see who is in charge
 * of the run.
 */
#include "game/players/OponentControllers.h"
#include "game/players/PitchFixture.h"
#include "platform/steering/Context.h"

using namespace players::testing;
using match::Player_State;
using platform::core::Vec3;

namespace {

struct Glue : PitchFixture {
  platform::steering::Context* ctx = nullptr;
  players::OponentControllers* glue = nullptr;
  players::Player_Script* cpu = nullptr;
  // A CPU ball carrier at the origin running towards -z, the user's goal 40 ahead; with
  // `blocked` a user player stands 3 m in his way.
  void setUp(bool blocked, float control) {
    build();
    cpu = &addPlayer("Cpu", "OponentTeam", {0, 0, 0}, 180.0f);
    if (blocked) addPlayer("Blocker", "PlayerTeam1", {0, 0, -3});
    auto& o = scene->createObject("AIStation");
    ctx = &o.addComponent<platform::steering::Context>();
    ctx->useTargetPoint = true;
    ctx->targetPoint = {0, 0, -40};
    ctx->obstacleTag = "PlayerTeam1";
    ctx->enabled = false;  // decided by hand below
    glue = &o.addComponent<players::OponentControllers>();
    glue->AimContext = ctx;
    glue->enabled = false;
    scene->awakePending();
    // This frame also runs the player's own behaviour, so his heading, state and timers are set
    // after it.
    step(1);
    ctx->refreshObstacles();
    cpu->transform().setRotation(platform::core::euler(0, 180, 0));
    cpu->Control = control;
    cpu->state = Player_State::OPONENT_ATTACK;
    cpu->temporallyUnselectable = false;
    cpu->timeToBeSelectable = -1.0f;
    // Makes the player the context's self, so it has to come before decide().
    glue->ChangeContext(&cpu->gameObject());
  }
  float decide() {
    ctx->evaluate();
    glue->fixedUpdate();
    return ctx->decidedValues()[0];
  }
};

}  // namespace

TEST_F(Glue, AFreeRunLeavesTheDribbleToThePlayer) {
  setUp(/*blocked=*/false, 1.0f);
  EXPECT_EQ(ctx->self(), &cpu->gameObject());
  // Raised first, so that finding it false shows the controller cleared it.
  cpu->AI = true;
  float v = decide();
  EXPECT_GE(v, 0.5f);
  EXPECT_FALSE(cpu->AI);
  EXPECT_EQ(cpu->state, Player_State::OPONENT_ATTACK);
}

TEST_F(Glue, ABlockedWayHandsTheRunToTheControllerWhichTurnsThePlayer) {
  setUp(/*blocked=*/true, 1.0f);
  Vec3 before = cpu->transform().forward();
  float v = decide();
  ASSERT_GT(v, 0.1f);
  ASSERT_LT(v, 0.5f);
  EXPECT_TRUE(cpu->AI);
  // Control 1: only turned, never the turn or spin moves
  EXPECT_EQ(cpu->state, Player_State::OPONENT_ATTACK);
  float turned = platform::core::angle(before, cpu->transform().forward());
  Vec3 dir = platform::core::normalized(ctx->decidedDirection());
  float a = platform::core::angle(dir, before);
  // One update covers a fortieth of the angle: a decision 40 degrees off turns him 1 degree.
  EXPECT_NEAR(turned, a * 0.25f * 0.02f * 5.0f, 0.05f);
  // and it turns towards the decided side
  float sideDecided = platform::core::signedAngle(before, dir, platform::core::vec3::up);
  float sideTurned =
      platform::core::signedAngle(before, cpu->transform().forward(), platform::core::vec3::up);
  // angle() has no sign, so only this product would reveal a turn to the wrong side.
  EXPECT_GT(sideDecided * sideTurned, 0.0f);
}

TEST_F(Glue, OnlyABallCarrierInAttackIsSteered) {
  setUp(/*blocked=*/true, 1.5f);
  cpu->state = Player_State::STOLE_BALL;
  cpu->AI = true;
  Vec3 before = cpu->transform().forward();
  decide();
  EXPECT_FALSE(cpu->AI);
  EXPECT_EQ(cpu->state, Player_State::STOLE_BALL);
  EXPECT_LT(platform::core::angle(before, cpu->transform().forward()), 1e-3f);
}
