/*
 * Judges whether a ball entering a dive volume is coming at the keeper fast enough, and if so
 * starts a dive. Both handlers filter by tag and rigid body, ask shouldDive, and let the volume's
 * own tag choose the side; the class decides between high and low. They only start the dive, and
 * the keeper's update carries it out.
 */
#include "game/players/GoalKeeperJump.h"

#include <cmath>

#include "game/players/GoalKeeperJump_Down.h"
#include "game/players/GoalKeeper_Script.h"
#include "game/players/PlayerLog.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace players {

using match::GoalKeeper_State;

namespace {
// A motionless ball gives 0, which shouldDive rejects. The clamp keeps rounding from pushing the
// cosine past 1, where acos returns NaN.
float diveAngle(const Vec3& f, const Vec3& v) {
  float m = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (m <= 0.0f) return 0.0f;
  float c = platform::core::clamp((f.x * v.x + f.y * v.y + f.z * v.z) / m, -1.0f, 1.0f);
  // 57 rather than 180/pi: the angle stays just below 180
  return std::acos(c) * 57.0f;
}
}  // namespace

bool shouldDive(const Vec3& keeperForward, const Vec3& v, bool ballKinematic, float* angleOut) {
  float a = diveAngle(keeperForward, v);
  if (angleOut) *angleOut = a;
  float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // The angle runs from 0 to about 179.07, so above 90 means the ball moves against the keeper's
  // facing. Facing (0,0,1), a velocity of (0,0,-10) gives 179.07 at speed 10 and dives; (0,0,-4)
  // is too slow.
  return a > 90.0f && a < 270.0f && speed > 5.0f && !ballKinematic;
}

void GoalKeeperJump::onTriggerEnter(platform::physics::Collider& other) {
  if (!goalKeeper || !other.gameObject().compareTag("Ball")) return;
  auto* rb = other.attachedRigidbody();
  if (!rb) return;
  if (!shouldDive(goalKeeper->transform().forward(), rb->velocity(), rb->isKinematic())) return;
  if (gameObject().compareTag("GoalKeeper_Jump_Left")) {
    goalKeeper->startDive(GoalKeeper_State::JUMP_LEFT);
    playerLog("LeftUP");
  } else if (gameObject().compareTag("GoalKeeper_Jump_Right")) {
    goalKeeper->startDive(GoalKeeper_State::JUMP_RIGHT);
    playerLog("RightUP");
  }
}

void GoalKeeperJump_Down::onTriggerEnter(platform::physics::Collider& other) {
  if (!goalKeeper || !other.gameObject().compareTag("Ball")) return;
  auto* rb = other.attachedRigidbody();
  if (!rb) return;
  float a = 0.0f;
  Vec3 v = rb->velocity();
  bool dive = shouldDive(goalKeeper->transform().forward(), v, rb->isKinematic(), &a);
  // Logged before the decision is applied, so refused balls show up too.
  playerLog("det " + std::to_string(a) + " speed " + std::to_string(platform::core::length(v)));
  if (!dive) return;
  if (gameObject().compareTag("GoalKeeper_Jump_Left")) {
    goalKeeper->startDive(GoalKeeper_State::JUMP_LEFT_DOWN);
    playerLog("Left");
  } else if (gameObject().compareTag("GoalKeeper_Jump_Right")) {
    goalKeeper->startDive(GoalKeeper_State::JUMP_RIGHT_DOWN);
  }
}

}  // namespace players
