#include "game/players/UserBot.h"

#include <cmath>

#include "game/match/InGameState_Script.h"
#include "game/match/Sphere.h"
#include "game/players/GoalKeeper_Script.h"
#include "game/players/Player_Script.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/input/VirtualJoystick.h"
#include "platform/physics/Rigidbody.h"

namespace players {

using match::GoalKeeper_State;
using match::InGameState;
using match::Player_State;
using platform::core::Vec2;
using platform::core::Vec3;
namespace core = platform::core;

namespace {
Vec3 flat(const Vec3& v) { return Vec3(v.x, 0.0f, v.z); }
float flatLen2(const Vec3& v) { return v.x * v.x + v.z * v.z; }
Vec3 flatNorm(const Vec3& v) {
  float l = std::sqrt(flatLen2(v));
  return l > 1e-5f ? Vec3(v.x / l, 0.0f, v.z / l) : Vec3(0.0f);
}
}  // namespace

void UserBot::start() {
  auto& sc = scene();
  sphere_ = sc.findObjectOfType<match::Sphere>();
  if (auto* cam = sc.findWithTag("MainCamera")) {
    camera_ = &cam->transform();
    inGame_ = cam->getComponent<match::InGameState_Script>();
  }
  if (auto* j = sc.findWithTag("joystick")) joystick_ = j->getComponent<platform::input::VirtualJoystick>();
  if (auto* g = sc.find(attackAim)) cpuGoal_ = &g->transform();
  if (auto* k = sc.findWithTag(keeperTag)) keeper_ = k->getComponent<GoalKeeper_Script>();
  cpuKeeper_ = sc.findWithTag(otherKeeperTag);
  users_ = sc.findAllWithTag(sideTag);
  cpus_ = sc.findAllWithTag(otherTag);
  userScripts_.clear();
  for (auto* o : users_) userScripts_.push_back(o->getComponent<Player_Script>());
}

Player_Script* UserBot::userScript(std::size_t i) const {
  Player_Script* ps = userScripts_[i];
  return ps && !ps->destroyed() ? ps : nullptr;
}

Vec3 UserBot::ballPos() const { return sphere_ ? sphere_->transform().position() : Vec3(0.0f); }

Player_Script* UserBot::controlled() const {
  if (!sphere_ || !sphere_->inputPlayer) return nullptr;
  for (std::size_t i = 0; i < users_.size(); ++i)
    if (users_[i] == sphere_->inputPlayer) return userScript(i);
  return sphere_->inputPlayer->getComponent<Player_Script>();
}

bool UserBot::isCpu(const core::GameObject* o) const {
  return o && (o->compareTag(otherTag) || o->compareTag(otherKeeperTag));
}

void UserBot::tap(bool& flag) {
  flag = true;
  tapsPending_ = true;
  tapAge_ = 0;
}

// Taps last two frames (cleared in update), as a finger's first contact does whichever order
// the scene runs the buttons, the ball and the players in; a press already consumed is cleared.

void UserBot::idleStick() {
  if (joystick_ && joystick_->held()) joystick_->release();
}

void UserBot::steer(const Vec3& worldDir, float strength) {
  if (!joystick_) return;
  Vec3 want = flatNorm(worldDir);
  if (flatLen2(want) < 1e-6f) {
    idleStick();
    return;
  }
  // a hand turns the stick; it does not flip it from one frame to the next
  float maxDeg = stickTurnRate * time().deltaTime;
  float a = core::signedAngle(stickDir_, want, core::vec3::up);
  if (std::fabs(a) > maxDeg) a = a > 0 ? maxDeg : -maxDeg;
  stickDir_ = flatNorm(core::angleAxis(a, core::vec3::up) * stickDir_);
  if (flatLen2(stickDir_) < 1e-6f) stickDir_ = want;
  Vec3 R = camera_ ? flatNorm(camera_->right()) : core::vec3::right;
  Vec3 F = camera_ ? flatNorm(camera_->forward()) : core::vec3::forward;
  // solve R*h + F*v = dir in the ground plane
  float det = R.x * F.z - R.z * F.x;
  float h, v;
  if (std::fabs(det) < 1e-4f) {
    h = core::dot(stickDir_, R);
    v = core::dot(stickDir_, F);
  } else {
    h = (stickDir_.x * F.z - stickDir_.z * F.x) / det;
    v = (R.x * stickDir_.z - R.z * stickDir_.x) / det;
  }
  float m = std::max(std::fabs(h), std::fabs(v));
  if (m > 1e-6f) {
    h = h / m * strength;
    v = v / m * strength;
  }
  joystick_->setValue(Vec2(h, v));
}

bool UserBot::opponentClose(const Player_Script& me, float range, bool aheadOnly) const {
  const Vec3 p = me.transform().position();
  const Vec3 f = me.transform().forward();
  for (auto* o : cpus_) {
    Vec3 d = o->transform().position() - p;
    if (flatLen2(d) > range * range) continue;
    if (aheadOnly && d.x * f.x + d.z * f.z <= 0.0f) continue;
    return true;
  }
  return false;
}

core::GameObject* UserBot::nearestUserTo(const Vec3& p) const {
  core::GameObject* best = nullptr;
  float bd = 1e30f;
  for (std::size_t i = 0; i < users_.size(); ++i) {
    core::GameObject* o = users_[i];
    auto* ps = userScript(i);
    if (ps && ps->temporallyUnselectable) continue;
    float d = flatLen2(o->transform().position() - p);
    if (d < bd) {
      bd = d;
      best = o;
    }
  }
  return best;
}

void UserBot::update() {
  if (!sphere_ || !inGame_) return;
  const float dt = time().deltaTime;
  auto& s = *sphere_;
  // taps of the previous frames end now (a finger lifted)
  if (tapsPending_) {
    if (++tapAge_ >= 2) {
      s.pressiPhonePassButton = false;
      s.pressiPhoneLongPassButton = false;
      s.pressiPhoneSprintButton = false;
      s.pressiPhoneSprintButtonEnded = false;
      s.pressiPhoneShootButtonEnded = false;
      tapsPending_ = false;
      tapAge_ = 0;
    }
  }
  switchCooldown_ -= dt;
  passCooldown_ -= dt;
  sprintCooldown_ -= dt;
  challengeCooldown_ -= dt;

  const InGameState st = inGame_->state;
  if (static_cast<int>(st) != lastState_) {
    lastState_ = static_cast<int>(st);
    setPieceWait_ = setPieceDelay;
    penaltyAimSet_ = false;
    diveChosen_ = false;
    if (charging_ && st != InGameState::PLAYING && st != InGameState::PENALTY_CHASING) {
      charging_ = false;
      s.pressiPhoneShootButton = false;
    }
  }

  switch (st) {
    case InGameState::PLAYING:
      playOpen(dt);
      return;
    case InGameState::PREPARE_TO_KICK_OFF: {
      idleStick();
      bool userKicks = false;
      for (std::size_t i = 0; i < users_.size(); ++i)
        if (auto* p = userScript(i); p && p->state == Player_State::KICK_OFFER) userKicks = true;
      if (userKicks) {
        setPieceWait_ -= dt;
        if (setPieceWait_ < 0.0f) {
          tap(s.pressiPhonePassButton);
          setPieceWait_ = setPieceDelay;
        }
      }
      return;
    }
    case InGameState::THROW_IN_CHASING:
    case InGameState::CORNER_CHASING: {
      idleStick();
      auto* taker = inGame_->candidateToThrowIn;
      if (taker && taker->compareTag(sideTag)) {
        setPieceWait_ -= dt;
        if (setPieceWait_ < 0.0f) {
          tap(s.pressiPhonePassButton);
          setPieceWait_ = setPieceDelay;
        }
      }
      return;
    }
    case InGameState::PENALTY_CHASING:
    case InGameState::PENALTY_DOING:
    case InGameState::PENALTY_DOING_2: {
      auto* taker = inGame_->candidateToThrowIn;
      bool userKick = taker && taker->compareTag(sideTag);
      if (userKick) {
        if (!penaltyAimSet_) {
          float side = random().range(0, 2) == 0 ? -1.0f : 1.0f;
          penaltyAim_ = Vec2(side * random().range(0.2f, 0.5f), random().range(0.0f, 0.25f));
          penaltyAimSet_ = true;
        }
        if (joystick_) joystick_->setValue(penaltyAim_);
        if (st == InGameState::PENALTY_CHASING) {
          if (!charging_) {
            charging_ = true;
            chargeLeft_ = random().range(0.55f, 0.8f);
            s.pressiPhoneShootButton = true;
          } else {
            chargeLeft_ -= dt;
            if (chargeLeft_ <= 0.0f) {
              charging_ = false;
              s.pressiPhoneShootButton = false;
              tap(s.pressiPhoneShootButtonEnded);
            }
          }
        }
      } else {
        // the user's keeper dives once the kick is struck, guessing a side
        auto* rb = s.body();
        bool struck = rb && !rb->isKinematic() && flatLen2(rb->velocity()) > 25.0f;
        if (st == InGameState::PENALTY_DOING_2 && struck && !diveChosen_) {
          diveChosen_ = true;
          int g = random().range(0, 3);
          penaltyAim_ = g == 0 ? Vec2(0.0f) : Vec2(g == 1 ? -1.0f : 1.0f, random().range(-0.5f, 0.5f));
        }
        if (diveChosen_ && joystick_ && (penaltyAim_.x != 0.0f))
          joystick_->setValue(penaltyAim_);
        else
          idleStick();
      }
      return;
    }
    default:
      idleStick();
      if (charging_) {
        charging_ = false;
        s.pressiPhoneShootButton = false;
      }
      return;
  }
}

void UserBot::playOpen(float dt) {
  auto& s = *sphere_;
  Player_Script* me = controlled();
  if (!me) {
    idleStick();
    return;
  }
  const Vec3 my = me->transform().position();
  const Vec3 ball = ballPos();
  core::GameObject* holder = s.owner;
  struct Remember {
    core::GameObject*& slot;
    core::GameObject* value;
    ~Remember() { slot = value; }
  } remember{lastHolder_, holder};

  if (holder == &me->gameObject()) {
    Vec3 goal = cpuGoal_ ? cpuGoal_->position() : Vec3(0, 0, 50);
    // aim at the side of the goal the keeper leaves open
    if (!charging_) {
      float kx = cpuKeeper_ ? cpuKeeper_->transform().position().x - goal.x : 0.0f;
      shotSide_ = std::fabs(kx) > 0.3f ? (kx > 0.0f ? -1.0f : 1.0f) : (random().range(0, 2) ? 1.0f : -1.0f);
    }
    Vec3 toGoal = flat(goal + Vec3(shotSide_ * 2.0f, 0.0f, 0.0f) - my);
    float D = std::sqrt(flatLen2(toGoal));
    float facing = core::angle(flat(me->transform().forward()), toGoal);
    weave_ += dt * 0.9f;
    if (charging_) {
      steer(toGoal, 1.0f);
      chargeLeft_ -= dt;
      // pressed: strike now with what the bar has
      if (opponentClose(*me, 3.0f, false)) chargeLeft_ = 0.0f;
      if (chargeLeft_ <= 0.0f) {
        charging_ = false;
        s.pressiPhoneShootButton = false;
        tap(s.pressiPhoneShootButtonEnded);
      }
      return;
    }
    // a clear sight of goal, or pressed near it with the goal roughly ahead: shoot
    const bool pressedNear = D < shootingRange && facing < 20.0f && opponentClose(*me, 3.5f, false);
    if ((D < shootingRange && facing < 5.0f) || pressedNear) {
      charging_ = true;
      // the power bar lifts the shot as well as speeding it: a short press keeps a near shot
      // under the bar, a longer one carries a far one
      chargeLeft_ =
          core::clamp((D - 14.0f) * 0.012f, shotChargeMin, shotChargeMax) + random().range(-0.02f, 0.04f);
      s.pressiPhoneShootButton = true;
      steer(toGoal, 1.0f);
      return;
    }
    // a chaser closing in: release the ball before he arrives
    float nearest2 = 1e30f;
    Vec3 away(0.0f);
    for (auto* o : cpus_) {
      Vec3 d = flat(o->transform().position() - my);
      float d2 = flatLen2(d);
      if (d2 < nearest2) {
        nearest2 = d2;
        away = -d;
      }
    }
    // near goal the bot keeps the ball to turn for a shot rather than passing it back
    if (passCooldown_ <= 0.0f && nearest2 < 3.5f * 3.5f && D > shootingRange + 6.0f) {
      if (D > 40.0f && random().range(0, 3) == 0)
        tap(s.pressiPhoneLongPassButton);
      else
        tap(s.pressiPhonePassButton);
      passCooldown_ = 1.2f;
    }
    // a run down a lane picked when the ball was won, cutting in towards goal once near;
    // weaving a little and leaning away from the nearest opponent
    if (lastHolder_ != holder) {
      static constexpr float kLanes[] = {-22.0f, -10.0f, 0.0f, 10.0f, 22.0f};
      laneX_ = kLanes[random().range(0, 5)];
    }
    Vec3 lanePoint(laneX_ + std::sin(weave_) * 4.0f, 0.0f, my.z + 15.0f * (goal.z > my.z ? 1.0f : -1.0f));
    Vec3 aim = D > 40.0f ? flatNorm(flat(lanePoint - my)) : flatNorm(flat(goal - my));
    if (nearest2 < 8.0f * 8.0f && D > 12.0f) aim = flatNorm(aim + flatNorm(away) * 0.6f);
    steer(aim, 1.0f);
    return;
  }

  if (charging_) {
    // lost the ball while charging: let go (a tackle or a header, as the button now says)
    charging_ = false;
    s.pressiPhoneShootButton = false;
    tap(s.pressiPhoneShootButtonEnded);
  }

  bool ownKeeperHas = keeper_ && (keeper_->state == GoalKeeper_State::GET_BALL_DOWN ||
                                  keeper_->state == GoalKeeper_State::UP_WITH_BALL ||
                                  keeper_->state == GoalKeeper_State::PASS_HAND);
  bool teamHas = holder && holder->compareTag(sideTag);
  if (ownKeeperHas || teamHas) {
    // our ball elsewhere: get open upfield
    Vec3 goal = cpuGoal_ ? cpuGoal_->position() : Vec3(0, 0, 50);
    steer(flat(goal - my), 0.6f);
    return;
  }

  // the ball is free or the CPU has it: go and win it
  Vec3 target = ball;
  if (auto* rb = s.body()) target += flat(rb->velocity()) * 0.35f;
  float d2 = flatLen2(ball - my);
  if (switchCooldown_ <= 0.0f && d2 > 12.0f * 12.0f) {
    if (auto* n = nearestUserTo(ball); n && n != &me->gameObject()) {
      float nd2 = flatLen2(ball - n->transform().position());
      if (std::sqrt(nd2) + 5.0f < std::sqrt(d2)) {
        tap(s.pressiPhoneLongPassButton);
        switchCooldown_ = 2.5f;
      }
    }
  }
  if (sprintCooldown_ <= 0.0f && d2 > 4.0f) {
    tap(s.pressiPhoneSprintButton);
    sprintCooldown_ = 1.0f;
  }
  if (holder && isCpu(holder) && challengeCooldown_ <= 0.0f && d2 < 2.2f * 2.2f) {
    if (random().range(0, 4) == 0) {
      // a sliding tackle: tap shoot
      tap(s.pressiPhoneShootButtonEnded);
    } else {
      tap(s.pressiPhonePassButton);
    }
    challengeCooldown_ = 1.2f;
  }
  steer(flat(target - my), 1.0f);
}

}  // namespace players
