/*
 * Starts the game engine for a test and steps it by hand with a fixed time step, so that no real
 * time passes between frames. A test creates a Game first and then either loads a real scene or
 * calls loadFixture, which registers a scene builder, loads it, runs one frame and hands back
 * pointers to what was built. Those pointers belong to the scene: they are good only while the
 * Game lives and that scene stays loaded.
 */
#pragma once
// Test fixtures: the engine as the game builds it, in a temporary data folder, plus a small
// scene with only the match controller, its clock and the ball (and optional players whose
// own behaviour is switched off, so that the test drives every field itself).
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "TempFolder.h"
#include "app/scenes/Bootstrap.h"
#include "game/match/InGameState_Script.h"
#include "game/match/PitchGeometry.h"
#include "game/match/ScorerTimeHUD.h"
#include "game/match/Sphere.h"
#include "game/players/GoalKeeper_Script.h"
#include "game/players/Player_Script.h"
#include "platform/anim/Animation.h"
#include "platform/core/AudioSource.h"
#include "platform/os/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Elements.h"

namespace testutil {

namespace core = platform::core;
using core::GameObject;
using core::Vec3;

// Members are destroyed in reverse order, so the engine shuts down while its folder object still
// exists.
struct Game {
  TempFolder dir;
  std::unique_ptr<app::Bootstrap> boot;

