// The online match's message handlers against malformed and hostile calls, on the real
// online scene (no room: nothing is sent, the handlers run as a received call runs them).
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "app/scenes/Bootstrap.h"
#include "game/online/InGameState_Net.h"
#include "game/online/NetLink.h"
#include "game/online/Sphere_Net.h"
#include "platform/core/Engine.h"
#include "platform/os/Log.h"
#include "platform/physics/Rigidbody.h"

namespace {

using online::Args;
using platform::core::Vec3;

struct OnlineScene {
  testutil::TempFolder dir;
  std::unique_ptr<app::Bootstrap> boot;
  online::InGameState_Net* game = nullptr;
  online::Sphere_Net* ball = nullptr;
  online::NetLink* link = nullptr;
  online::NetIdentity* controller = nullptr;

  OnlineScene() {
    platform::os::Log::setEcho(false);
    const char* assets = std::getenv("ELEVEN_ASSETS");
    boot =
        std::make_unique<app::Bootstrap>(app::BootstrapOptions{dir.path() / "data", assets ? assets : "", 1});
    boot->ads().enabled = false;
    EXPECT_TRUE(boot->engine().loadSceneNow("Football_Net"));
    boot->frame({}, 1.0f / 60.0f);
    auto& sc = *boot->engine().scene();
    game = online::InGameState_Net::Instance(sc);
    ball = sc.findObjectOfType<online::Sphere_Net>();
    link = online::NetLink::of(sc);
    if (game) controller = game->getComponent<online::NetIdentity>();
  }
  bool call(std::string_view name, const Args& args) { return link->dispatch(*controller, name, args); }
  Vec3 ballVelocity() const { return ball->body()->velocity(); }
};

TEST(MessageHandlers, TheOnlineSceneHasItsNetworkedController) {
  OnlineScene s;
  ASSERT_NE(s.game, nullptr);
  ASSERT_NE(s.ball, nullptr);
  ASSERT_NE(s.link, nullptr);
  ASSERT_NE(s.controller, nullptr);
  EXPECT_EQ(s.controller->viewId, online::kControllerViewId);
  // Without the other phone's side the match waits.
  EXPECT_EQ(s.game->state, online::WAITING);
}

TEST(MessageHandlers, MalformedCallsChangeNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    const char* name;
    Args args;
    std::function<bool(OnlineScene&)> unchanged;
  };
  auto waiting = [](OnlineScene& s) { return s.game->state == online::WAITING; };
  auto ballStill = [](OnlineScene& s) { return glm::length(s.ballVelocity()) < 1e-4f; };
  // Every case starts with the ball placed off the centre (a broken position reads as the origin).
  auto ballAtCentre = [](OnlineScene& s) {
    const Vec3 p = s.ball->transform().position();
    return std::abs(p.x - 5.0f) < 0.01f && std::abs(p.z - 7.0f) < 0.01f;
  };
  auto scoreless = [](OnlineScene& s) {
    return s.game->score_player == 0 && s.game->score_visiting == 0 && s.game->goals.empty();
  };
  const std::vector<Case> cases = {
      {"state below the range", "transGameState", {std::int32_t{-1}}, waiting},
      {"state past the range", "transGameState", {std::int32_t{99}}, waiting},
      {"waiting is not sent", "transGameState", {std::int32_t{23}}, waiting},
      {"state as text", "transGameState", {std::string("PLAYING")}, waiting},
      {"state missing", "transGameState", {}, waiting},
      {"velocity NaN", "transBallVelocity", {Vec3(nan, 1, 1)}, ballStill},
      {"velocity infinite", "transBallVelocity", {Vec3(inf, 0, 0)}, ballStill},
      {"velocity absurd", "transBallVelocity", {Vec3(1e7f, 0, 0)}, ballStill},
      {"velocity missing", "transBallVelocity", {}, ballStill},
      {"velocity as number", "transBallVelocity", {3.0f}, ballStill},
      {"position missing", "transBallPositon", {}, ballAtCentre},
      {"position NaN", "transBallPositon", {Vec3(nan, 0, 0)}, ballAtCentre},
      {"position far away", "transBallPositon", {Vec3(1e6f, 0, 0)}, ballAtCentre},
      {"launch with no target", "transBallisticVelocityVector", {std::string("x"), 1.0f}, ballStill},
      {"launch with negative force", "transBallisticVelocityVector", {Vec3(0, 0, 10), -5.0f}, ballStill},
      {"force NaN", "transAddForce", {Vec3(0, nan, 0)}, ballStill},
      {"score negative", "transScore", {std::int32_t{-3}, std::int32_t{0}, true}, scoreless},
      {"score as text", "transScore", {std::string("9"), std::int32_t{0}, true}, scoreless},
      {"goal that skips a count",
       "transGoal",
       {std::int32_t{5}, std::int32_t{0}, true, std::string("someone"), std::int32_t{10}},
       scoreless},
      {"goal lowering a count",
       "transGoal",
       {std::int32_t{-1}, std::int32_t{2}, true, std::string("someone"), std::int32_t{10}},
       scoreless},
      {"goal with nothing", "transGoal", {}, scoreless},
      {"set piece of another state", "transSetPiece", {std::int32_t{0}, Vec3(0), std::string()}, waiting},
      {"corner on a volume that is not there",
       "transSetPiece",
       {std::int32_t{8}, Vec3(0), std::string(), std::int32_t{400}, false},
       waiting},
      {"end from the other phone at the master",
       "transEndMatch",
       {},
       [](OnlineScene& s) { return !s.game->ended(); }},
  };
  for (const Case& c : cases) {
    OnlineScene s;
    ASSERT_NE(s.game, nullptr);
    // The test plays the master's phone (the room's first user).
    s.link->master = true;
    s.link->client = nullptr;
    s.ball->transform().setPosition(Vec3(5.0f, 0.11f, 7.0f));
    EXPECT_TRUE(s.call(c.name, c.args)) << c.what << ": the call is the controller's";
    EXPECT_TRUE(c.unchanged(s)) << c.what;
  }
}

