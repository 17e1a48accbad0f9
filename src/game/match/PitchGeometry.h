#pragma once
// The pitch in one place: lines, goals, areas and spots (metres; x across, z along, y up), and
// the mini-map mapping that the ball, the players and the goalkeepers use for their dots.
// The user's side defends the goal at z = -55 and attacks the one at z = +55.
#include "platform/core/Math.h"

namespace match::pitch {

using platform::core::Vec3;

inline constexpr float kHalfWidth = 37.5f;   // touch lines at x = -37.5 and 37.5
inline constexpr float kHalfLength = 55.0f;  // goal lines at z = -55 and 55
inline constexpr float kGoalHalfWidth = 3.66f;
inline constexpr float kGoalHeight = 2.44f;
inline constexpr float kGoalDepth = 2.0f;
inline constexpr float kPostRadius = 0.06f;
inline constexpr float kPenaltyAreaDepth = 16.5f;
inline constexpr float kPenaltyAreaHalfWidth = 20.16f;
inline constexpr float kGoalAreaDepth = 5.5f;
inline constexpr float kGoalAreaHalfWidth = 9.16f;
inline constexpr float kPenaltySpotDistance = 11.0f;
inline constexpr float kCentreCircleRadius = 9.15f;
inline constexpr float kBallRadius = 0.11f;
// The ball body's mass. The plain forces of the game (a keeper's throw-out 5000, the throw-in
// and corner fall-backs 4000 and 7000, a lost turn 1500, each over one 0.02 s physics step)
// give football speeds with this mass; kicks that set a velocity or use a mass-scaled impulse
// do not depend on it.
inline constexpr float kBallMass = 6.5f;
inline constexpr float kBackLineZ = -40.5f;  // the user's back line in the formation tables

// Goal-kick spot distance from the goal line and sideways offset.
inline constexpr float kGoalKickDepth = 5.5f;
inline constexpr float kGoalKickSide = 5.0f;
// How far behind the penalty spot the taker stands.
inline constexpr float kPenaltyTakerBack = 1.2f;

// The user's goal (sign -1) and the CPU's goal (sign +1).
inline Vec3 goalCentre(float sign) { return {0.0f, 0.0f, sign * kHalfLength}; }
inline Vec3 penaltySpot(float sign) {
  return {0.0f, kBallRadius, sign * (kHalfLength - kPenaltySpotDistance)};
}

// Mini-map: the dot of a world position, in the map panel's local pixels. The map is
// 2 * kHalfLength * kMapX wide (along z) and 2 * kHalfWidth * kMapY high (across x), hanging
// kMapTop below the panel's origin.
inline constexpr float kMapX = 1.9454546f;
inline constexpr float kMapY = 1.96f;
inline constexpr float kMapTop = 52.0f;
inline constexpr float kMapWidth = 2.0f * kHalfLength * kMapX;  // 214 px
inline constexpr float kMapHeight = 2.0f * kHalfWidth * kMapY;  // 147 px
inline Vec3 mapPosition(const Vec3& world, float xTransform = kMapX, float yTransform = kMapY) {
  return {world.z * xTransform, -kMapTop - yTransform * (world.x + kHalfWidth), 0.0f};
}

}  // namespace match::pitch