  // An empty path selects the temporary folder.
  Game() : Game(std::filesystem::path()) {}
  // The game on a data folder of the caller's (the temporary one goes unused).
  explicit Game(const std::filesystem::path& data) {
    platform::os::Log::setEcho(false);
    // The log is shared by the whole process; clearing it keeps a test from finding a line of an
    // earlier one.
    platform::os::Log::clear();
    const char* assets = std::getenv("ELEVEN_ASSETS");
    // The last option is the random seed, fixed so that runs repeat. Without ELEVEN_ASSETS the
    // asset path is empty.
    boot = std::make_unique<app::Bootstrap>(
        app::BootstrapOptions{data.empty() ? dir.path() : data, assets ? assets : "", 7});
  }
  core::Engine& engine() { return boot->engine(); }
  platform::storage::KeyValueStore& store() { return boot->store(); }
  const platform::storage::DataFolder& data() const { return boot->dataFolder(); }
  // Needs a loaded scene. Ask again after a scene change instead of keeping the reference.
  core::Scene& scene() { return *engine().scene(); }
  void frames(int n, float dt = 1.0f / 60.0f) {
    platform::input::DeviceFrame idle;
    for (int i = 0; i < n; ++i) boot->frame(idle, dt);
  }
  // Adding 0.5 rounds to the nearest frame: 5.8 s is 348 frames even if the division gives
  // slightly less.
  void seconds(float s, float dt = 1.0f / 60.0f) { frames(static_cast<int>(s / dt + 0.5f), dt); }
  void frame(const platform::input::DeviceFrame& d, float dt = 1.0f / 60.0f) { boot->frame(d, dt); }
};

// The small scene: camera with controller and clock, ball, optional sides.
struct Fixture {
  // Nothing here is owned, and the two keepers stay null when the fixture has no sides.
  match::InGameState_Script* game = nullptr;
  match::ScorerTimeHUD* clock = nullptr;
  match::Sphere* sphere = nullptr;
  core::AudioSource* whistle = nullptr;
  std::vector<players::Player_Script*> users, cpus;
  players::GoalKeeper_Script* keeper = nullptr;
  players::GoalKeeper_Script* keeperOpp = nullptr;
  std::vector<platform::ui::Image*> marks;
};

inline players::Player_Script& addPlayer(core::Scene& s, const char* tag, const char* name, Vec3 pos,
                                         match::TypePlayer type) {
  auto& o = s.createObject(name);
  o.setTag(tag);
  o.transform().setPosition(pos);
  o.addComponent<platform::anim::Animation>();
  auto& ps = o.addComponent<players::Player_Script>();
  // Leaves the component in place for the controller to find and write to, without it acting on
  // its own.
  ps.enabled = false;
  ps.type = type;
  ps.Name = name;
  ps.temporallyUnselectable = false;
  ps.resetPosition = pos;  // its own start step does not run while it is switched off
  return ps;
}

// Registers and loads "Fixture": `sides` field players per side (0 for none).
inline Fixture loadFixture(Game& g, int sides = 0) {
  // Shared because the builder stays registered with the engine after this function has returned.
  auto fx = std::make_shared<Fixture>();
  g.engine().registerScene("Fixture", [fx, sides](core::Scene& s) {
    auto& centre = s.createObject("Center_Field");
    centre.transform().setPosition({0, match::pitch::kBallRadius, 0});
    auto& cam = s.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 15, -20});
    fx->whistle = &cam.addComponent<core::AudioSource>();
    fx->game = &cam.addComponent<match::InGameState_Script>();
    fx->game->center = &centre.transform();
    auto& hud = s.createObject("HUD");
    fx->clock = &hud.addComponent<match::ScorerTimeHUD>();
    fx->game->scorerTime = fx->clock;
    auto& ball = s.createObject("Ball");
    ball.setTag("Ball");
    ball.transform().setPosition({0, match::pitch::kBallRadius, 0});
    auto& body = ball.addComponent<platform::physics::Rigidbody>();
    body.setMass(match::pitch::kBallMass);
    ball.addComponent<platform::physics::SphereCollider>().setRadius(match::pitch::kBallRadius);
    fx->sphere = &ball.addComponent<match::Sphere>();
    fx->game->sphere = fx->sphere;
    auto& ground = s.createObject("Ground");
    // The box is 1 thick and centred at -0.5, so its top is at height 0 and a ball centred at its
    // radius just touches it.
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<platform::physics::BoxCollider>().setSize({200, 1, 200});
    auto& board = s.createObject("Board");
    fx->game->penalty_Board = &board;
    for (int k = 0; k < 10; ++k) {
      auto& m = s.createObject("Mark", &board);
      auto& img = m.addComponent<platform::ui::Image>();
      img.sprite = fx->game->markNotScored;
      img.visible = false;
      // The test and the controller hold the same ten images, so a test sees the marks the
      // controller changes.
      fx->marks.push_back(&img);
      fx->game->shoot_marks.push_back(&img);
    }
    for (int i = 0; i < sides; ++i) {
      // Integer division: with 3 a side the first is a defender, with 2 a side both are attackers.
      const auto type = i < sides / 3 ? match::TypePlayer::DEFENDER : match::TypePlayer::ATTACKER;
      // Users stand 3 apart along x from -10 (-10, -7, -4) at z -10, facing the CPU players at z
      // 10.
      auto& u =
          addPlayer(s, "PlayerTeam1", ("U" + std::to_string(i)).c_str(), {-10.0f + 3 * i, 0.05f, -10}, type);
      fx->users.push_back(&u);
      // Only the user's side goes into the controller's list; the CPU players are in the scene
      // under their own tag.
      fx->game->players.push_back(&u.gameObject());
      auto& c =
          addPlayer(s, "OponentTeam", ("C" + std::to_string(i)).c_str(), {-10.0f + 3 * i, 0.05f, 10}, type);
      fx->cpus.push_back(&c);
    }
    if (sides > 0) {
      auto keeper = [&](const char* tag, float z) {
        auto& k = s.createObject(tag);
        k.setTag(tag);
        k.transform().setPosition({0, 0.05f, z});
        k.addComponent<platform::anim::Animation>();
        auto& gk = k.addComponent<players::GoalKeeper_Script>();
        gk.enabled = false;
        return &gk;
      };
      // The user's goal is at negative z, the CPU's at positive z.
      fx->keeper = keeper("GoalKeeper", -53);
      fx->keeperOpp = keeper("GoalKeeper_Oponent", 53);
    }
  });
  g.engine().loadSceneNow("Fixture");
  // One frame lets the enabled components do their start step before the test touches them.
  g.frames(1);
  // Returns a copy of the struct; the pointers in it still lead to the live scene.
  return *fx;
}

}  // namespace testutil
