#include "game/match/NetMesh.h"
#include "game/players/Area_Script.h"
#include "game/players/Banda_Script.h"
#include "game/players/Corner_Script.h"
#include "game/players/Goal_Script.h"
#include "game/players/Pass_Script.h"
#include "game/players/PitchFixture.h"
#include "game/players/Shoot_Script.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/ui/Elements.h"

using namespace players::testing;
using match::GoalKeeper_State;
using match::InGameState;
using match::Player_State;
using platform::core::Vec2;
using platform::core::Vec3;

namespace {

struct Triggers : PitchFixture {
  players::GoalKeeper_Script* cpuKeeper = nullptr;
  players::Goal_Script* goal = nullptr;
  platform::physics::Collider* ballCol = nullptr;
  void setUp() {
    build();
    cpuKeeper = &addKeeper("GoalKeeper_Oponent", {0, 0.05f, 53}, 180.0f);
    auto& g = scene->createObject("GoalVolume");
    goal = &g.addComponent<players::Goal_Script>();
    goal->goalKeeper = cpuKeeper;
    goal->ingame = game;
    goal->sphere = ball;
    scene->awakePending();
    step(1);
    ballCol = ballObj->getComponent<platform::physics::Collider>();
  }
};

}  // namespace

TEST_F(Triggers, AGoalCountsOncePerKickOffCycle) {
  setUp();
  ball->owner = camera;
  goal->onTriggerEnter(*ballCol);
  EXPECT_EQ(game->score_player, 1);
  EXPECT_TRUE(game->scoredbyPlayer);
  EXPECT_FALSE(game->scoredbyOponent);
  EXPECT_EQ(game->state, InGameState::GOAL);
  EXPECT_FLOAT_EQ(game->timeToChangeState, 2.0f);
  EXPECT_EQ(cpuKeeper->state, GoalKeeper_State::GOAL_KICK);
  EXPECT_EQ(ball->owner, nullptr);
  // bouncing out and back in, even once play has resumed, before the next kick-off
  game->state = InGameState::PLAYING;
  game->timeToChangeState = 0.0f;
  goal->onTriggerEnter(*ballCol);
  EXPECT_EQ(game->score_player, 1);
  EXPECT_FLOAT_EQ(game->timeToChangeState, 2.0f);
  // the kick-off preparation clears the flag: the next goal counts
  goal->scored = false;
  game->state = InGameState::PLAYING;
  goal->onTriggerEnter(*ballCol);
  EXPECT_EQ(game->score_player, 2);
  // the celebration itself never counts
  goal->scored = false;
  game->state = InGameState::GOAL;
  goal->onTriggerEnter(*ballCol);
  EXPECT_EQ(game->score_player, 2);
  EXPECT_EQ(game->score_visiting, 0);
}

TEST_F(Triggers, AShootOutGoalCountsAndKeepsTheState) {
  setUp();
  game->state = InGameState::PENALTY_DOING_2;
  game->penaltyKickLive = true;
  cpuKeeper->state = GoalKeeper_State::JUMP_LEFT;
  goal->onTriggerEnter(*ballCol);
  EXPECT_EQ(game->score_player, 1);
  EXPECT_EQ(game->state, InGameState::PENALTY_DOING_2);
  EXPECT_EQ(cpuKeeper->state, GoalKeeper_State::JUMP_LEFT);
  EXPECT_FALSE(game->penaltyKickLive);  // judged once
}

TEST_F(Triggers, InTheShootOutOnlyTheKickBeingTakenScores) {
  // A slow kick or a parry that rolls in after the kick was judged, or a ball in the net
  // between kicks, is nothing: no goal, no celebration, no kick-off.
  const InGameState states[] = {InGameState::PENALTY_DOING_2, InGameState::PENALTY_DONE,
                                InGameState::PENALTY_END, InGameState::PENALTY_CHASING};
  for (InGameState st : states) {
    SCOPED_TRACE(static_cast<int>(st));
    setUp();
    game->state = st;
    game->penaltyKickLive = false;
    cpuKeeper->state = GoalKeeper_State::JUMP_LEFT;
    goal->onTriggerEnter(*ballCol);
    EXPECT_EQ(cpuKeeper->state, GoalKeeper_State::JUMP_LEFT);
    EXPECT_EQ(game->score_player, 0);
    EXPECT_EQ(game->score_visiting, 0);
    EXPECT_EQ(game->state, st);
    EXPECT_FALSE(goal->scored);
  }
}

