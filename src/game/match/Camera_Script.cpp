/*
 * Places the camera from the match state. lateUpdate picks a view by inGame_->state: open play and
 * throw-ins go through follow, which eases towards the ball, while corners and penalties snap to a
 * spot behind the taker or the keeper. start has to find inGame_ first, because lateUpdate does
 * nothing without it.
 */
#include "game/match/Camera_Script.h"

#include "game/match/InGameState_Script.h"
#include "game/match/Sphere.h"
#include "platform/core/Scene.h"

namespace match {

namespace core = platform::core;

void Camera_Script::start() {
  inGame_ = getComponent<InGameState_Script>();
  if (!inGame_) inGame_ = InGameState_Script::of(scene());
  if (target) sphere_ = target->gameObject().getComponent<Sphere>();
  if (box) box->setActive(true);
}

// factor is the share of the gap closed in each call: with 0.05 and a still ball, a gap of 10
// units shrinks to 9.5, then to 9.025.
void Camera_Script::follow(const Vec3& offset, float factor) {
  if (!target) return;
  auto& tr = transform();
  oldPos = tr.position();
  const Vec3 ball = target->position();
  const Vec3 desired = ball + offset;
  tr.setPosition(Vec3(core::lerp(oldPos.x, desired.x, factor), core::lerp(oldPos.y, desired.y, factor),
                      core::lerp(oldPos.z, desired.z, factor)));
  const Vec3 dir = ball - tr.position();
  // With the camera on the ball there is no direction to look in, so the old rotation stays.
  if (core::sqrLength(dir) < 1e-8f) return;
  // While a player owns the ball the turn is eased; a loose ball is faced at once.
  if (sphere_ && sphere_->owner) {
    tr.setRotation(core::slerp(tr.rotation(), core::lookRotation(dir), time().deltaTime * 5.0f));
  } else {
    tr.lookAt(ball);
  }
}

void Camera_Script::lateUpdate() {
  if (!inGame_) return;
  GameObject* taker = inGame_->candidateToThrowIn;
  auto& tr = transform();
  switch (inGame_->state) {
    case InGameState::PLAYING:
    case InGameState::PREPARE_TO_KICK_OFF:
    case InGameState::THROW_IN_DONE:
    case InGameState::CORNER_DOING:
    case InGameState::CORNER_DOING_2:
    case InGameState::CORNER_DONE:
    case InGameState::GOAL_KICK_RUNNING:
    case InGameState::GOAL_KICK_KICKING:
      follow(targetOffsetPos, 0.05f);
      break;
    case InGameState::THROW_IN:
    case InGameState::THROW_IN_CHASING:
      follow(Vec3(15.0f, 5.0f, 0.0f), 0.05f);
      break;
    case InGameState::CORNER_CHASING:
      if (taker) {
        const auto& t = taker->transform();
        tr.setPosition(t.position() - t.forward() * 8.0f + t.up() * 2.5f);
        Transform* look = taker->compareTag(tags::OponentTeam) ? PlayerSide : OponentSide;
        if (look) tr.lookAt(*look);
      }
      break;
    case InGameState::PENALTY_CHASING:
    case InGameState::PENALTY_DOING:
      if (taker) {
        // A CPU kick is seen from behind the keeper, and box stays hidden until PENALTY_END shows
        // it again.
        if (taker->compareTag(tags::OponentTeam) && inGame_->keeper) {
          const auto& k = inGame_->keeper->transform();
          tr.setPosition(k.position() - k.forward() * 9.5f + k.up() * 3.0f);
          if (target) tr.lookAt(*target);
          if (box) box->setActive(false);
        } else {
          const auto& t = taker->transform();
          tr.setPosition(t.position() - t.forward() * distance + t.up() * high);
          if (target) tr.lookAt(*target);
        }
      }
      break;
    case InGameState::PENALTY_END:
      if (box) box->setActive(true);
      follow(targetOffsetPos, 0.04f);
      break;
    // States without a case, such as PENALTY_DOING_2, leave the camera where the previous state
    // put it.
    default:
      break;
  }
}

}  // namespace match