TEST(MessageHandlers, CallsNamingNothingOrNotOursAreDropped) {
  OnlineScene s;
  ASSERT_NE(s.game, nullptr);
  // A name no handler has is not taken by the controller.
  EXPECT_FALSE(s.call("transSomethingElse", {}));
  // An unknown holder, or none, leaves the ball free.
  EXPECT_TRUE(s.call("transOwner", {std::string("Nobody_Here"), true}));
  EXPECT_EQ(s.ball->owner, nullptr);
  EXPECT_TRUE(s.call("transOwner", {std::int32_t{5}}));
  EXPECT_EQ(s.ball->owner, nullptr);
  EXPECT_TRUE(s.call("transCandidateToThrowIn", {std::string("Nobody_Here")}));
  EXPECT_EQ(s.game->candidateToThrowIn, nullptr);
}

TEST(MessageHandlers, WellFormedCallsTakeEffect) {
  OnlineScene s;
  ASSERT_NE(s.game, nullptr);
  s.link->master = false;
  s.link->client = nullptr;
  EXPECT_TRUE(s.call("transBallVelocity", {Vec3(3, 0, 4)}));
  EXPECT_NEAR(glm::length(s.ballVelocity()), 5.0f, 1e-3f);
  EXPECT_TRUE(s.call("transGameState", {std::int32_t{2}}));
  EXPECT_EQ(s.game->state, match::InGameState::KICK_OFF);
  // A goal from the judging phone: one more for the master's side, recorded with its scorer.
  EXPECT_TRUE(
      s.call("transGoal", {std::int32_t{1}, std::int32_t{0}, true, std::string("Nine"), std::int32_t{12}}));
  EXPECT_EQ(s.game->score_player, 1);
  ASSERT_EQ(s.game->goals.size(), 1u);
  EXPECT_EQ(s.game->goals[0].scorer, "Nine");
  EXPECT_EQ(s.game->goals[0].minute, 12);
  EXPECT_EQ(s.game->state, match::InGameState::GOAL);
  // This phone is not the master's: its side conceded and kicks off next.
  EXPECT_TRUE(s.game->scoredbyOponent);
  // The same report again is stale.
  EXPECT_TRUE(
      s.call("transGoal", {std::int32_t{1}, std::int32_t{0}, true, std::string("Nine"), std::int32_t{12}}));
  EXPECT_EQ(s.game->goals.size(), 1u);
  EXPECT_TRUE(s.call("transEndMatch", {}));
  EXPECT_TRUE(s.game->ended());
}

}  // namespace

namespace {

// The master's period end and the other phone's decision may cross: the rest holds on both.
TEST(MessageHandlers, TheRestOutranksADecisionThatCrossedIt) {
  for (bool master : {true, false}) {
    SCOPED_TRACE(master ? "master" : "other");
    OnlineScene s;
    ASSERT_NE(s.game, nullptr);
    s.link->master = master;
    s.link->client = nullptr;
    s.game->state = match::InGameState::RESTING;
    EXPECT_TRUE(s.call("transSetPiece", {std::int32_t{4}, Vec3(30, 0, 5), std::string()}));
    EXPECT_TRUE(s.call("transGameState", {std::int32_t{0}}));
    EXPECT_EQ(s.game->state, match::InGameState::RESTING);
    // A goal that crossed the whistle still counts on both phones.
    EXPECT_TRUE(
        s.call("transGoal", {std::int32_t{0}, std::int32_t{1}, false, std::string("Ten"), std::int32_t{45}}));
    EXPECT_EQ(s.game->score_visiting, 1);
    EXPECT_EQ(s.game->state, match::InGameState::RESTING);
    // Only the master's restart ends the rest, and only on the other phone.
    EXPECT_TRUE(s.call("transGameState", {std::int32_t{1}}));
    EXPECT_EQ(s.game->state, master ? match::InGameState::RESTING : match::InGameState::PREPARE_TO_KICK_OFF);
  }
}

}  // namespace

namespace {

// A set piece that stands still (its acting phone lost a step) does not hold the match for
// ever: the master restarts play, and tells the other phone.
TEST(MessageHandlers, TheMasterRestartsAStalledSetPiece) {
  OnlineScene s;
  ASSERT_NE(s.game, nullptr);
  s.link->master = true;
  s.link->client = nullptr;
  s.game->state = match::InGameState::THROW_IN_CHASING;
  for (int i = 0; i < 60 * 10; ++i) s.boot->frame({}, 1.0f / 60.0f);
  EXPECT_EQ(s.game->state, match::InGameState::THROW_IN_CHASING) << "a throw-in may take a while";
  for (int i = 0; i < 60 * 12; ++i) s.boot->frame({}, 1.0f / 60.0f);
  EXPECT_EQ(s.game->state, match::InGameState::PLAYING);
  bool told = false;
  for (const auto& m : s.link->sentLog)
    told = told || (m.name == "transGameState" && online::argInt(m.args, 0) == 0);
  EXPECT_TRUE(told);
}

}  // namespace