TEST_F(Triggers, TheNetBulgesAroundTheBallAndSnapsBack) {
  setUp();
  auto& netObj = scene->createObject("Net");
  netObj.transform().setPosition({0, 0, 55});
  auto& net = netObj.addComponent<match::NetMesh>();
  net.vertices = {{0, 1, 2}, {3, 1, 2}, {0, 1, 0.5f}, {0, 1, 4}};
  net.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  goal->red = &net;
  goal->arrayOriginalVertices = net.vertices;
  // the ball 1 m beyond the back vertex, on its outer side
  goal->deformNet({0, 1, 58});
  EXPECT_NEAR(net.vertices[0].z, 2.0f + 1.0f / 1.1f, 1e-4f);
  EXPECT_EQ(net.vertices[1], Vec3(3, 1, 2));                  // 3.16 m away: out of reach
  EXPECT_NEAR(net.vertices[2].z, 0.5f + 2.5f / 2.6f, 1e-4f);  // 2.5 m away, pulled less
  EXPECT_EQ(net.vertices[3], Vec3(0, 1, 4));                  // the ball is on its inner side
  goal->deformNet({0, 1, 20});
  EXPECT_EQ(net.vertices[0], Vec3(0, 1, 2));
}

TEST_F(Triggers, TouchLineStartsOneThrowInAndSendsStraysHome) {
  setUp();
  auto& line = scene->createObject("Banda");
  auto& banda = line.addComponent<players::Banda_Script>();
  scene->awakePending();
  step(1);
  auto& stray = addPlayer("Stray", "PlayerTeam1", {37, 0, 0});
  auto& holder = addPlayer("Holder", "OponentTeam", {36, 0, 3});
  step(1);
  ball->owner = &holder.gameObject();
  banda.onTriggerStay(*stray.gameObject().getComponent<platform::physics::Collider>());
  banda.onTriggerStay(*holder.gameObject().getComponent<platform::physics::Collider>());
  EXPECT_EQ(stray.state, Player_State::GO_ORIGIN);
  EXPECT_FLOAT_EQ(stray.timeToBeSelectable, 1.5f);
  EXPECT_NE(holder.state, Player_State::GO_ORIGIN);  // the ball's owner stays
  ballObj->transform().setPosition({38, 0.11f, 4});
  banda.onTriggerStay(*ballCol);
  EXPECT_EQ(game->state, InGameState::THROW_IN);
  EXPECT_EQ(game->positionSide, Vec3(38, 0.11f, 4));
  EXPECT_EQ(ball->owner, nullptr);
  // not in open play any more: nobody is sent back
  stray.state = Player_State::MOVE_AUTOMATIC;
  banda.onTriggerStay(*stray.gameObject().getComponent<platform::physics::Collider>());
  EXPECT_EQ(stray.state, Player_State::MOVE_AUTOMATIC);
}

TEST_F(Triggers, GoalLineHandsTheNearerCornerSpotAndTheKeeper) {
  setUp();
  auto& up = scene->createObject("up");
  up.transform().setPosition({37.5f, 0, 55});
  auto& down = scene->createObject("down");
  down.transform().setPosition({-37.5f, 0, 55});
  auto& line = scene->createObject("CornerLine");
  line.setTag("Corner_Oponent");
  auto& corner = line.addComponent<players::Corner_Script>();
  corner.upPosition = &up.transform();
  corner.downPosition = &down.transform();
  corner.goalKeeper = &cpuKeeper->gameObject();
  scene->awakePending();
  step(1);
  for (float x : {-10.0f, 0.0f, 10.0f}) {
    game->state = InGameState::PLAYING;
    ballObj->transform().setPosition({x, 0.11f, 56});
    corner.onTriggerEnter(*ballCol);
    EXPECT_EQ(game->state, InGameState::CORNER);
    EXPECT_EQ(game->cornerSource, x > 0 ? &up.transform() : &down.transform()) << x;
    EXPECT_EQ(game->cornerTrigger, &line);
    EXPECT_EQ(game->goalKeeper, &cpuKeeper->gameObject());
  }
  // during the celebration nothing happens
  game->state = InGameState::GOAL;
  game->cornerTrigger = nullptr;
  corner.onTriggerEnter(*ballCol);
  EXPECT_EQ(game->cornerTrigger, nullptr);
}

