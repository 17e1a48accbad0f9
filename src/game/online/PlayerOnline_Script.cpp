/*
 * Animates the copy of the other phone's player from its replicated state alone. Each frame
 * update() looks up the clip for _state through clipFor() and starts it if it is not already
 * playing, so whoever calls SetState() need not touch the animation.
 */
#include "game/online/PlayerOnline_Script.h"

#include "platform/anim/Animation.h"
#include "platform/core/GameObject.h"

namespace online {

const char* PlayerOnline_Script::clipFor(Player_State s) {
  using S = Player_State;
  // Several states share a clip, so a change between them, such as RUNNING to GO_ORIGIN, lets the
  // clip run on without a restart.
  switch (s) {
    case S::PREPARE_TO_KICK_OFF:
    case S::RESTING:
    case S::GO_TO_ATTACKING:
    case S::CORNER_KICK:
      return "rest";
    case S::CONTROLLING:
    case S::MOVE_AUTOMATIC:
    case S::OPONENT_ATTACK:
    case S::GO_ORIGIN:
    case S::STOLE_BALL:
    case S::RUNNING:
      return "running";
    case S::PASSING:
    case S::LONG_PASSING:
      return "pass";
    case S::SHOOTING:
      return "shoot";
    case S::HEADING:
      return "heading_fullscale";
    case S::VOLLEY:
      return "strike_forward";
    case S::ONE_STEP_BACK:
      return "jump_backwards_bucle";
    case S::PICK_BALL:
      return "fight";
    case S::CHANGE_DIRECTION:
      return "turn";
    case S::CHANGE_DIRECTION_COMP:
      return "compas";
    case S::THROW_IN:
    case S::THROW_IN_CHASING:
      return "saque_banda";
    case S::CORNER_CHASING:
    case S::GOAL_KICK_BACK_WARD:
      return "backwards";
    case S::CORNER_DOING:
    case S::GOAL_KICK_RUNNING:
      return "saque_esquina";
    case S::TACKLE:
      return "tackle";
    case S::STAGGER:
      return "starting_ball";
    case S::JUMP:
    case S::DEFENSE:
      return "stumble";
    case S::SPIN:
      return "spin2";
    case S::GET_BALL_DOWN:
      return "goalkeeper_get_ball_front";
    case S::UP_WITH_BALL:
      return "goalkeeper_catch_ball";
    case S::PASS_HAND:
      return "goalkeeper_throw_out";
    case S::JUMP_LEFT:
      return "goalkeeper_clear_left_up";
    case S::JUMP_RIGHT:
      return "goalkeeper_clear_right_up";
    case S::JUMP_LEFT_DOWN:
      return "goalkeeper_clear_left_down";
    case S::JUMP_RIGHT_DOWN:
      return "goalkeeper_clear_right_down";
    default:
      // update() does nothing for null, so a state without a clip leaves whatever is playing
      // untouched.
      return nullptr;
  }
}

void PlayerOnline_Script::update() {
  if (!animation_) animation_ = getComponent<platform::anim::Animation>();
  const char* clip = clipFor(_state);
  if (!animation_ || !clip) return;
  const bool wasPlaying = animation_->isPlaying(clip);
  // Calling play() in every frame is avoided while the clip runs. If it ends while the state still
  // holds, it is started again.
  if (!wasPlaying) animation_->play(clip);
  if (auto* st = animation_->state(clip)) {
    if (_state == Player_State::THROW_IN) {
      // Frozen at the start of the throw.
      st->time = 0.1f;
      // Speed 0 holds the pose, and both values are written again in each frame for as long as the
      // state is THROW_IN.
      st->speed = 0.0f;
    } else if (_state == Player_State::THROW_IN_CHASING) {
      // Both throw-in states use "saque_banda", and the 0 set above stays on that clip's state.
      // Without this line the clip would remain frozen when the state moves from THROW_IN to
      // THROW_IN_CHASING.
      st->speed = 1.0f;
    }
  }
}

// Taken after the frame's updates, so during the next update() oldPos still holds where the copy
// stood at the end of the previous frame.
void PlayerOnline_Script::lateUpdate() { oldPos = transform().position(); }

}  // namespace online
