#include "game/players/OponentControllers.h"

#include <cmath>

#include "game/players/PlayerLog.h"
#include "game/players/Player_Script.h"
#include "platform/anim/Animation.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/steering/Context.h"

namespace players {

using match::Player_State;
namespace core = platform::core;

void OponentControllers::start() {
  if (seft_opponent) transform().setPosition(seft_opponent->transform().position());
}

void OponentControllers::update() {
  if (seft_opponent) transform().setPosition(seft_opponent->transform().position());
}

void OponentControllers::ChangeContext(core::GameObject* oppenent) {
  if (seft_opponent != oppenent) {
    seft_opponent = oppenent;
    player_ = oppenent ? oppenent->getComponent<Player_Script>() : nullptr;
  }
  if (AimContext && AimContext->self() != oppenent) AimContext->setSelf(oppenent);
}

void OponentControllers::fixedUpdate() {
  if (!AimContext || !seft_opponent || !player_) return;
  Player_Script& P = *player_;
  const auto& values = AimContext->decidedValues();
  const float v = values.empty() ? 0.0f : values[0];
  if (v > 0.1f && v < 0.5f && P.state == Player_State::OPONENT_ATTACK) {
    P.AI = true;
    if (P.animation) P.animation->play("running_ball", false);
    core::Vec3 dir = core::normalized(AimContext->decidedDirection());
    core::Vec3 face = core::normalized(seft_opponent->transform().forward());
    float a = core::angle(dir, face);
    auto startMove = [&](const char* clip, Player_State st, const char* line) {
      P.timeToBeSelectable = P.clipLength(clip);
      P.temporallyUnselectable = true;
      if (P.animation) P.animation->play(clip);
      P.state = st;
      playerLog(line);
    };
    if (P.Control > 1.0f && a > 170.0f && !P.temporallyUnselectable) {
      startMove("compas", Player_State::CHANGE_DIRECTION, "compa");
    } else if (P.Control > 1.0f && a > 80.0f && a < 100.0f && !P.temporallyUnselectable) {
      startMove("spin2", Player_State::SPIN, "SPIN");
    } else {
      TurnOponentController(AimContext->decidedDirection());
    }
  } else {
    P.AI = false;
  }
}

void OponentControllers::TurnOponentController(const core::Vec3& target) {
  if (!seft_opponent) return;
  float a = core::angle(target, seft_opponent->transform().forward());
  // The side is read in the steered player's own frame. The controller keeps the orientation
  // it was placed with, so in its frame a player running the other way (or across) would turn
  // away from the decided way out, into the obstacle; and the decided value is a direction,
  // not a point.
  core::Vec3 l = seft_opponent->transform().inverseTransformDirection(target);
  float s = l.x > 0.0f ? 5.0f : -5.0f;
  float dt = time().fixedDeltaTime;
  seft_opponent->transform().rotate(core::vec3::up, a * 0.25f * dt * s, core::Space::World);
}

}  // namespace players