TEST_F(Triggers, KeeperLeavingHisAreaWalksBackUnlessThrowing) {
  setUp();
  auto& areaObj = scene->createObject("Area");
  auto& area = areaObj.addComponent<players::Area_Script>();
  auto* kc = cpuKeeper->gameObject().getComponent<platform::physics::Collider>();
  cpuKeeper->state = GoalKeeper_State::STOLE_BALL;
  area.onTriggerExit(*kc);
  EXPECT_EQ(cpuKeeper->state, GoalKeeper_State::GO_ORIGIN);
  cpuKeeper->state = GoalKeeper_State::PASS_HAND;
  area.onTriggerExit(*kc);
  EXPECT_EQ(cpuKeeper->state, GoalKeeper_State::PASS_HAND);
}

namespace {

struct Buttons : PitchFixture {
  players::Pass_Script* pass = nullptr;
  players::Shoot_Script* shoot = nullptr;
  Vec2 passCentre, shootCentre;
  void setUp() {
    build();
    auto make = [&](const char* name, Vec2 offset) -> GameObject& {
      auto& o = scene->createObject(name);
      auto& r = o.addComponent<platform::ui::RectPlacement>();
      r.anchor = {1, 0};
      r.offset = offset;
      r.size = {100, 100};
      o.addComponent<platform::ui::Image>();
      return o;
    };
    auto& p = make("Pass", {-100, 100});
    pass = &p.addComponent<players::Pass_Script>();
    auto& s = make("Shoot", {-250, 100});
    shoot = &s.addComponent<players::Shoot_Script>();
    pass->sphere = shoot->sphere = ball;
    scene->awakePending();
    step(1);
    auto centre = [&](GameObject& o) {
      auto rr = o.getComponent<platform::ui::RectPlacement>()->screenRect(engine().screen());
      return Vec2(rr.x + rr.w / 2, rr.y + rr.h / 2);
    };
    passCentre = centre(p);
    shootCentre = centre(s);
  }
  void frame(std::vector<platform::input::DeviceFrame::Finger> fingers) {
    platform::input::DeviceFrame f;
    f.fingers = std::move(fingers);
    input.beginFrame(f, kDt);
    engine().step(kDt);
  }
};

}  // namespace

TEST_F(Buttons, TheLastTouchInTheListDecidesTheFlags) {
  setUp();
  const Vec2 stick(160, 160);
  // a finger on the joystick first, then a tap on pass: the tap is listed last and counts
  frame({{1, stick, true}});
  frame({{1, stick, true}, {2, passCentre, true}});
  EXPECT_TRUE(ball->pressiPhonePassButton);
  // next frame the tapping finger is no longer new: the flag drops
  frame({{1, stick, true}, {2, passCentre, true}});
  EXPECT_FALSE(ball->pressiPhonePassButton);
  frame({{1, stick, true}, {2, passCentre, false}});
  // both fingers new in one frame: the one listed last (the joystick) decides
  frame({});
  frame({{3, passCentre, true}, {4, stick, true}});
  EXPECT_FALSE(ball->pressiPhonePassButton);
  frame({{3, passCentre, false}, {4, stick, false}});
  // with nobody touching the screen a raised flag stays until consumed
  frame({});
  frame({{5, passCentre, true}});
  EXPECT_TRUE(ball->pressiPhonePassButton);
  frame({{5, passCentre, false}});
  frame({});
  frame({});
  // (the lift frame recomputed it: an ended touch is not a press)
  EXPECT_FALSE(ball->pressiPhonePassButton);
  ball->pressiPhonePassButton = true;
  frame({});
  EXPECT_TRUE(ball->pressiPhonePassButton);
}

