/*
 * Moves the ball through a match frame: update ages a shot's curl, merges keyboard and touch
 * input, carries the ball with its owner, refreshes who controls and who chases, then guards the
 * floor; lateUpdate places the shadow from the result. Player choice works through the parallel
 * object and script lists built by setSides and writes its decisions into each script's state. A
 * launch clears owner before applying its impulse, because update overwrites the position and
 * velocity of a carried ball.
 */
#include "game/match/Sphere.h"

#include <cmath>
#include <string>

#include "game/match/InGameState_Script.h"
#include "game/match/PitchGeometry.h"
#include "game/players/Player_Script.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualJoystick.h"
#include "platform/os/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Elements.h"

namespace match {

using platform::core::Space;
using platform::input::Key;
namespace core = platform::core;

void Sphere::start() {
  auto& sc = scene();
  setSides(sc.findAllWithTag(tags::PlayerTeam1), sc.findAllWithTag(tags::OponentTeam));
  if (GameObject* j = sc.findWithTag(tags::joystick))
    joystick = j->getComponent<platform::input::VirtualJoystick>();
  if (GameObject* cam = sc.findWithTag(tags::MainCamera)) inGame = cam->getComponent<InGameState_Script>();
  blobPlayerSelected = sc.findWithTag(tags::PlayerSelected);
  input_ = sc.engine().service<platform::input::Input>();
  body_ = getComponent<platform::physics::Rigidbody>();
  collider_ = getComponent<platform::physics::SphereCollider>();
}

// Pushes one script entry per object, null included, so index i means the same player in both
// lists. Changing players or oponents without this call would break that pairing.
void Sphere::setSides(std::vector<GameObject*> own, std::vector<GameObject*> other) {
  players = std::move(own);
  oponents = std::move(other);
  playerScripts_.clear();
  for (GameObject* p : players) playerScripts_.push_back(p->getComponent<players::Player_Script>());
  oponentScripts_.clear();
  for (GameObject* p : oponents) oponentScripts_.push_back(p->getComponent<players::Player_Script>());
}

bool Sphere::ownedByUserSide() const { return owner && owner->compareTag(userTag_); }

void Sphere::kick(const Vec3& velocity) {
  // A kick may come before the ball's own start (set pieces placed on the first frame).
  auto* b = body_ ? body_ : getComponent<platform::physics::Rigidbody>();
  if (b) b->setVelocity(velocity);
}

// A chaser is sent while the ball is free or held by PlayerTeam1; once a CPU player owns it, this
// method leaves the opponents' states alone.
void Sphere::possessionDuty() {
  ActivateNearestPlayer(false);
  if (!owner || owner->compareTag(tags::PlayerTeam1)) ActivateNearestOponent();
}

// Searches both lists in turn; null comes back for a null object, one on neither side, or one
// without a script.
players::Player_Script* Sphere::scriptOf(GameObject* o) const {
  if (!o) return nullptr;
  for (std::size_t i = 0; i < players.size(); ++i)
    if (players[i] == o) return playerScripts_[i];
  for (std::size_t i = 0; i < oponents.size(); ++i)
    if (oponents[i] == o) return oponentScripts_[i];
  return nullptr;
}

void Sphere::readInput(float dt) {
  const float axisV = input_ ? input_->getAxis(axes::Vertical) : 0.0f;
  const float axisH = input_ ? input_->getAxis(axes::Horizontal) : 0.0f;
  fVertical = axisV + (joystick ? joystick->vertical() : 0.0f);
  fHorizontal = axisH + (joystick ? joystick->horizontal() : 0.0f);
  auto held = [&](Key k) { return input_ && input_->getKey(k); };
  auto released = [&](Key k) { return input_ && input_->getKeyUp(k); };
  bPassButton = held(Key::Space) || pressiPhonePassButton;
  bLongPassButton = held(Key::RightShift) || pressiPhoneLongPassButton;
  bShootButton = held(Key::LeftControl) || pressiPhoneShootButton;
  bSprintButton = held(Key::RightControl) || pressiPhoneSprintButton;
  // A release is one event: the raw "ended" flag is consumed when it is latched, otherwise a
  // button whose finger left the screen would latch again every frame.
  if (released(Key::LeftControl) || pressiPhoneShootButtonEnded) {
    // readInput only raises this latch, so it outlives the frame of the release. When both touch
    // flags are up at once, shoot is taken first and the sprint flag waits for a later call.
    bShootButtonFinished = true;
    pressiPhoneShootButtonEnded = false;
  } else if (released(Key::RightControl) || pressiPhoneSprintButtonEnded) {
    bSprintButtonFinished = true;
    pressiPhoneSprintButtonEnded = false;
  }
  (void)dt;
}

void Sphere::update() {
  const float dt = time().deltaTime;
  auto& tr = transform();

  // 1. Curl of a shot.
  if (roolingTime > 0.0f) {
    roolingTime -= dt;
    // The push loses 2 * factor per second and may change sign: with rooling 1 and factor 1 it
    // reaches zero after half a second, then bends the ball the other way.
    rooling += -2.0f * factor * dt;
    if (roolingTime <= 0.0f) {
      platform::os::log("roolingTime:" + std::to_string(roolingTime));
      platform::os::log("rooling:" + std::to_string(rooling));
      const float d = inputPlayer ? core::distance(tr.position(), inputPlayer->transform().position()) : 0.0f;
      platform::os::log("distance:" + std::to_string(d));
    }
    if (body_) body_->setVelocity(body_->velocity() + Vec3(1.5f * rooling, 0.0f, 0.0f));
  }

  // 2. Input.
  readInput(dt);

  // 3. Switch player (with the user's side in possession the button is a long pass).
  if (bLongPassButton && !ownedByUserSide()) {
    ActivateNearestPlayer(true);
    pressiPhoneLongPassButton = false;
  }

  // 4. Shoot timer.
  timeShootButtonPressed = bShootButton ? timeShootButtonPressed + dt : 0.0f;

  // 5. Carry.
  if (owner) {
    const auto& ot = owner->transform();
    // The ball sits about 0.67 units ahead of the owner and 0.2 above its origin.
    const Vec3 carry = ot.position() + ot.forward() / 1.5f + ot.up() / 5.0f;
    // The factor is clamped to 1, so the default smoothSpeed of 5 puts the ball on the carry point
    // at once; only values below 1 make it trail.
    tr.setPosition(core::lerp(tr.position(), carry, core::clamp(smoothSpeed, 0.0f, 1.0f)));
    // 648 degrees per second, or about 13 in a 0.02 s frame, around the owner's right axis so the
    // ball seems to roll forward.
    tr.rotate(ot.right(), 1.8f * 360.0f * dt, Space::World);
    // A carried ball does not gather speed of its own (gravity would keep adding to it).
    if (body_ && !body_->isKinematic()) body_->setVelocity(Vec3(0.0f));
  }

  // 6. Possession duty during open play.
  if (inGame && inGame->state == InGameState::PLAYING) possessionDuty();

  // 7. Mini-map.
  const Vec3 pos = tr.position();
  if (playerMap) playerMap->transform().setLocalPosition(pitch::mapPosition(pos, xTransform, yTransform));

  // 8. Floor guard.
  if (pos.y < -0.1f) {
    // Sinking to -0.1 is tolerated; a ball at -0.3 returns to 0.15 with x and z kept.
    tr.setPosition(Vec3(pos.x, 0.15f, pos.z));
    if (collider_) collider_->setTrigger(false);
  }
}

void Sphere::lateUpdate() {
  if (!shadowBall) return;
  const Vec3 p = transform().position();
  shadowBall->transform().setPosition(Vec3(p.x, 0.35f, p.z));
  shadowBall->transform().setRotation(core::kIdentity);
}

// Picks by distance either at once (isChanged) or when the timer passes 3 seconds, then moves the
// marker and updates the chosen script. If no player qualifies, inputPlayer becomes null and the
// rest is skipped.
void Sphere::ActivateNearestPlayer(bool isChanged) {
  lastInputPlayer = inputPlayer;
  const auto& ball = transform();
  GameObject* taker = inGame ? inGame->candidateToThrowIn : nullptr;
  auto scan = [&](bool excludeCurrent) {
    GameObject* best = nullptr;
    float bestDistance = 1000000.0f;
    for (std::size_t i = 0; i < players.size(); ++i) {
      players::Player_Script* ps = playerScripts_[i];
      GameObject* p = players[i];
      if (!ps || ps->temporallyUnselectable || p == taker) continue;
      // Eligible players drop to automatic first, which releases the previous choice; the winner
      // becomes CONTROLLING at the end of the method. Skipped players keep their state.
      ps->state = Player_State::MOVE_AUTOMATIC;
      const float d = core::length(ball.inverseTransformPoint(p->transform().position()));
      if (d < bestDistance && (!excludeCurrent || p != inputPlayer)) {
        bestDistance = d;
        best = p;
      }
    }
    return best;
  };
  if (isChanged) {
    inputPlayer = scan(true);
    // A manual switch holds for longer: the timer must climb from -1.5 past 3.0, about 4.5 seconds
    // of calls, against 3 after an automatic pick.
    timeToSelectAgain = -1.5f;
  } else {
    timeToSelectAgain += time().deltaTime;
    if (timeToSelectAgain > 3.0f) {
      inputPlayer = scan(false);
      timeToSelectAgain = 0.0f;
    }
  }
  lastInputPlayer = inputPlayer;
  if (!inputPlayer) return;
  if (blobPlayerSelected) {
    auto& mt = blobPlayerSelected->transform();
    mt.setPosition(inputPlayer->transform().position() + Vec3(0.0f, 0.1f, 0.0f));
    // It points where the stick steers the player: along the camera's right and forward.
    if (fHorizontal != 0.0f || fVertical != 0.0f) {
      const core::Transform* cam = inGame ? &inGame->transform() : nullptr;
      Vec3 d = (cam ? cam->right() : core::vec3::right) * fHorizontal +
               (cam ? cam->forward() : core::vec3::forward) * fVertical;
      d.y = 0.0f;
      // A camera looking straight down flattens forward to almost nothing; the marker then keeps
      // its heading.
      if (d.x * d.x + d.z * d.z > 1e-8f) mt.setRotation(core::lookRotation(d));
    }
  }
  if (players::Player_Script* ps = scriptOf(inputPlayer)) {
    switch (ps->state) {
      // These states survive, so an action under way is not cut short between scans. A player just
      // picked by scan arrives as MOVE_AUTOMATIC and takes the default branch.
      case Player_State::PASSING:
      case Player_State::LONG_PASSING:
      case Player_State::SHOOTING:
      case Player_State::PICK_BALL:
      case Player_State::CHANGE_DIRECTION:
      case Player_State::TACKLE:
      case Player_State::STAGGER:
      case Player_State::HEADING:
      case Player_State::VOLLEY:
      case Player_State::GO_TO_ATTACKING:
      case Player_State::JUMP:
      case Player_State::SPIN:
      case Player_State::DEFENSE:
        break;
      default:
        ps->state = Player_State::CONTROLLING;
    }
  }
}

// Chooses afresh on each call: eligible opponents go back to automatic and the nearest gets the
// chase. Those marked temporallyUnselectable are passed over, which lets a player sent by
// ActivateNearestTargetOponent keep GO_TO_ATTACKING.
void Sphere::ActivateNearestOponent() {
  const auto& ball = transform();
  GameObject* taker = inGame ? inGame->candidateToThrowIn : nullptr;
  players::Player_Script* best = nullptr;
  float bestDistance = 100000.0f;
  for (std::size_t i = 0; i < oponents.size(); ++i) {
    players::Player_Script* ps = oponentScripts_[i];
    if (!ps || ps->temporallyUnselectable || oponents[i] == taker) continue;
    ps->state = Player_State::MOVE_AUTOMATIC;
    const float d = core::length(ball.inverseTransformPoint(oponents[i]->transform().position()));
    if (d < bestDistance) {
      bestDistance = d;
      best = ps;
    }
  }
  if (best) best->state = body_ && body_->isKinematic() ? Player_State::GO_ORIGIN : Player_State::STOLE_BALL;
}

void Sphere::ActivateNearestTargetOponent(const Vec3& target) {
  platform::os::log("line: 172. Sphere");
  GameObject* taker = inGame ? inGame->candidateToThrowIn : nullptr;
  players::Player_Script* best = nullptr;
  float bestDistance = 100000.0f;
  for (std::size_t i = 0; i < oponents.size(); ++i) {
    players::Player_Script* ps = oponentScripts_[i];
    if (!ps || ps->temporallyUnselectable || oponents[i] == taker) continue;
    const float d = core::length(oponents[i]->transform().inverseTransformPoint(target));
    if (d < bestDistance) {
      bestDistance = d;
      best = ps;
    }
  }
  if (best) {
    best->timeToBeSelectable = 2.0f;
    // Without this mark the next ActivateNearestOponent would reset the player to MOVE_AUTOMATIC.
    best->temporallyUnselectable = true;
    best->state = Player_State::GO_TO_ATTACKING;
  }
}

Vec3 Sphere::ballisticVelocity(const Vec3& from, const Vec3& target, float g, float minDeg, float maxDeg) {
  const Vec3 T(target.x, 0.0f, target.z);
  const Vec3 B(from.x, 0.0f, from.z);
  const float d = core::length(T - B);
  // With the default limits, distances up to 25 give 35 degrees, 27 gives 33, and 30 or more gives
  // 30; the last factor converts to radians.
  const float theta = core::clamp(60.0f - d, minDeg, maxDeg) * 0.017453292f;
  const float h = from.y - target.y;
  const float denom = h + d * std::tan(theta);
  // A target far above the ball has no real launch speed: no launch rather than NaN.
  if (!(denom > 0.0f) || d <= 0.0f) return Vec3(0.0f);
  // v is the horizontal speed, d over the flight time; the lines below divide by cos to get the
  // launch speed and split it again. For d 20 on level ground at g 9.81 the angle is 35 degrees, v
  // about 11.84 and the upward part about 8.29.
  const float v = std::sqrt(0.5f * g * d * d / denom);
  Vec3 local(0.0f, (1.0f / std::cos(theta)) * v * std::sin(theta),
             (1.0f / std::cos(theta)) * v * std::cos(theta));
  float yaw = core::angle(platform::core::vec3::forward, T - B);
  // The angle carries no side, so targets at smaller x turn the other way. At equal x it is 0 or
  // 180, where the sign makes no difference.
  if (!(target.x > from.x)) yaw = -yaw;
  return core::angleAxis(yaw, platform::core::vec3::up) * local;
}

void Sphere::calcBallisticVelocityVector(const Vec3& target, float force) {
  // A launched ball has no owner: the carry step would hold it at the feet whatever its speed.
  owner = nullptr;
  changeBtnUI = true;
  // A kinematic body would ignore the impulse below, so this comes first.
  if (body_) body_->setKinematic(false);
  if (collider_) collider_->setTrigger(false);
  float g = 9.81f;
  if (auto* world = scene().system<platform::physics::PhysicsWorld>()) g = core::length(world->gravity());
  const Vec3 velocity = ballisticVelocity(transform().position(), target, g);
  // Multiplying by mass cancels the division an impulse undergoes, so the speed gained is velocity
  // * force for any mass.
  if (body_) body_->addForce(velocity * body_->mass() * force, platform::physics::ForceMode::Impulse);
  platform::os::log("line: 243. Sphere");
  ActivateNearestTargetOponent(target);
}

}  // namespace match
