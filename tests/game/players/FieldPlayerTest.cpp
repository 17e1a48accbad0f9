#include <cmath>

#include "game/players/PitchFixture.h"

using namespace players::testing;
using match::Player_State;
using platform::core::Vec3;
using players::Player_Script;

namespace {

float horiz(const Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

struct FieldPlayer : PitchFixture {
  // The user's ball holder at p facing +z, controlled, with the ball at his feet.
  Player_Script* holder = nullptr;
  void holderAt(Vec3 p, float control = 1.0f) {
    holder = &addPlayer("Holder", "PlayerTeam1", p);
    holder->Control = control;
    step(1);
    holder->transform().setRotation(platform::core::kIdentity);  // the first frame faced the ball
    giveBall(*holder);
  }
  void giveBall(Player_Script& p) {
    auto& t = p.transform();
    ballObj->transform().setPosition(t.position() + t.forward() / 1.5f + Vec3(0, 0.2f, 0));
    ball->owner = &p.gameObject();
    ball->inputPlayer = &p.gameObject();
    p.state = Player_State::CONTROLLING;
  }
  // Steps until the ball has left the holder (at most n frames); true if it did.
  bool stepUntilReleased(int n = 120) {
    for (int i = 0; i < n; ++i) {
      step(1);
      if (!ball->owner) return true;
    }
    return false;
  }
};

}  // namespace

TEST_F(FieldPlayer, PassGoesToTheTeamMateAheadNearestTheLineOfRun) {
  build();
  auto& wide = addPlayer("Wide", "PlayerTeam1", {3, 0, 10});
  auto& onLine = addPlayer("OnLine", "PlayerTeam1", {-1, 0, 12});
  addPlayer("TooFar", "PlayerTeam1", {0.5f, 0, 16});
  addPlayer("Behind", "PlayerTeam1", {0.2f, 0, -5});
  addPlayer("Aside", "PlayerTeam1", {6, 0, 5});
  addPlayer("Rival", "OponentTeam", {0, 0, 8});
  holderAt({0, 0, 0});
  ball->bPassButton = true;
  ball->pressiPhonePassButton = true;
  step(1);
  EXPECT_EQ(holder->state, Player_State::PASSING);
  EXPECT_FALSE(ball->pressiPhonePassButton);  // the press is consumed
  EXPECT_TRUE(holder->temporallyUnselectable);
  ball->bPassButton = false;
  ASSERT_TRUE(stepUntilReleased());
  EXPECT_EQ(ball->inputPlayer, &onLine.gameObject());
  EXPECT_TRUE(ball->changeBtnUI);
  Vec3 v = ballBody->velocity();
  Vec3 d = onLine.transform().position() - holder->transform().position();
  float m = std::min(std::max(horiz(d) * 1.4f, 10.0f), 45.0f);
  EXPECT_NEAR(horiz(v), m, 0.05f * m);
  EXPECT_NEAR(v.y, m / 5.0f, 0.5f);
  EXPECT_NEAR(v.x / horiz(v), d.x / horiz(d), 0.02f);
  (void)wide;
}

TEST_F(FieldPlayer, PassWithNobodyInReachGoesStraightAheadAtTwenty) {
  build(/*ballActive=*/true);
  auto& far = addPlayer("Far", "PlayerTeam1", {0, 0, 30});
  auto& farther = addPlayer("Farther", "PlayerTeam1", {20, 0, -30});
  far.timeToBeSelectable = farther.timeToBeSelectable = -1.0f;  // in open play, as both are
  holderAt({0, 0, 0});
  ball->pressiPhonePassButton = true;
  step(1);
  ball->pressiPhonePassButton = false;
  ASSERT_TRUE(stepUntilReleased());
  Vec3 v = ballBody->velocity();
  EXPECT_NEAR(v.z, 20.0f, 0.5f);
  EXPECT_NEAR(v.x, 0.0f, 0.05f);
  // A pass into space leaves the user in control of the team-mate nearest the ball, for the
  // whole run of the ball, never of nobody.
  for (int i = 0; i < 90; ++i) {
    ASSERT_EQ(ball->inputPlayer, &far.gameObject()) << "frame " << i;
    step(1);
  }
}

TEST_F(FieldPlayer, PushingTheBallAheadKeepsTheButtonFaces) {
  // On a straight dribble the ball is pushed ahead now and then and won back by touching it;
  // the buttons keep the faces of a player with the ball (no "challenge" pass button).
  build();
  holderAt({0, 0, -30});
  ball->fVertical = 1.0f;
  bool pushed = false;
  for (int i = 0; i < 600 && !pushed; ++i) {
    giveBall(*holder);
    ball->changeBtnUI = true;  // as winning the ball back by a touch leaves it
    step(1);
    pushed = ball->owner == nullptr && holder->state == Player_State::CONTROLLING;
  }
  ASSERT_TRUE(pushed) << "no push in ten seconds of dribbling";
  EXPECT_FALSE(ball->changeBtnUI);
  EXPECT_GT(ballBody->velocity().z, 1.0f);
}

TEST_F(FieldPlayer, ACpuHeaderGoesTowardsTheGoalItAttacks) {
  // Running out to a throw-in the receiver faces the touch line; the header goes on to the
  // goal, not back over the line.
  build();
  auto& cpu = addPlayer("Cpu", "OponentTeam", {34, 0, 10}, 90.0f);
  step(1);
  cpu.transform().setRotation(platform::core::euler(0, 90, 0));
  ballObj->transform().setPosition({35.5f, 2.6f, 10});
  ball->shadowBall->transform().setPosition({35.5f, 0, 10});
  cpu.state = Player_State::GO_TO_ATTACKING;
  cpu.temporallyUnselectable = false;
  step(1);
  ASSERT_EQ(cpu.state, Player_State::HEADING);
  touch(cpu, *ballObj);
  const Vec3 v = ballBody->velocity();
  const Vec3 toGoal = userGoal->transform().position() - cpu.transform().position();
  EXPECT_GT((v.x * toGoal.x + v.z * toGoal.z) / (horiz(v) * horiz(toGoal)), 0.99f);
  EXPECT_LT(v.x, 0.0f);  // away from the touch line at x = 37.5
}

TEST_F(FieldPlayer, LongPassFindsTheFarthestAheadOrFallsBackToTheCentreLine) {
  for (bool mateAhead : {true, false}) {
    SCOPED_TRACE(mateAhead);
    build(/*ballActive=*/true);
    Player_Script* far = nullptr;
    if (mateAhead) {
      addPlayer("Near", "PlayerTeam1", {10, 0, 14});
      far = &addPlayer("Far", "PlayerTeam1", {12, 0, 30});
    }
    addPlayer("Behind", "PlayerTeam1", {10, 0, -20});
    holderAt({10, 0, 0});
    ball->pressiPhoneLongPassButton = true;
    step(1);
    EXPECT_EQ(holder->state, Player_State::LONG_PASSING);
    ASSERT_TRUE(stepUntilReleased());
    step(1);
    Vec3 v = ballBody->velocity();
    ASSERT_GT(horiz(v), 1.0f);
    if (far) {
      EXPECT_EQ(ball->inputPlayer, &far->gameObject());
      Vec3 d = far->transform().position() - ballObj->transform().position();
      EXPECT_NEAR(v.x / horiz(v), d.x / horiz(d), 0.05f);
    } else {
      // towards (0, ball y, ball z + 1): across to the centre line, one unit further on
      EXPECT_LT(v.x, 0.0f);
      EXPECT_NEAR(v.z / -v.x, (1.0f) / 10.0f, 0.05f);
      EXPECT_GT(v.y, 0.0f);
    }
  }
}

TEST_F(FieldPlayer, ShotPowerFollowsTheBarAndCurlBendsAwayFromTheGoalSide) {
  struct Case {
    int bar;
    float x;        // holder's x; the goal is at x = 0
    float rooling;  // expected curl side
  } cases[] = {{0, 0.0f, -1.0f}, {62, 0.0f, -1.0f}, {31, 8.0f, 1.0f}, {31, -8.0f, -1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bar);
    build();
    holderAt({c.x, 0, 30}, 1.3f);
    holder->barPosition = c.bar;
    ball->bShootButtonFinished = true;
    step(1);
    EXPECT_EQ(holder->state, Player_State::SHOOTING);
    EXPECT_FALSE(ball->bShootButtonFinished);
    EXPECT_EQ(ball->rooling, c.rooling);
    float D = horiz(cpuGoal->transform().position() - holder->transform().position());
    EXPECT_NEAR(ball->factor, c.rooling * 29.2f / D, 1e-4f);
    EXPECT_GE(ball->roolingTime, 0.0f);
    EXPECT_LE(ball->roolingTime, D / 29.2f * 1.3f + 1e-4f);
    ASSERT_TRUE(stepUntilReleased());
    float p = c.bar / 64.0f + 0.8f;
    Vec3 v = ballBody->velocity();
    EXPECT_NEAR(v.z, 28.0f * p, 0.05f * 28.0f * p);
    EXPECT_NEAR(v.y, 6.5f * p, 0.5f);
    EXPECT_EQ(holder->barPosition, 0);
  }
}

TEST_F(FieldPlayer, ReversingTheStickLosesTheBallOnlyAtControlOneOrBelow) {
  for (float control : {1.0f, 1.3f}) {
    SCOPED_TRACE(control);
    build();
    holderAt({0, 0, 0}, control);
    ball->fVertical = 1.0f;
    step(1);
    ASSERT_EQ(holder->state, Player_State::CONTROLLING);
    giveBall(*holder);
    ball->fVertical = -1.0f;
    step(1);
    EXPECT_EQ(holder->state, Player_State::CHANGE_DIRECTION);
    EXPECT_TRUE(holder->temporallyUnselectable);
    if (control <= 1.0f) {
      EXPECT_EQ(ball->owner, nullptr);
      EXPECT_TRUE(ball->changeBtnUI);
      EXPECT_FALSE(holder->capsule()->enabled());
    } else {
      EXPECT_EQ(ball->owner, &holder->gameObject());
      EXPECT_TRUE(holder->capsule()->enabled());
    }
  }
}

TEST_F(FieldPlayer, ChallengeOutcomeWeighsMentalAgainstStamina) {
  struct Case {
    float chalMental, chalStamina, ownMental, ownStamina;
    bool loses;
    float push;
  } cases[] = {
      {1.0f, 64.0f, 1.0f, 64.0f, true, 1.0f},    // m = 0
      {1.0f, 20.0f, 1.0f, 64.0f, false, 0.7f},   // a tired challenger: m = 2.58
      {1.0f, 64.0f, 1.0f, 10.0f, true, 1.3f},    // a tired holder: m = -6.3
      {1.2f, 64.0f, 1.0f, 64.0f, false, 0.77f},  // m = 0.234
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ownStamina + c.chalStamina + c.chalMental);
    build();
    auto& chal = addPlayer("Chal", "OponentTeam", {0, 0, 1.2f}, 180.0f);
    holderAt({0, 0, 0});
    holder->temporallyUnselectable = false;
    holder->timeToBeSelectable = -1.0f;
    holder->Mental = c.ownMental;
    holder->stamina = c.ownStamina;
    chal.Mental = c.chalMental;
    chal.stamina = c.chalStamina;
    chal.state = Player_State::PICK_BALL;
    touch(*holder, chal.gameObject());
    EXPECT_EQ(holder->state, Player_State::STAGGER);
    EXPECT_EQ(ball->owner == nullptr, c.loses);
    EXPECT_EQ(holder->temporallyUnselectable, c.loses);
    EXPECT_NEAR(holder->interacFore, c.push, 0.01f);
  }
}

