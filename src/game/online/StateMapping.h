/*
 * Translates player states between the offline and online numberings by enumerator name, and
 * reduces an online state to the number a record carries. A phone's own player goes through
 * toOnline and then recordState, and a copy comes back through toOffline. The path loses detail on
 * purpose: CONTROLLING becomes RUNNING in the record and reads back as MOVE_AUTOMATIC. The
 * functions keep no state, so the order of calls matters only in that recordState expects a value
 * that is already online.
 */
#pragma once
// The online players run the offline behaviours with the offline numbering; what travels
// (records, clips of the copies) is in the online numbering. These map by meaning.
#include "game/match/Vocabulary.h"
#include "game/online/Vocabulary.h"

namespace online {

// Casting instead would go wrong silently: offline CONTROLLING is 4, and 4 online is PASSING.
inline Player_State toOnline(match::Player_State s) {
  using O = match::Player_State;
  using N = Player_State;
  switch (s) {
    case O::PREPARE_TO_KICK_OFF:
      return N::PREPARE_TO_KICK_OFF;
    case O::KICK_OFFER:
      return N::KICK_OFFER;
    case O::RESTING:
      return N::RESTING;
    case O::GO_ORIGIN:
      return N::GO_ORIGIN;
    case O::CONTROLLING:
      return N::CONTROLLING;
    case O::PASSING:
      return N::PASSING;
    case O::SHOOTING:
      return N::SHOOTING;
    case O::GO_TO_ATTACKING:
      return N::GO_TO_ATTACKING;
    case O::HEADING:
      return N::HEADING;
    case O::VOLLEY:
      return N::VOLLEY;
    case O::MOVE_AUTOMATIC:
      return N::MOVE_AUTOMATIC;
    case O::ONE_STEP_BACK:
      return N::ONE_STEP_BACK;
    case O::STOLE_BALL:
      return N::STOLE_BALL;
    case O::OPONENT_ATTACK:
      return N::OPONENT_ATTACK;
    case O::PICK_BALL:
      return N::PICK_BALL;
    case O::CHANGE_DIRECTION:
      return N::CHANGE_DIRECTION;
    // BRAKE has no online number, so it shares MOVE_AUTOMATIC and cannot be recovered by
    // toOffline.
    case O::BRAKE:
      return N::MOVE_AUTOMATIC;
    case O::THROW_IN:
      return N::THROW_IN;
    case O::CORNER_KICK:
      return N::CORNER_KICK;
    case O::TACKLE:
      return N::TACKLE;
    case O::PENALTY:
      return N::PENALTY;
    case O::LONG_PASSING:
      return N::LONG_PASSING;
    case O::STAGGER:
      return N::STAGGER;
    case O::JUMP:
      return N::JUMP;
    case O::SPIN:
      return N::SPIN;
    case O::FORWARD_RIGHT:
      return N::FORWARD_RIGHT;
    case O::FORWARD_LEFT:
      return N::FORWARD_LEFT;
    case O::DEFENSE:
      return N::DEFENSE;
  }
  // Reached only by a value that no case names; the switch has no default, so a compiler that
  // warns about unhandled enumerators can point out a newly added one.
  return N::MOVE_AUTOMATIC;
}

// The keeper's states; UP_WITH_BALL is the catch clip while it plays, HOLD_BALL after.
inline Player_State toOnline(match::GoalKeeper_State s, bool catchClipPlaying) {
  using O = match::GoalKeeper_State;
  using N = Player_State;
  switch (s) {
    case O::RESTING:
      return N::RESTING;
    case O::GO_ORIGIN:
      return N::GO_ORIGIN;
    case O::STOLE_BALL:
      return N::STOLE_BALL;
    case O::GET_BALL_DOWN:
      return N::GET_BALL_DOWN;
    // One offline state splits in two here, so the caller has to supply the clip flag: true gives
    // UP_WITH_BALL (33), false gives HOLD_BALL (32). The offline keeper stays in UP_WITH_BALL
    // during the whole wait before the throw.
    case O::UP_WITH_BALL:
      return catchClipPlaying ? N::UP_WITH_BALL : N::HOLD_BALL;
    case O::PASS_HAND:
      return N::PASS_HAND;
    case O::GOAL_KICK:
      return N::GOAL_KICK;
    case O::JUMP_LEFT:
      return N::JUMP_LEFT;
    case O::JUMP_RIGHT:
      return N::JUMP_RIGHT;
    case O::JUMP_LEFT_DOWN:
      return N::JUMP_LEFT_DOWN;
    case O::JUMP_RIGHT_DOWN:
      return N::JUMP_RIGHT_DOWN;
  }
  return N::RESTING;
}

// A copy's field player takes the replicated state in the offline numbering; states the
// offline player has no name for read as MOVE_AUTOMATIC.
inline match::Player_State toOffline(Player_State s) {
  using O = match::Player_State;
  using N = Player_State;
  switch (s) {
    case N::PREPARE_TO_KICK_OFF:
      return O::PREPARE_TO_KICK_OFF;
    case N::KICK_OFFER:
      return O::KICK_OFFER;
    case N::RESTING:
      return O::RESTING;
    case N::CONTROLLING:
      return O::CONTROLLING;
    case N::PASSING:
      return O::PASSING;
    case N::SHOOTING:
      return O::SHOOTING;
    case N::GO_TO_ATTACKING:
      return O::GO_TO_ATTACKING;
    case N::HEADING:
      return O::HEADING;
    case N::VOLLEY:
      return O::VOLLEY;
    case N::ONE_STEP_BACK:
      return O::ONE_STEP_BACK;
    case N::OPONENT_ATTACK:
      return O::OPONENT_ATTACK;
    case N::PICK_BALL:
      return O::PICK_BALL;
    case N::CHANGE_DIRECTION:
      return O::CHANGE_DIRECTION;
    case N::THROW_IN:
      return O::THROW_IN;
    case N::CORNER_KICK:
      return O::CORNER_KICK;
    case N::TACKLE:
      return O::TACKLE;
    case N::PENALTY:
      return O::PENALTY;
    case N::LONG_PASSING:
      return O::LONG_PASSING;
    case N::STAGGER:
      return O::STAGGER;
    case N::JUMP:
      return O::JUMP;
    case N::SPIN:
      return O::SPIN;
    case N::FORWARD_RIGHT:
      return O::FORWARD_RIGHT;
    case N::FORWARD_LEFT:
      return O::FORWARD_LEFT;
    case N::DEFENSE:
      return O::DEFENSE;
    // These two convert by name, but a state that went through recordState has already been folded
    // into RUNNING or RESTING and does not arrive here as GO_ORIGIN or STOLE_BALL.
    case N::GO_ORIGIN:
      return O::GO_ORIGIN;
    case N::STOLE_BALL:
      return O::STOLE_BALL;
    // Takes in RUNNING, the chasing states and the keeper's own states as well as MOVE_AUTOMATIC
    // itself.
    default:
      return O::MOVE_AUTOMATIC;
  }
}

// The record's state: the free-running states travel as RUNNING, or RESTING while "rest" plays.
inline std::int32_t recordState(Player_State s, bool restPlaying) {
  // The five folded states cannot be told apart from the number alone. CONTROLLING travels as 42
  // (RUNNING), or as 2 (RESTING) while the rest clip plays; TACKLE is not folded and travels as
  // its own 20.
  switch (s) {
    case Player_State::CONTROLLING:
    case Player_State::MOVE_AUTOMATIC:
    case Player_State::OPONENT_ATTACK:
    case Player_State::GO_ORIGIN:
    case Player_State::STOLE_BALL:
      return static_cast<std::int32_t>(restPlaying ? Player_State::RESTING : Player_State::RUNNING);
    default:
      return static_cast<std::int32_t>(s);
  }
}

}  // namespace online
