#pragma once
// A small pitch for the player behaviours: the ball with its controller, a camera with the
// match controller (as plain data: disabled, so it never steps), the joystick, goal aim points,
// and whatever players and keepers a test adds. Contacts can be delivered by hand for exact
// geometry, or left to the physics world.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "GameClips.h"
#include "game/match/InGameState_Script.h"
#include "game/match/Sphere.h"
#include "game/players/GoalKeeper_Script.h"
#include "game/players/Player_Script.h"
#include "platform/anim/Animation.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualJoystick.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace players::testing {

using platform::core::GameObject;
using platform::core::Scene;
using platform::core::Vec3;

struct PitchFixture : ::testing::Test {
  static constexpr float kDt = 1.0f / 60.0f;

  std::unique_ptr<platform::core::Engine> enginePtr;
  platform::core::Engine& engine() { return *enginePtr; }
  platform::input::Input input;
  Scene* scene = nullptr;
  GameObject* ballObj = nullptr;
  match::Sphere* ball = nullptr;
  platform::physics::Rigidbody* ballBody = nullptr;
  match::InGameState_Script* game = nullptr;
  GameObject* camera = nullptr;
  platform::input::VirtualJoystick* joystick = nullptr;
  GameObject* cpuGoalSpot = nullptr;   // aim point in front of the CPU goal (+z)
  GameObject* cpuGoal = nullptr;       // the CPU goal itself
  GameObject* userGoalSpot = nullptr;  // in front of the user's goal (-z)
  GameObject* userGoal = nullptr;
  std::function<void(Scene&)> extra;  // more objects, built with the scene

  // Builds the scene. With ballActive the ball controller steps (input, carry, possession);
  // without it it is a plain holder of the fields the players read and write.
  // Building again starts over with a fresh engine (one case of a table per build).
  void build(bool ballActive = false, std::uint64_t seed = 7) {
    enginePtr.reset();
    input = platform::input::Input{};
    enginePtr = std::make_unique<platform::core::Engine>();
    auto& engine = *enginePtr;
    platform::physics::PhysicsWorld::install(engine);
    platform::anim::AnimationSystem::install(engine);
    engine.services().set<platform::input::Input>(&input);
    engine.setSeed(seed);
    engine.registerScene("pitch", [this, ballActive](Scene& s) {
      GameObject& cam = s.createObject("Main Camera");
      cam.setTag("MainCamera");
      cam.transform().setPosition({0, 20, -30});
      cam.transform().lookAt(Vec3(0, 0, 0));
      cam.addComponent<platform::core::Camera>();
      game = &cam.addComponent<match::InGameState_Script>();
      game->enabled = false;
      game->state = match::InGameState::PLAYING;
      camera = &cam;

      GameObject& j = s.createObject("Joystick");
      j.setTag("joystick");
      joystick = &j.addComponent<platform::input::VirtualJoystick>();

      GameObject& ground = s.createObject("Ground");
      ground.transform().setPosition({0, -0.5f, 0});
      ground.addComponent<platform::physics::BoxCollider>().setSize({200, 1, 200});

      GameObject& b = s.createObject("Ball");
      b.setTag("Ball");
      b.transform().setPosition({0, 0.11f, 0});
      ballBody = &b.addComponent<platform::physics::Rigidbody>();
      ballBody->setMass(6.5f);
      b.addComponent<platform::physics::SphereCollider>().setRadius(0.11f);
      ball = &b.addComponent<match::Sphere>();
      ball->enabled = ballActive;
      GameObject& shadow = s.createObject("ShadowBall");
      shadow.setTag("ShadowBall");
      ball->shadowBall = &shadow;
      ball->inGame = game;
      ballObj = &b;

      auto spot = [&](const char* name, Vec3 p) {
        GameObject& o = s.createObject(name);
        o.transform().setPosition(p);
        return &o;
      };
      cpuGoalSpot = spot("goalPositionOpp", {0, 0, 44});
      cpuGoal = spot("GoalOpp", {0, 0, 55});
      userGoalSpot = spot("goalPosition", {0, 0, -44});
      userGoal = spot("Goal", {0, 0, -55});
      if (extra) extra(s);
    });
    engine.loadSceneNow("pitch");
    scene = engine.scene();
  }

  // A kinematic capsule body with an animation player, as players and keepers have.
  GameObject& addBody(const std::string& name, const char* tag, Vec3 p, float yawDeg, float radius,
                      float height) {
    GameObject& o = scene->createObject(name);
    o.setTag(tag);
    o.transform().setPosition(p);
    o.transform().setRotation(platform::core::euler(0, yawDeg, 0));
    o.addComponent<platform::physics::Rigidbody>().setKinematic(true);
    auto& cap = o.addComponent<platform::physics::CapsuleCollider>();
    cap.setRadius(radius);
    cap.setHeight(height);
    cap.setCenter({0, height / 2, 0});
    o.addComponent<platform::anim::Animation>(&testutil::gameClips());
    return o;
  }

  // A field player of a side standing at p and facing the yaw (degrees; 0 = +z).
  Player_Script& addPlayer(const std::string& name, const char* tag, Vec3 p, float yawDeg = 0.0f,
                           match::TypePlayer type = match::TypePlayer::MIDDLER) {
    GameObject& o = addBody(name, tag, p, yawDeg, 0.3f, 1.8f);
    auto& ps = o.addComponent<Player_Script>();
    ps.Name = name;
    ps.type = type;
    ps.sphere = ball;
    ps.inGame = game;
    bool user = std::string(tag) == "PlayerTeam1";
    ps.goalPosition = &(user ? cpuGoalSpot : userGoalSpot)->transform();
    ps.goalAtt = &(user ? cpuGoal : userGoal)->transform();
    scene->awakePending();
    return ps;
  }

  GoalKeeper_Script& addKeeper(const char* tag, Vec3 p, float yawDeg) {
    GameObject& o = addBody(tag, tag, p, yawDeg, 0.35f, 1.9f);
    GameObject& hand = scene->createObject("hand", &o);
    hand.transform().setLocalPosition({0.3f, 1.1f, 0.3f});
    auto& k = o.addComponent<GoalKeeper_Script>();
    k.sphere = ball;
    k.inGame = game;
    k.hand_bone = &hand.transform();
    k.capsuleCollider = o.getComponent<platform::physics::CapsuleCollider>();
    scene->awakePending();
    return k;
  }

  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      input.beginFrame({}, kDt);
      enginePtr->step(kDt);
    }
  }

  // Delivers one contact report from `other` to `to` (exact geometry, no physics needed).
  static void touch(platform::core::Behaviour& to, GameObject& other) {
    platform::physics::Collision c;
    c.gameObject = &other;
    c.collider = other.getComponent<platform::physics::Collider>();
    c.rigidbody = other.getComponent<platform::physics::Rigidbody>();
    to.onCollisionStay(c);
  }
};

}  // namespace players::testing
