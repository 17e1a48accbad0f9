/*
 * Drives a goalkeeper on the simulated pitch and checks how it catches, throws out, dives and
 * recovers. The fixture puts a new keeper in the user's goal with the ball far off. Each test then
 * sets states, ball position or velocity by hand, calls the touch or trigger handlers directly,
 * and steps frames only where time matters. The keeper's state is the main thing read back,
 * together with the ball's owner, body and velocity. The choice to dive is also tested alone as a
 * plain function, without a pitch.
 */
#include <cmath>

#include "game/players/GoalKeeperJump.h"
#include "game/players/GoalKeeperJump_Down.h"
#include "game/players/PitchFixture.h"

using namespace players::testing;
using match::GoalKeeper_State;
using match::InGameState;
using platform::core::Vec3;
using players::GoalKeeper_Script;

namespace {

struct Keeper : PitchFixture {
  GoalKeeper_Script* keeper = nullptr;
  // Builds the pitch again on each call, so loops can use it once per case. It replaces `keeper`,
  // so flags and states have to be set after the call, not before.
  void keeperAtUserGoal() {
    build();
    keeper = &addKeeper("GoalKeeper", {0, 0.05f, -53}, 0.0f);
    ballObj->transform().setPosition({0, 0.11f, 20});  // far away: the keeper stays home
    step(1);
  }
  // The ball touching the keeper, its centre `height` above the keeper's feet.
  void ballTouchesAt(float height) {
    // Nothing is stepped between placing the ball and the touch, so the height under test is
    // exactly the one the handler sees.
    ballObj->transform().setPosition(keeper->transform().position() + Vec3(0, height, 0.4f));
    touch(*keeper, *ballObj);
  }
};

}  // namespace

TEST_F(Keeper, CatchesALowBallInOpenPlayOnly) {
  // 0.34 and 0.35 bracket the height limit of a catch. The last three rows keep the ball low at
  // 0.2 and change only the match state or the keeper's state, so a refusal there cannot come from
  // the height.
  struct Case {
    float height;
    InGameState match;
    GoalKeeper_State before;
    bool caught;
  } cases[] = {
      {0.2f, InGameState::PLAYING, GoalKeeper_State::RESTING, true},
      {0.34f, InGameState::PLAYING, GoalKeeper_State::STOLE_BALL, true},
      {0.35f, InGameState::PLAYING, GoalKeeper_State::RESTING, false},
      {1.0f, InGameState::PLAYING, GoalKeeper_State::GO_ORIGIN, false},
      {0.2f, InGameState::CORNER_DOING_2, GoalKeeper_State::RESTING, false},
      {0.2f, InGameState::PLAYING, GoalKeeper_State::PASS_HAND, false},
      {0.2f, InGameState::PLAYING, GoalKeeper_State::JUMP_LEFT, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    keeperAtUserGoal();
    game->state = c.match;
    keeper->state = c.before;
    ball->owner = camera;  // anything: a catch clears it
    ball->changeBtnUI = false;
    ballTouchesAt(c.height);
    EXPECT_EQ(keeper->state == GoalKeeper_State::GET_BALL_DOWN, c.caught);
    EXPECT_EQ(ball->owner == nullptr, c.caught);
    EXPECT_EQ(ball->changeBtnUI, c.caught);
  }
}

TEST_F(Keeper, ThrowsOutOneSecondAfterTheFirstCatchThenAfterTheDrawnTime) {
  keeperAtUserGoal();
  const float catchClips = 0.6f + 0.8f;  // "goalkeeper_get_ball_front" then "goalkeeper_catch_ball"
  // Round one expects 0.6 + 0.8 + 1.0 = 2.4 seconds from touch to throw. Round two expects the
  // same 1.4 seconds of clips plus the wait drawn at the first throw.
  float expectWait = 1.0f;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    keeper->state = GoalKeeper_State::RESTING;
    ballTouchesAt(0.2f);
    ASSERT_EQ(keeper->state, GoalKeeper_State::GET_BALL_DOWN);
    int frames = 0;
    // The frame limit makes a keeper that never throws fail the assertion below instead of hanging
    // the test.
    while (keeper->state != GoalKeeper_State::PASS_HAND && frames < 60 * 20) {
      step(1);
      ++frames;
      if (keeper->state == GoalKeeper_State::UP_WITH_BALL ||
          keeper->state == GoalKeeper_State::GET_BALL_DOWN) {
        // the held ball sits at the hand
        EXPECT_LT(platform::core::distance(ballObj->transform().position(), keeper->hand_bone->position()),
                  1e-3f);
      }
    }
    ASSERT_EQ(keeper->state, GoalKeeper_State::PASS_HAND);
    EXPECT_NEAR(frames * kDt, catchClips + expectWait, 3.5f * kDt);
    // the next throw waits the time drawn now, between 2 and 5 seconds
    expectWait = keeper->timeToSacar;
    EXPECT_GE(expectWait, 2.0f);
    EXPECT_LE(expectWait, 5.0f);
    // the ball leaves the hands past 0.65 of the throw clip, and the keeper walks home after
    while (ballBody->isKinematic() && frames < 60 * 30) {
      // `frames` still counts from the catch, so this limit covers the whole round, not just the
      // release.
      step(1);
      ++frames;
    }
    EXPECT_FALSE(ballBody->isKinematic());
    for (int i = 0; i < 3; ++i) step(1);
    EXPECT_GT(platform::core::length(ballBody->velocity()), 5.0f);
    while (keeper->state == GoalKeeper_State::PASS_HAND) step(1);
    EXPECT_EQ(keeper->state, GoalKeeper_State::GO_ORIGIN);
    // Puts the ball back and stops it, since moving it alone would leave the throw's velocity on
    // it for round two.
    ballObj->transform().setPosition({0, 0.11f, 20});
    ballBody->setVelocity(Vec3(0.0f));
  }
}

