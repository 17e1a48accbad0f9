#pragma once
// The online match's own numbering. The match states are the offline ones plus WAITING; the
// player states are numbered differently from the offline Player_State (CONTROLLING is 3 here,
// 4 offline), have no BRAKE, and include the goalkeeper's states. Never convert between the two
// numberings by value.
#include <cstdint>

namespace online {

enum class InGameState : std::int32_t {
  PLAYING = 0,
  PREPARE_TO_KICK_OFF = 1,
  KICK_OFF = 2,
  GOAL = 3,
  THROW_IN = 4,
  THROW_IN_CHASING = 5,
  THROW_IN_DOING = 6,
  THROW_IN_DONE = 7,
  CORNER = 8,
  CORNER_CHASING = 9,
  CORNER_DOING = 10,
  CORNER_DOING_2 = 11,
  CORNER_DONE = 12,
  GOAL_KICK = 13,
  GOAL_KICK_RUNNING = 14,
  GOAL_KICK_KICKING = 15,
  RESTING = 16,
  PENALTY = 17,
  PENALTY_CHASING = 18,
  PENALTY_DOING = 19,
  PENALTY_DOING_2 = 20,
  PENALTY_DONE = 21,
  PENALTY_END = 22,
  WAITING = 23,
};

// Player_Net and GoalKeeper_Net state.
enum class Player_State : std::int32_t {
  PREPARE_TO_KICK_OFF = 0,
  KICK_OFFER = 1,
  RESTING = 2,
  CONTROLLING = 3,
  PASSING = 4,
  SHOOTING = 5,
  GO_TO_ATTACKING = 6,
  HEADING = 7,
  VOLLEY = 8,
  MOVE_AUTOMATIC = 9,
  ONE_STEP_BACK = 10,
  OPONENT_ATTACK = 11,
  PICK_BALL = 12,
  CHANGE_DIRECTION = 13,
  CHANGE_DIRECTION_COMP = 14,
  THROW_IN = 15,
  THROW_IN_CHASING = 16,
  CORNER_KICK = 17,
  CORNER_CHASING = 18,
  CORNER_DOING = 19,
  TACKLE = 20,
  PENALTY = 21,
  LONG_PASSING = 22,
  STAGGER = 23,
  JUMP = 24,
  SPIN = 25,
  FORWARD_RIGHT = 26,
  FORWARD_LEFT = 27,
  DEFENSE = 28,
  GO_ORIGIN = 29,
  STOLE_BALL = 30,
  GET_BALL_DOWN = 31,
  HOLD_BALL = 32,
  UP_WITH_BALL = 33,
  PASS_HAND = 34,
  GOAL_KICK = 35,
  GOAL_KICK_BACK_WARD = 36,
  GOAL_KICK_RUNNING = 37,
  JUMP_LEFT = 38,
  JUMP_RIGHT = 39,
  JUMP_LEFT_DOWN = 40,
  JUMP_RIGHT_DOWN = 41,
  RUNNING = 42,
};

// The online field player's role, same names and values as the offline one.
enum class TypePlayer : std::int32_t {
  DEFENDER = 0,
  MIDDLER = 1,
  ATTACKER = 2,
};

}  // namespace online