TEST_F(FieldPlayer, BallIsTakenOnlyLowAndOnlyBySelectablePlayers) {
  struct Case {
    float height;
    bool selectable;
    bool takes;
  } cases[] = {{0.3f, true, true}, {1.4f, true, true}, {1.6f, true, false}, {0.3f, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    build();
    auto& cpu = addPlayer("Cpu", "OponentTeam", {0, 0, 3}, 180.0f);
    step(1);
    cpu.state = Player_State::STOLE_BALL;
    cpu.timeToBeSelectable = c.selectable ? -1.0f : 1.0f;
    cpu.temporallyUnselectable = !c.selectable;
    ballObj->transform().setPosition({0, 0.05f + c.height, 2.5f});
    touch(cpu, *ballObj);
    EXPECT_EQ(ball->owner == &cpu.gameObject(), c.takes);
    EXPECT_EQ(cpu.state == Player_State::OPONENT_ATTACK, c.takes);
    EXPECT_EQ(game->lastTouched, &cpu.gameObject());  // a touch is a touch either way
  }
}

TEST_F(FieldPlayer, StaminaIsClampedAndDrainsOnlyWithTheBallOrInAChase) {
  build();
  auto& p = addPlayer("P", "PlayerTeam1", {20, 0, 0});
  step(1);
  EXPECT_FLOAT_EQ(p.stamina, 64.0f);
  EXPECT_FLOAT_EQ(p.staminaFactor(), 1.0f);
  p.stamina = 0.0f;
  step(1);
  EXPECT_GE(p.stamina, 1.0f - 2.0f * kDt);
  EXPECT_FLOAT_EQ(p.staminaFactor(), 0.65f);
  // the run step never stalls: below 0.05 a frame the player still moves at 3 per second
  p.state = Player_State::GO_ORIGIN;
  p.speedForAnimation = 0.01f;
  p.temporallyTurn = true;  // keeps the speed as set for this frame
  Vec3 before = p.transform().position();
  step(1);
  EXPECT_NEAR(horiz(p.transform().position() - before), 3.0f * kDt, 1e-3f);
  EXPECT_FLOAT_EQ(p.transform().position().y, 0.05f);
}

TEST_F(FieldPlayer, CpuHolderShootsFromCloseInFrontOfGoal) {
  build();
  auto& cpu = addPlayer("Cpu", "OponentTeam", {0, 0, -34}, 180.0f, match::TypePlayer::ATTACKER);
  step(1);
  cpu.transform().setRotation(platform::core::euler(0, 180, 0));
  giveBall(cpu);
  cpu.state = Player_State::OPONENT_ATTACK;
  cpu.timeToPass = 10.0f;
  step(1);
  // the goal aim point is 10 ahead, straight on: a shot, curl by the CPU rule
  EXPECT_TRUE(cpu.state == Player_State::SHOOTING || ball->owner == nullptr);
  if (cpu.state == Player_State::SHOOTING) {
    ASSERT_TRUE(stepUntilReleased());
    Vec3 v = ballBody->velocity();
    EXPECT_LT(v.z, -28.0f * 1.2f * 0.95f);
  }
}