TEST(KeeperDive, OnlyAFastFreeBallTowardsTheGoal) {
  // With the keeper facing +z, a negative v.z heads for the goal. {6, 1, -8} has a speed of about
  // 10 and points some 143 degrees away from f, so it is dived for; {20, 0, 0.1} is faster but
  // lies at about 90 degrees, so it is not.
  const Vec3 f(0, 0, 1);  // the keeper faces out of his goal
  struct Case {
    Vec3 v;
    bool kinematic;
    bool dives;
  } cases[] = {
      {{0, 0, -20}, false, true},                                 // straight at the goal
      {{6, 1, -8}, false, true},                                  // slanting in
      {{0, 0, -4.9f}, false, false}, {{0, 0, 20}, false, false},  // away from the goal
      {{20, 0, 0.1f}, false, false},                              // across the face of the goal
      {{0, 0, -20}, true, false},                                 // held
  };
  for (const Case& c : cases) {
    float a = 0;
    EXPECT_EQ(players::shouldDive(f, c.v, c.kinematic, &a), c.dives) << c.v.x << " " << c.v.z;
    EXPECT_LE(a, 180.0f);
  }
}

TEST_F(Keeper, DiveVolumesStartTheDiveOfTheirSideAndTheKeeperSlides) {
  struct Case {
    const char* tag;
    bool low;
    GoalKeeper_State state;
    float side;  // +1 to the keeper's right
  } cases[] = {
      {"GoalKeeper_Jump_Left", false, GoalKeeper_State::JUMP_LEFT, -1.0f},
      {"GoalKeeper_Jump_Right", false, GoalKeeper_State::JUMP_RIGHT, 1.0f},
      {"GoalKeeper_Jump_Left", true, GoalKeeper_State::JUMP_LEFT_DOWN, -1.0f},
      {"GoalKeeper_Jump_Right", true, GoalKeeper_State::JUMP_RIGHT_DOWN, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.low ? " low" : " high"));
    keeperAtUserGoal();
    auto& vol = scene->createObject("dive");
    vol.setTag(c.tag);
    auto* col = ballObj->getComponent<platform::physics::Collider>();
    // The same volume is entered twice, first at speed 3 and then at 15. This shows that a refused
    // entry does not use the volume up.
    ballBody->setVelocity({0, 0, -3});
    if (c.low) {
      auto& j = vol.addComponent<players::GoalKeeperJump_Down>();
      j.goalKeeper = keeper;
      j.onTriggerEnter(*col);
      EXPECT_EQ(keeper->state, GoalKeeper_State::RESTING);  // too slow
      ballBody->setVelocity({0, 0, -15});
      j.onTriggerEnter(*col);
    } else {
      auto& j = vol.addComponent<players::GoalKeeperJump>();
      j.goalKeeper = keeper;
      j.onTriggerEnter(*col);
      EXPECT_EQ(keeper->state, GoalKeeper_State::RESTING);
      ballBody->setVelocity({0, 0, -15});
      j.onTriggerEnter(*col);
    }
    EXPECT_EQ(keeper->state, c.state);
    float x0 = keeper->transform().position().x;
    step(10);
    // The keeper faces +z, so its right is +x; multiplying by `side` makes a slide to the correct
    // side positive in all four cases.
    EXPECT_GT((keeper->transform().position().x - x0) * c.side, 0.5f);
    EXPECT_EQ(keeper->capsuleCollider->direction(), 0);  // lying along the dive
    step(120);
    EXPECT_EQ(keeper->state, GoalKeeper_State::STOLE_BALL);  // not controllable: goes for the ball
    EXPECT_EQ(keeper->capsuleCollider->direction(), 1);
  }
}

TEST_F(Keeper, PenaltyCatchingPicksTheDiveFromTheAim) {
  keeperAtUserGoal();
  // The sign of the first argument picks the side and the sign of the second picks a high or low
  // dive; zeros leave the keeper resting. No frame runs between the calls, so the third one
  // replaces a dive already set.
  keeper->penaltyCatching(0.0f, 0.0f);
  EXPECT_EQ(keeper->state, GoalKeeper_State::RESTING);
  keeper->penaltyCatching(0.5f, 1.0f);
  EXPECT_EQ(keeper->state, GoalKeeper_State::JUMP_RIGHT);
  keeper->penaltyCatching(-0.5f, -1.0f);
  EXPECT_EQ(keeper->state, GoalKeeper_State::JUMP_LEFT_DOWN);
  // a controllable keeper dives from the joystick and walks home afterwards
  keeperAtUserGoal();
  keeper->controlable = true;
  joystick->setValue({-1.0f, 0.5f});
  step(1);
  EXPECT_EQ(keeper->state, GoalKeeper_State::JUMP_LEFT);
  // Released before the long run, so that a stick still held over cannot ask for another dive once
  // this one ends.
  joystick->release();
  step(120);
  // Both states pass, because after 120 frames the keeper may still be walking or already be home.
  EXPECT_EQ(keeper->state == GoalKeeper_State::GO_ORIGIN || keeper->state == GoalKeeper_State::RESTING, true);
}
