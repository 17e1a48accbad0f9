#pragma once
// The whole "Football_match" scene, headless, in a temporary data folder with a stored fixture
// and the user's lineup, driven by scripted raw button flags and the joystick (as the on-screen
// controls would set them) or by the user-side bot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "TempFolder.h"
#include "app/scenes/Bootstrap.h"
#include "game/league/SettingsKeys.h"
#include "game/league/SquadData.h"
#include "game/league/lineUps.h"
#include "game/match/InGameState_Script.h"
#include "game/match/Sphere.h"
#include "game/players/GoalKeeper_Script.h"
#include "game/players/MatchStats.h"
#include "game/players/Player_Script.h"
#include "game/players/UserBot.h"
#include "platform/os/Log.h"
#include "platform/physics/Rigidbody.h"

namespace scenario {

namespace core = platform::core;
using core::GameObject;
using core::Vec3;
using match::InGameState;
using match::Player_State;

struct MatchScenario {
  testutil::TempFolder dir;
  std::unique_ptr<app::Bootstrap> boot;
  match::InGameState_Script* game = nullptr;
  match::Sphere* ball = nullptr;
  platform::physics::Rigidbody* ballBody = nullptr;
  players::MatchStats* stats = nullptr;
  static constexpr float kDt = 1.0f / 60.0f;

  explicit MatchScenario(std::uint64_t seed = 3, bool bot = false, bool extra = false) {
    platform::os::Log::setEcho(false);
    const char* assets = std::getenv("ELEVEN_ASSETS");
    boot = std::make_unique<app::Bootstrap>(app::BootstrapOptions{dir.path(), assets ? assets : "", seed});
    boot->ads().enabled = false;
    auto& store = boot->store();
    store.setString(league::keys::Local, "Viet Nam");
    store.setString(league::keys::Visit, "Japan");
    store.setString(league::keys::Information, "4-4-2");
    store.setInt(league::keys::MatchExtraTime, extra ? 1 : 0);
    std::vector<std::int32_t> nums;
    for (const auto& t : league::loadTeams(boot->resources()).NationTeams)
      if (t.nation == "Viet Nam")
        for (const auto& m : t.players)
          if (nums.size() < 11) nums.push_back(m.number);
    league::lineUps(boot->dataFolder()).write({league::lineUp(nums, "Viet Nam", "4-4-2")});
    EXPECT_TRUE(boot->engine().loadSceneNow("Football_match"));
    core::Scene& sc = scene();
    game = sc.findWithTag("MainCamera")->getComponent<match::InGameState_Script>();
    ball = sc.findObjectOfType<match::Sphere>();
    ballBody = ball->gameObject().getComponent<platform::physics::Rigidbody>();
    // the throw forces are made for a heavy ball body (see the match run of eleven-sim)
    if (ballBody->mass() < 2.0f) ballBody->setMass(6.5f);
    auto& o = sc.createObject("Scenario");
    stats = &o.addComponent<players::MatchStats>();
    if (bot) o.addComponent<players::UserBot>();
    sc.awakePending();
  }
  core::Scene& scene() { return *boot->engine().scene(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) boot->frame({}, kDt);
  }
  // Steps until the predicate holds (at most `seconds`); true if it did.
  template <class F>
  bool until(F&& f, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
      if (f()) return true;
      frames(1);
    }
    return f();
  }
  // A tap of the pass button (its raw flag for two frames, as a finger's first contact).
  void tapPass() {
    ball->pressiPhonePassButton = true;
    frames(2);
    ball->pressiPhonePassButton = false;
  }
  players::Player_Script* inState(const char* tag, Player_State st) {
    for (auto* p : scene().findObjectsOfType<players::Player_Script>())
      if (p->gameObject().compareTag(tag) && p->state == st) return p;
    return nullptr;
  }
  players::Player_Script* anyOf(const char* tag) {
    for (auto* p : scene().findObjectsOfType<players::Player_Script>())
      if (p->gameObject().compareTag(tag)) return p;
    return nullptr;
  }
  // Takes the kick-off (the user's side kicks off the match) and waits for open play.
  void kickOff() {
    ASSERT_TRUE(until([&] { return inState("PlayerTeam1", Player_State::KICK_OFFER) != nullptr; }, 5.0f));
    tapPass();
    ASSERT_TRUE(until([&] { return game->state == InGameState::PLAYING; }, 2.0f));
  }
  // Puts the free ball at p, at rest, last touched by `who`.
  void ballAt(Vec3 p, GameObject* who) {
    ball->owner = nullptr;
    ballBody->setKinematic(false);
    ball->transform().setPosition(p);
    ballBody->setVelocity(Vec3(0.0f));
    game->lastTouched = who;
  }
};

}  // namespace scenario