TEST_F(Buttons, ShootBuildsWhileHeldAndEndsOnRelease) {
  setUp();
  frame({{1, shootCentre, true}});
  EXPECT_TRUE(ball->pressiPhoneShootButton);
  frame({{1, shootCentre, true}});
  EXPECT_TRUE(ball->pressiPhoneShootButton);
  EXPECT_FALSE(ball->pressiPhoneShootButtonEnded);
  frame({{1, shootCentre, false}});
  EXPECT_FALSE(ball->pressiPhoneShootButton);
  EXPECT_TRUE(ball->pressiPhoneShootButtonEnded);
}

TEST_F(Buttons, FacesFollowPossessionOnlyWhileTheBallAsks) {
  setUp();
  auto* passImg = pass->gameObject().getComponent<platform::ui::Image>();
  auto* shootImg = shoot->gameObject().getComponent<platform::ui::Image>();
  auto& user = addPlayer("U", "PlayerTeam1", {0, 0, 0});
  auto& cpu = addPlayer("C", "OponentTeam", {0, 0, 5});
  ball->changeBtnUI = true;
  ball->owner = &user.gameObject();
  frame({});
  EXPECT_EQ(passImg->sprite, "ui/button_pass");
  EXPECT_EQ(shootImg->sprite, "ui/button_shoot");
  ball->owner = &cpu.gameObject();
  frame({});
  EXPECT_EQ(passImg->sprite, "ui/button_challenge");
  EXPECT_EQ(shootImg->sprite, "ui/button_tackle");
  ball->owner = nullptr;
  frame({});
  EXPECT_EQ(shootImg->sprite, "ui/button_header");
  // outside open play the faces show the own-ball actions
  game->state = InGameState::THROW_IN;
  frame({});
  EXPECT_EQ(shootImg->sprite, "ui/button_shoot");
  game->state = InGameState::PLAYING;
  ball->changeBtnUI = false;
  ball->owner = &cpu.gameObject();
  frame({});
  EXPECT_EQ(passImg->sprite, "ui/button_pass");
}

TEST_F(Triggers, ABallLoftedOverTheLineVolumeOrBeyondItIsOutToo) {
  struct Case {
    Vec3 ball;
    bool out;
  } cases[] = {
      {{43, 15, 10}, true},     // over the volume, higher than it reaches
      {{80, 0.1f, -20}, true},  // rolled right through it while play was stopped
      {{36, 15, 10}, false},    // high, but still over the pitch
      {{43, 15, 70}, false},    // beside the volume's reach along the line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ball.x + c.ball.z);
    setUp();
    auto& line = scene->createObject("Banda");
    line.transform().setPosition({43.75f, 5.5f, 0});
    line.addComponent<platform::physics::BoxCollider>().setSize({12.0f, 13.0f, 110.0f});
    line.getComponent<platform::physics::BoxCollider>()->setTrigger(true);
    line.addComponent<players::Banda_Script>();
    scene->awakePending();
    step(1);
    ballObj->transform().setPosition(c.ball);
    ballBody->setKinematic(true);  // held where the case puts it
    step(1);
    EXPECT_EQ(game->state == InGameState::THROW_IN, c.out);
    if (c.out) {
      EXPECT_NEAR(game->positionSide.x, 37.75f, 1e-3f);  // taken on the line side of the volume
      EXPECT_NEAR(game->positionSide.z, c.ball.z, 1e-3f);
    }
  }
}

TEST_F(Triggers, AGoalThrowsConfettiInTheScorersColoursThatClearsAway) {
  setUp();
  goal->onTriggerEnter(*ballCol);
  platform::core::GameObject* confetti = scene->find("GoalConfetti");
  ASSERT_TRUE(confetti);
  auto* ps = confetti->getComponent<platform::particles::ParticleSystem>();
  ASSERT_TRUE(ps);
  EXPECT_EQ(ps->paletteMaterial, "LocalKit") << "the user's side scored";
  step(330);  // over six seconds at 50 frames a second
  EXPECT_FALSE(scene->find("GoalConfetti"));
}
