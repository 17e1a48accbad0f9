/*
 * Gives the match code one set of compile-time names and numbers, so that states and scene strings
 * have a common spelling. The ball, for example, finds both sides through tags and steers their
 * players by writing Player_State values. Each enumeration has its own numbering, and isKnownState
 * can check a raw integer before it is cast to a match state. Tags and paths are matched against
 * names in the scene, so both have to change together.
 */
#pragma once
// The shared words of the offline match: state enumerations with their fixed values, object
// tags, clip names, banner texts, resource, scene and scene-object names. The online
// numbering of the player states lives apart, in online/Vocabulary.h, and is never mixed
// with this one.
#include <cstdint>
#include <string_view>

namespace match {

// Match state of InGameState_Script. Values are fixed: the online match sends them as integers.
enum class InGameState : std::int32_t {
  // Sphere::update runs possession duty in this state alone; in the others it stops reselecting
  // the controlled player by timer and sending chasers.
  PLAYING = 0,
  PREPARE_TO_KICK_OFF = 1,
  KICK_OFF = 2,
  GOAL = 3,
  // Set pieces take consecutive values for their phases, here 4 to 7. Adding a phase inside a run
  // would shift later numbers, so a new one needs a free value at the end.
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
};
// Kept by hand at one more than PENALTY_END: isKnownState accepts 22 and refuses 23 and -1. A new
// state 23 would be refused until this becomes 24.
inline constexpr std::int32_t kInGameStateCount = 23;

// Field player state, offline numbering (Player_Script).
enum class Player_State : std::int32_t {
  // The same name is 1 in InGameState and 0 here; enum class stops the two from being mixed
  // without a cast.
  PREPARE_TO_KICK_OFF = 0,
  KICK_OFFER = 1,
  RESTING = 2,
  // The ball also gives this to the nearest opponent while its body is kinematic, in place of
  // STOLE_BALL.
  GO_ORIGIN = 3,
  CONTROLLING = 4,
  PASSING = 5,
  SHOOTING = 6,
  GO_TO_ATTACKING = 7,
  HEADING = 8,
  VOLLEY = 9,
  // The baseline: the ball's selection scans put eligible players here before raising the nearest
  // one to another state.
  MOVE_AUTOMATIC = 10,
  ONE_STEP_BACK = 11,
  // The ball sets this on the opponent it sends after it, before that player has won anything.
  STOLE_BALL = 12,
  OPONENT_ATTACK = 13,
  PICK_BALL = 14,
  CHANGE_DIRECTION = 15,
  BRAKE = 16,
  THROW_IN = 17,
  CORNER_KICK = 18,
  TACKLE = 19,
  PENALTY = 20,
  LONG_PASSING = 21,
  STAGGER = 22,
  JUMP = 23,
  SPIN = 24,
  // This and FORWARD_LEFT are not among the states ActivateNearestPlayer spares, so its next call
  // turns a selected player back to CONTROLLING.
  FORWARD_RIGHT = 25,
  FORWARD_LEFT = 26,
  DEFENSE = 27,
};

// Goalkeeper state (GoalKeeper_Script).
enum class GoalKeeper_State : std::int32_t {
  // Names shared with Player_State have other numbers here: RESTING is 0 against 2, GO_ORIGIN 1
  // against 3, STOLE_BALL 2 against 12.
  RESTING = 0,
  GO_ORIGIN = 1,
  STOLE_BALL = 2,
  GET_BALL_DOWN = 3,
  UP_WITH_BALL = 4,
  PASS_HAND = 5,
  GOAL_KICK = 6,
  JUMP_LEFT = 7,
  JUMP_RIGHT = 8,
  JUMP_LEFT_DOWN = 9,
  JUMP_RIGHT_DOWN = 10,
};

// Role of a field player, set in the scene.
enum class TypePlayer : std::int32_t {
  DEFENDER = 0,
  MIDDLER = 1,
  ATTACKER = 2,
};

// Object tags (exact, case-sensitive).
namespace tags {
// Sphere::userTag_ repeats this text as its own literal, so the two must be changed together or
// ownedByUserSide stops matching.
inline constexpr std::string_view PlayerTeam1 = "PlayerTeam1";
// The spelling with one p is part of the key; changing it here but not on the scene's objects
// would leave the ball with no opponents to send.
inline constexpr std::string_view OponentTeam = "OponentTeam";
inline constexpr std::string_view GoalKeeper = "GoalKeeper";
inline constexpr std::string_view GoalKeeper_Oponent = "GoalKeeper_Oponent";
inline constexpr std::string_view Ball = "Ball";
inline constexpr std::string_view Corner_Player = "Corner_Player";
inline constexpr std::string_view Corner_Oponent = "Corner_Oponent";
inline constexpr std::string_view GoalKeeper_Jump_Left = "GoalKeeper_Jump_Left";
inline constexpr std::string_view GoalKeeper_Jump_Right = "GoalKeeper_Jump_Right";
inline constexpr std::string_view ShadowBall = "ShadowBall";
inline constexpr std::string_view PlayerSelected = "PlayerSelected";
inline constexpr std::string_view joystick = "joystick";
// The ball looks for InGameState_Script on this object and uses its transform as the camera's when
// turning the marker.
inline constexpr std::string_view MainCamera = "MainCamera";
}  // namespace tags

// Animation clip names of field players and goalkeepers.
namespace clips {
// Plain C strings: == between two of them compares addresses, not text.
inline constexpr const char* rest = "rest";
inline constexpr const char* running = "running";
inline constexpr const char* running_ball = "running_ball";
inline constexpr const char* starting = "starting";
inline constexpr const char* starting_ball = "starting_ball";
inline constexpr const char* pass = "pass";
inline constexpr const char* shoot = "shoot";
inline constexpr const char* strike_forward = "strike_forward";
inline constexpr const char* heading_fullscale = "heading_fullscale";
inline constexpr const char* jump_backwards_bucle = "jump_backwards_bucle";
inline constexpr const char* fight = "fight";
inline constexpr const char* compas = "compas";
inline constexpr const char* turn = "turn";
inline constexpr const char* runToTurn = "runToTurn";
inline constexpr const char* tackle = "tackle";
inline constexpr const char* tackle2_sm = "tackle2_sm";
inline constexpr const char* stumble = "stumble";
inline constexpr const char* spin2 = "spin2";
inline constexpr const char* LeftTurn = "LeftTurn";
inline constexpr const char* RightTurn = "RightTurn";
inline constexpr const char* forward_right = "forward_right";
inline constexpr const char* forward_left = "forward_left";
inline constexpr const char* ne_sau = "ne_sau";
inline constexpr const char* saque_banda = "saque_banda";
inline constexpr const char* backwards = "backwards";
inline constexpr const char* saque_esquina = "saque_esquina";
inline constexpr const char* goalkeeper_rest = "goalkeeper_rest";
inline constexpr const char* goalkeeper_get_ball_front = "goalkeeper_get_ball_front";
inline constexpr const char* goalkeeper_catch_ball = "goalkeeper_catch_ball";
inline constexpr const char* goalkeeper_throw_out = "goalkeeper_throw_out";
inline constexpr const char* goalkeeper_clear_left_up = "goalkeeper_clear_left_up";
inline constexpr const char* goalkeeper_clear_right_up = "goalkeeper_clear_right_up";
inline constexpr const char* goalkeeper_clear_left_down = "goalkeeper_clear_left_down";
inline constexpr const char* goalkeeper_clear_right_down = "goalkeeper_clear_right_down";
}  // namespace clips

// Input axis names (the keys are platform::input::Key values).
namespace axes {
inline constexpr std::string_view Horizontal = "Horizontal";
inline constexpr std::string_view Vertical = "Vertical";
}  // namespace axes

// Banner texts shown through "UIMsg".
namespace texts {
// The shown text is separate from the constant's name: it has a space, and GOAL below adds an
// exclamation mark.
inline constexpr std::string_view THROW_IN = "THROW IN";
inline constexpr std::string_view CORNER_KICK = "CORNER KICK";
inline constexpr std::string_view GOAL_KICK = "GOAL KICK";
inline constexpr std::string_view GOAL = "GOAL!";
}  // namespace texts

// Resources loaded by name.
namespace resources {
inline constexpr std::string_view PlayerData = "PlayerData";
inline constexpr std::string_view Grass_01 = "Textures/Grass_GrassInside_01";
inline constexpr std::string_view Grass_02 = "Textures/Grass_GrassInside_02";
inline constexpr std::string_view KitRed = "Textures/player_Red_texture";
inline constexpr std::string_view KitNau = "Textures/player_Nau_texture";
inline constexpr std::string_view KitXanh = "Textures/player_Xanh_texture";
inline constexpr std::string_view KitVang = "Textures/player_Vang_texture";
inline constexpr std::string_view UIMsg = "UIMsg";
inline constexpr std::string_view UILoadScene = "UILoadScene";
}  // namespace resources

// Scene names.
namespace scenes {
inline constexpr std::string_view Football_match = "Football_match";
inline constexpr std::string_view Football_Net = "Football_Net";
inline constexpr std::string_view Select_Team = "Select_Team";
inline constexpr std::string_view Menu = "Menu";
inline constexpr std::string_view Setting_Team = "Setting_Team";
}  // namespace scenes

// Scene object paths.
namespace paths {
// Slashes separate parent from child, so renaming or moving an object along the way breaks the
// lookup.
inline constexpr std::string_view Center_Field = "Positions/Center_Field";
inline constexpr std::string_view Penalty_playerSide = "Positions/11meter_playerSide";
inline constexpr std::string_view Penalty_opponentSide = "Positions/11meter_opponentSide";
inline constexpr std::string_view goalPosition = "Positions/goalPosition";
inline constexpr std::string_view goalPositionOpp = "Positions/goalPositionOpp";
inline constexpr std::string_view MapBall = "GamePlays/Canvas/Map/Ball";
inline constexpr std::string_view MapPlayerGoal = "GamePlays/Canvas/Map/PlayerGoal";
inline constexpr std::string_view MapOponentGoal = "GamePlays/Canvas/Map/OponentGoal";
inline constexpr std::string_view HomeName = "GamePlays/Canvas/Map/Home/Name";
// Tilte is part of the path and has to match the object's name letter for letter.
inline constexpr std::string_view HomeTilteName = "GamePlays/Canvas/Map/Home/Tilte/Name";
inline constexpr std::string_view HomeStamina = "GamePlays/Canvas/Map/Home/stamina";
inline constexpr std::string_view AwayName = "GamePlays/Canvas/Map/Away/Name";
inline constexpr std::string_view AwayTilteName = "GamePlays/Canvas/Map/Away/Tilte/Name";
inline constexpr std::string_view AwayStamina = "GamePlays/Canvas/Map/Away/stamina";
}  // namespace paths

// Nation of the user's side in the offline match.
inline constexpr std::string_view kUserNation = "Viet Nam";

// True for the values 0..22 that the offline match knows.
inline bool isKnownState(std::int32_t v) { return v >= 0 && v < kInGameStateCount; }

}  // namespace match
