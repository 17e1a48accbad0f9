/*
 * Works out from the match state whether play is held up for the user and, once that has lasted
 * delaySeconds, shows which control to use. update gets the control's name from waitingFor, where
 * an empty string means no wait, and passes it to hintFor for the wording. The match itself is
 * only read here.
 */
#include "game/match/ControlHint.h"

#include "game/match/InGameState_Script.h"
#include "game/players/Player_Script.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Elements.h"

namespace match {

using platform::input::Device;

std::string ControlHint::waitingFor() const {
  if (!game) return {};
  switch (game->state) {
    case InGameState::KICK_OFF:
    case InGameState::PREPARE_TO_KICK_OFF:
      for (const GameObject* p : game->players)
        if (auto* ps = p ? p->getComponent<players::Player_Script>() : nullptr;
            ps && ps->state == Player_State::KICK_OFFER)
          return "PASS";
      return {};
    case InGameState::THROW_IN_CHASING:
    case InGameState::CORNER_CHASING:
      // The side that did not touch it last takes it: ours when the CPU's player did.
      return InGameState_Script::isCpuSide(game->whoLastTouched) ? "PASS" : std::string();
    // penaltyTurns counts the kicks already taken, so 0, 2 and 4 are the user's turns and 1, 3 and
    // 5 the CPU's.
    case InGameState::PENALTY_CHASING:
      return game->penaltyTurns % 2 == 0 ? "SHOOT" : std::string();
    default:
      return {};
  }
}

std::string ControlHint::hintFor(const std::string& control, int device) {
  switch (Device(device)) {
    case Device::Keyboard:
      return control == "SHOOT" ? "Press Left Ctrl" : "Press Space";
    case Device::Controller:
      return control == "SHOOT" ? "Press X" : "Press A";
    case Device::Touch:
    default:
      return "Tap " + control;
  }
}

void ControlHint::update() {
  if (!label) return;
  const std::string control = waitingFor();
  // A frame with no wait resets the clock, so each new wait has to last the full delay.
  waited_ = control.empty() ? 0.0f : waited_ + time().deltaTime;
  const bool show = !control.empty() && waited_ >= delaySeconds;
  label->visible = show;
  if (back) back->visible = show;
  if (!show) return;
  auto* in = scene().engine().service<platform::input::Input>();
  // Without an input service the hint falls back to the touch wording, such as "Tap PASS".
  label->text = hintFor(control, int(in ? in->lastDevice() : Device::Touch));
}

}  // namespace match
