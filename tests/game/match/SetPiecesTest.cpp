/*
 * Runs whole match scenes frame by frame through throw-ins, corners and goal kicks and checks the
 * states, players and ball they leave behind. Each test loads a fixture, writes the ball, the last
 * touch and the starting state straight into the game object, then steps frames and watches the
 * state change. The last touch must be set before the first frame, since that frame already picks
 * the side that restarts and the player who takes it. Waits for play to resume are loops with a
 * frame limit, followed by an assertion, so a sequence that gets stuck fails instead of hanging.
 */
#include <gtest/gtest.h>

#include "MatchFixture.h"
#include "platform/input/Input.h"

namespace {

using match::InGameState;
using match::Player_State;
using match::TypePlayer;
using platform::core::GameObject;
using platform::core::Vec3;
using testutil::Fixture;
using testutil::Game;

// Puts the ball out over the side at x 37.8, z -8, with the recorded crossing point and the ball
// in the same place. The side that did not touch last gets the throw: a CPU player passed as
// lastTouch gives a user taker, and the reverse. Nothing happens until the caller steps a frame.
void startThrowIn(Fixture& fx, GameObject* lastTouch) {
  fx.game->lastTouched = lastTouch;
  fx.game->positionSide = {37.8f, 0.2f, -8.0f};
  fx.sphere->transform().setPosition(fx.game->positionSide);
  fx.game->state = InGameState::THROW_IN;
  fx.game->timeToChangeState = -1;
}

TEST(SetPieces, UserThrowInWaitsForPassAndFindsAReceiver) {
  Game g;
  Fixture fx = testutil::loadFixture(g, 3);
  // Two team-mates beside the ball stand off the pitch (sent back from the line); the one on
  // the pitch is the receiver, the nearest of the others throws.
  fx.users[0]->transform().setPosition({40.5f, 0.05f, -7.0f});
  // Measured on the ground from the ball at (37.8, -8), the three stand about 2.9, 5.9 and 8.0
  // away, so users[0] throws and users[2], the one on the pitch, receives.
  fx.users[1]->transform().setPosition({41.0f, 0.05f, -13.0f});
  fx.users[2]->transform().setPosition({30.0f, 0.05f, -10.0f});
  startThrowIn(fx, &fx.cpus[0]->gameObject());
  g.frames(1);
  ASSERT_EQ(fx.game->state, InGameState::THROW_IN_CHASING);
  GameObject* taker = fx.game->candidateToThrowIn;
  ASSERT_EQ(taker, &fx.users[0]->gameObject());
  // on the touch line where the ball crossed it, not where the ball was seen out
  EXPECT_FLOAT_EQ(taker->transform().position().x, match::pitch::kHalfWidth);
  EXPECT_FLOAT_EQ(taker->transform().position().z, -8.0f);
  EXPECT_TRUE(fx.sphere->body()->isKinematic());
  // Five seconds is well past the three after which a CPU side throws, so a timer wrongly applied
  // to the user would show here.
  g.seconds(5.0f);
  EXPECT_EQ(fx.game->state, InGameState::THROW_IN_CHASING);  // frozen until the user presses pass
  EXPECT_EQ(taker->getComponent<players::Player_Script>()->state, Player_State::THROW_IN);
  // The aim slides along the touch line with the stick.
  const float before = fx.game->target_throw_in.z;
  // The key is held by passing the same device frame twenty times; a plain g.frames call would not
  // carry it.
  platform::input::DeviceFrame right;
  right.keys[static_cast<int>(platform::input::Key::RightArrow)] = true;
  for (int i = 0; i < 20; ++i) g.frame(right);
  EXPECT_GT(fx.game->target_throw_in.z, before);
  fx.sphere->pressiPhonePassButton = true;
  g.frames(2);  // the ball turns the raw flag into bPassButton; the controller sees it next
  EXPECT_EQ(fx.game->state, InGameState::THROW_IN_DOING);
  EXPECT_FALSE(fx.sphere->pressiPhonePassButton);  // the press is the throw
  // The limit of 600 frames covers the throwing clip and the flight; if it runs out, the assertion
  // below names the state it stopped in.
  int guard = 0;
  while (fx.game->state != InGameState::PLAYING && ++guard < 600) g.frames(1);
  ASSERT_EQ(fx.game->state, InGameState::PLAYING);
  EXPECT_EQ(fx.game->candidateToThrowIn, nullptr);
  EXPECT_FALSE(fx.sphere->body()->isKinematic());
  // the receiver on the pitch is the user's controlled player; the thrower touched it last
  EXPECT_EQ(fx.sphere->inputPlayer, &fx.users[2]->gameObject());
  EXPECT_EQ(fx.game->lastTouched, taker);
  EXPECT_EQ(fx.sphere->owner, nullptr);
}

TEST(SetPieces, CpuThrowInAfterThreeSecondsAndThePushWithoutReceiver) {
  Game g;
  Fixture fx = testutil::loadFixture(g, 3);
  // Nobody within 25 of the camera: the throw is the fixed push.
  g.scene().findWithTag("MainCamera")->transform().setPosition({0, 200, 0});
  // A user touched last, so the CPU takes this throw and no button press is needed.
  startThrowIn(fx, &fx.users[1]->gameObject());
  g.frames(1);
  ASSERT_EQ(fx.game->state, InGameState::THROW_IN_CHASING);
  EXPECT_TRUE(fx.game->candidateToThrowIn->compareTag("OponentTeam"));
  // The two waits bracket the three seconds: still waiting after 2.8, thrown by 3.2.
  g.seconds(2.8f);
  EXPECT_EQ(fx.game->state, InGameState::THROW_IN_CHASING);
  g.seconds(0.4f);
  EXPECT_EQ(fx.game->state, InGameState::THROW_IN_DOING);
  // The loop can't tell in which frame the ball is released, and the speed may drop afterwards, so
  // the peak over all frames is kept.
  float maxSpeed = 0.0f;
  int guard = 0;
  while (fx.game->state != InGameState::PLAYING && ++guard < 600) {
    g.frames(1);
    maxSpeed = std::max(maxSpeed, glm::length(fx.sphere->body()->velocity()));
  }
  ASSERT_EQ(fx.game->state, InGameState::PLAYING);
  // 4000 forward and 1300 up over one physics step of the ball body.
  EXPECT_GT(maxSpeed, 5.0f);
  EXPECT_LT(maxSpeed, 30.0f);
}

// The two goal lines, handed back so that a test can choose which one the ball crossed by storing
// it in cornerTrigger. The objects belong to the scene, so the pointers are good only until the
// next fixture is loaded.
struct CornerSetUp {
  GameObject* playerLine;
  GameObject* cpuLine;
};

// Adds to the loaded scene what corners and goal kicks need and wires it into the game object.
// Call it after loadFixture, because it writes to that fixture's game, and before the frame that
// handles the CORNER state. The two lines differ only by their tags.
CornerSetUp cornerObjects(Game& g, Fixture& fx) {
  auto& s = g.scene();
  auto& area = s.createObject("AreaBox");
  // With the size below, the box spans x from -20 to 20 and z from -46.75 - 8.25 = -55 to -46.75 +
  // 8.25 = -38.5. The corner test's inBox repeats these bounds, so change both together.
  area.transform().setPosition({0, 1.5f, -46.75f});
  area.addComponent<platform::physics::BoxCollider>().setSize({40, 3, 16.5f});
  area.getComponent<platform::physics::BoxCollider>()->setTrigger(true);
  auto& spot = s.createObject("CornerSpot");
  spot.transform().setPosition({-37.1f, 0.11f, -54.6f});
  auto& kick = s.createObject("KickSpot");
  kick.transform().setPosition({5, 0.11f, -49.5f});
  auto& pl = s.createObject("LineP");
  pl.setTag("Corner_Player");
  auto& cl = s.createObject("LineC");
  cl.setTag("Corner_Oponent");
  fx.game->areaCorner = &area;
  fx.game->cornerSource = &spot.transform();
  fx.game->goal_kick = &kick.transform();
  fx.game->goalKeeper = &fx.keeper->gameObject();
  return {&pl, &cl};
}

// A ball last touched by the side whose line it crossed gives a corner; one last touched by the
// other side gives a goal kick. The four rows cover both lines with both kinds of touch.
TEST(SetPieces, CornerOrGoalKickByLineAndLastTouch) {
  struct Case {
    bool cpuLine;
    bool userTouched;
    bool keeperTouched;
    InGameState next;
  };
  const Case cases[] = {
      {true, true, true, InGameState::GOAL_KICK},         // user keeper over the CPU's line
      {true, false, false, InGameState::CORNER_CHASING},  // CPU player over its own line
      {false, false, false, InGameState::GOAL_KICK},      // CPU over the user's line
      {false, true, false, InGameState::CORNER_CHASING},  // user defender over his own line
  };
  Game g;
  for (const auto& c : cases) {
    // A new fixture for each row keeps one decision from leaking into the next. The corner objects
    // have to be made again too, as they were added to the previous scene.
    Fixture fx = testutil::loadFixture(g, 3);
    CornerSetUp lines = cornerObjects(g, fx);
    fx.game->cornerTrigger = c.cpuLine ? lines.cpuLine : lines.playerLine;
    // The keeper is looked at first, so in the first row, where both touch flags are set, he is
    // the last to touch and not users[0].
    fx.game->lastTouched = c.keeperTouched ? &fx.keeper->gameObject()
                           : c.userTouched ? &fx.users[0]->gameObject()
                                           : &fx.cpus[0]->gameObject();
    fx.game->state = InGameState::CORNER;
    fx.game->timeToChangeState = -1;
    // Empties the whistle's queue, so that the single entry expected below can only come from this
    // decision.
    fx.whistle->takePending();
    g.frames(1);
    EXPECT_EQ(fx.game->state, c.next) << c.cpuLine << c.userTouched;
    EXPECT_EQ(fx.whistle->pending().size(), 1u);
  }
}

TEST(SetPieces, CpuCornerScattersTheRightPlayersAndReachesAReceiver) {
  Game g;
  Fixture fx = testutil::loadFixture(g, 6);
  CornerSetUp lines = cornerObjects(g, fx);
  // The roles decide who moves: of the defending users the defender and the middler go into the
  // box, while of the attacking CPU side the defender stays behind.
  fx.users[0]->type = TypePlayer::DEFENDER;
  fx.users[1]->type = TypePlayer::MIDDLER;
  fx.users[2]->type = TypePlayer::ATTACKER;
  fx.cpus[0]->type = TypePlayer::DEFENDER;
  fx.cpus[1]->type = TypePlayer::MIDDLER;
  fx.cpus[2]->type = TypePlayer::ATTACKER;
  // Copied before the first frame, because the players are already moved in the frame that chooses
  // the corner. Those who stay are compared for exact equality.
  std::vector<Vec3> before;
  for (auto* p : fx.users) before.push_back(p->transform().position());
  const Vec3 cpuDefender = fx.cpus[0]->transform().position();
  fx.game->cornerTrigger = lines.playerLine;
  fx.game->lastTouched = &fx.users[0]->gameObject();  // a user defender put it out: CPU corner
  fx.sphere->transform().setPosition({-37.0f, 0.11f, -55.5f});
  fx.game->state = InGameState::CORNER;
  fx.game->timeToChangeState = -1;
  g.frames(1);
  ASSERT_EQ(fx.game->state, InGameState::CORNER_CHASING);
  // Same bounds as the AreaBox collider; height is not checked.
  auto inBox = [](const Vec3& p) { return std::abs(p.x) <= 20.0f && p.z >= -55.0f && p.z <= -38.5f; };
  EXPECT_TRUE(inBox(fx.users[0]->transform().position()));
  EXPECT_TRUE(inBox(fx.users[1]->transform().position()));
  EXPECT_EQ(fx.users[2]->transform().position(), before[2]);   // a defending attacker stays
  EXPECT_EQ(fx.cpus[0]->transform().position(), cpuDefender);  // an attacking defender stays
  GameObject* taker = fx.game->candidateToThrowIn;
  ASSERT_NE(taker, nullptr);
  EXPECT_TRUE(taker->compareTag("OponentTeam"));
  // The taker stands at the corner spot's x of -37.1, not at the ball's -37.0; the tolerance is
  // small enough to tell them apart.
  EXPECT_NEAR(taker->transform().position().x, -37.1f, 1e-4f);
  EXPECT_NE(fx.game->sceneLoad.get(), nullptr);  // "CORNER KICK"
  int guard = 0;
  while (fx.game->state != InGameState::PLAYING && ++guard < 1200) g.frames(1);
  ASSERT_EQ(fx.game->state, InGameState::PLAYING);
  // How many players run for the ball is left open: at least one must, and neither a defender nor
  // the taker may be among them.
  int receivers = 0;
  for (auto* p : fx.cpus)
    if (p->state == Player_State::GO_TO_ATTACKING) {
      ++receivers;
      EXPECT_NE(p->type, TypePlayer::DEFENDER);
      EXPECT_NE(&p->gameObject(), taker);
    }
  EXPECT_GE(receivers, 1);
  EXPECT_EQ(taker->getComponent<players::Player_Script>()->state, Player_State::MOVE_AUTOMATIC);
}

TEST(SetPieces, GoalKickRunsThroughItsClipsBackToPlay) {
  Game g;
  Fixture fx = testutil::loadFixture(g, 3);
  CornerSetUp lines = cornerObjects(g, fx);
  // The user's line with a CPU touch, the third row of the decision table, so the user's keeper
  // kicks.
  fx.game->cornerTrigger = lines.playerLine;
  fx.game->lastTouched = &fx.cpus[0]->gameObject();
  fx.game->state = InGameState::CORNER;
  fx.game->timeToChangeState = -1;
  g.frames(1);
  ASSERT_EQ(fx.game->state, InGameState::GOAL_KICK);
  // The first frame only chose the goal kick; this second one starts it, placing the ball under
  // the keeper's control and sending the CPU players back.
  g.frames(1);
  EXPECT_EQ(fx.game->state, InGameState::GOAL_KICK_RUNNING);
  EXPECT_EQ(fx.keeper->state, match::GoalKeeper_State::GOAL_KICK);
  EXPECT_TRUE(fx.sphere->body()->isKinematic());
  for (auto* p : fx.cpus) EXPECT_EQ(p->state, Player_State::GO_ORIGIN);
  int guard = 0;
  while (fx.game->state != InGameState::PLAYING && ++guard < 600) g.frames(1);
  ASSERT_EQ(fx.game->state, InGameState::PLAYING);
  EXPECT_FALSE(fx.sphere->body()->isKinematic());
  EXPECT_EQ(fx.keeper->state, match::GoalKeeper_State::GO_ORIGIN);
  // Play resumes with the kick still in the ball; a ball released without a push would fail here.
  EXPECT_GT(glm::length(fx.sphere->body()->velocity()), 3.0f);
}

}  // namespace
