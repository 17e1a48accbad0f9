#include <gtest/gtest.h>

#include <cmath>

#include "MatchFixture.h"
#include "game/match/PitchGeometry.h"
#include "platform/input/Input.h"

namespace {

using match::InGameState;
using match::Player_State;
using match::Sphere;
using platform::core::Vec3;
using testutil::Fixture;
using testutil::Game;

TEST(Ball, LaunchOfTheWorkedExample) {
  const Vec3 v = Sphere::ballisticVelocity({0, 0, 0}, {0, 0, 10}, 9.81f);
  EXPECT_NEAR(v.z, 8.37f, 0.01f);
  EXPECT_NEAR(v.y, 5.86f, 0.01f);
  EXPECT_NEAR(v.x, 0.0f, 1e-4f);  // straight ahead: no yaw
  // Sideways targets turn the launch towards them; long kicks leave at 30 degrees.
  const Vec3 r = Sphere::ballisticVelocity({0, 0, 0}, {10, 0, 0}, 9.81f);
  EXPECT_NEAR(r.x, 8.37f, 0.01f);
  EXPECT_NEAR(r.z, 0.0f, 1e-3f);
  const Vec3 l = Sphere::ballisticVelocity({0, 0, 0}, {-10, 0, 0}, 9.81f);
  EXPECT_NEAR(l.x, -8.37f, 0.01f);
  const Vec3 far = Sphere::ballisticVelocity({0, 0, 0}, {0, 0, 40}, 9.81f);
  EXPECT_NEAR(far.y / far.z, std::tan(30.0f * 0.017453292f), 1e-4f);
  // A target far above the ball has no launch.
  const Vec3 none = Sphere::ballisticVelocity({0, 0, 0}, {0, 50, 5}, 9.81f);
  EXPECT_EQ(none, Vec3(0.0f));
}

TEST(Ball, LaunchScalesByForceThroughThePhysics) {
  Game g;
  Fixture fx = testutil::loadFixture(g);
  auto* body = fx.sphere->body();
  body->setKinematic(true);
  fx.sphere->calcBallisticVelocityVector({0, match::pitch::kBallRadius, 10}, 1.4f);
  EXPECT_FALSE(body->isKinematic());
  g.frames(1);
  const Vec3 v = body->velocity();
  EXPECT_NEAR(v.z, 8.37f * 1.4f, 0.3f);
  EXPECT_NEAR(v.y, 5.86f * 1.4f, 0.4f);
}

TEST(Ball, ControlledPlayerIsReChosenEveryThreeSeconds) {
  Game g;
  Fixture fx = testutil::loadFixture(g, 3);
  fx.game->state = InGameState::PLAYING;
  fx.clock->TRANSFORM_TIME = 0.0f;  // the clock must not end the half here
  auto& b = fx.sphere->transform();
  b.setPosition({0, match::pitch::kBallRadius, 0});
  fx.users[0]->transform().setPosition({5, 0.05f, 0});
  fx.users[1]->transform().setPosition({9, 0.05f, 0});
  fx.users[2]->transform().setPosition({20, 0.05f, 0});
  fx.sphere->inputPlayer = nullptr;
  fx.sphere->timeToSelectAgain = 0.0f;
  g.seconds(2.9f);
  EXPECT_EQ(fx.sphere->inputPlayer, nullptr);
  g.seconds(0.2f);
  EXPECT_EQ(fx.sphere->inputPlayer, &fx.users[0]->gameObject());
  EXPECT_EQ(fx.users[0]->state, Player_State::CONTROLLING);
  // Someone nearer does not take over before the next choice.
  fx.users[2]->transform().setPosition({1, 0.05f, 0});
  g.seconds(2.8f);
  EXPECT_EQ(fx.sphere->inputPlayer, &fx.users[0]->gameObject());
  g.seconds(0.3f);
  EXPECT_EQ(fx.sphere->inputPlayer, &fx.users[2]->gameObject());

  // The switch button with a free ball: the nearest other player, and the next automatic
  // choice 4.5 s later.
  fx.sphere->pressiPhoneLongPassButton = true;
  g.frames(1);
  EXPECT_EQ(fx.sphere->inputPlayer, &fx.users[0]->gameObject());
  EXPECT_FALSE(fx.sphere->pressiPhoneLongPassButton);
  g.seconds(4.4f);
  EXPECT_EQ(fx.sphere->inputPlayer, &fx.users[0]->gameObject());
  g.seconds(0.2f);
  EXPECT_EQ(fx.sphere->inputPlayer, &fx.users[2]->gameObject());

  // With the user's side on the ball the button is a long pass, not a switch.
  fx.sphere->owner = &fx.users[2]->gameObject();
  fx.sphere->pressiPhoneLongPassButton = true;
  g.frames(1);
  EXPECT_EQ(fx.sphere->inputPlayer, &fx.users[2]->gameObject());
  fx.sphere->pressiPhoneLongPassButton = false;
  fx.sphere->owner = nullptr;

  // Nobody selectable: nobody controlled.
  for (auto* p : fx.users) p->temporallyUnselectable = true;
  g.seconds(3.1f);
  EXPECT_EQ(fx.sphere->inputPlayer, nullptr);
}

TEST(Ball, NearestCpuChasesAndAKinematicBallSendsHimBack) {
  Game g;
  Fixture fx = testutil::loadFixture(g, 3);
  fx.game->state = InGameState::PLAYING;
  fx.clock->TRANSFORM_TIME = 0.0f;
  fx.cpus[1]->transform().setPosition({2, 0.05f, 0});
  g.frames(1);
  EXPECT_EQ(fx.cpus[1]->state, Player_State::STOLE_BALL);
  EXPECT_EQ(fx.cpus[0]->state, Player_State::MOVE_AUTOMATIC);
  fx.sphere->body()->setKinematic(true);
  g.frames(1);
  EXPECT_EQ(fx.cpus[1]->state, Player_State::GO_ORIGIN);
}

TEST(Ball, InputMergingAndTheShootLatch) {
  Game g;
  Fixture fx = testutil::loadFixture(g);
  platform::input::DeviceFrame held;
  held.keys[static_cast<int>(platform::input::Key::LeftControl)] = true;
  for (int i = 0; i < 30; ++i) g.frame(held);
  EXPECT_TRUE(fx.sphere->bShootButton);
  EXPECT_NEAR(fx.sphere->timeShootButtonPressed, 0.5f, 0.02f);
  EXPECT_FALSE(fx.sphere->bShootButtonFinished);
  g.frames(1);  // released
  EXPECT_EQ(fx.sphere->timeShootButtonPressed, 0.0f);
  EXPECT_TRUE(fx.sphere->bShootButtonFinished);
  g.frames(5);
  EXPECT_TRUE(fx.sphere->bShootButtonFinished);  // until a consumer clears it
  fx.sphere->bShootButtonFinished = false;
  // An on-screen release is one event, however long no finger touches the screen.
  fx.sphere->pressiPhoneShootButtonEnded = true;
  g.frames(1);
  EXPECT_TRUE(fx.sphere->bShootButtonFinished);
  fx.sphere->bShootButtonFinished = false;
  g.frames(3);
  EXPECT_FALSE(fx.sphere->bShootButtonFinished);
  // Raw flags and keys feed the same values.
  fx.sphere->pressiPhonePassButton = true;
  g.frames(1);
  EXPECT_TRUE(fx.sphere->bPassButton);
  fx.sphere->pressiPhonePassButton = false;
  platform::input::DeviceFrame space;
  space.keys[static_cast<int>(platform::input::Key::Space)] = true;
  g.frame(space);
  EXPECT_TRUE(fx.sphere->bPassButton);
}

TEST(Ball, CarryMiniMapFloorGuardAndShadow) {
  Game g;
  Fixture fx = testutil::loadFixture(g, 1);
  fx.game->state = InGameState::KICK_OFF;  // a state that moves nothing
  auto& shadow = g.scene().createObject("Shadow");
  fx.sphere->shadowBall = &shadow;
  auto& dotObj = g.scene().createObject("Dot");
  auto& dot = dotObj.addComponent<platform::ui::Image>();
  fx.sphere->playerMap = &dot;
  auto& owner = fx.users[0]->transform();
  owner.setPosition({3, 0.05f, 4});
  owner.setRotation(platform::core::euler(0, 90, 0));  // facing +x
  fx.sphere->owner = &owner.gameObject();
  g.frames(1);
  const Vec3 p = fx.sphere->transform().position();
  EXPECT_NEAR(p.x, 3.0f + 1.0f / 1.5f, 1e-3f);
  EXPECT_NEAR(p.y, 0.05f + 0.2f, 1e-3f);
  EXPECT_NEAR(p.z, 4.0f, 1e-3f);
  const Vec3 d = dot.transform().localPosition();
  EXPECT_NEAR(d.x, p.z * 1.9454546f, 1e-3f);
  EXPECT_NEAR(d.y, -52.0f - 1.96f * (p.x + 37.5f), 1e-3f);
  EXPECT_NEAR(shadow.transform().position().y, 0.35f, 1e-5f);
  EXPECT_NEAR(shadow.transform().position().x, p.x, 1e-4f);
  // The mini-map spans the pitch: touch lines and goal lines land on the map's edges.
  const Vec3 corner = match::pitch::mapPosition({37.5f, 0, 55});
  EXPECT_NEAR(corner.x, match::pitch::kMapWidth / 2, 0.01f);
  EXPECT_NEAR(corner.y, -52.0f - match::pitch::kMapHeight, 0.01f);

  fx.sphere->owner = nullptr;
  fx.sphere->collider()->setTrigger(true);
  fx.sphere->transform().setPosition({1, -0.5f, 2});
  g.frames(1);
  EXPECT_GE(fx.sphere->transform().position().y, 0.1f);
  EXPECT_FALSE(fx.sphere->collider()->isTrigger());
}

}  // namespace
