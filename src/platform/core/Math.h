#pragma once
// World math. The world is x right, y up, z forward (left-handed); turning by +a degrees
// about the vertical axis turns forward towards +x. glm's rotation matrices already
// behave this way, so Vec3/Quat are plain glm types and these helpers fill in the
// game-facing operations (Euler angles in degrees, look rotations, move/rotate towards).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform::core {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

namespace vec3 {
inline constexpr Vec3 zero{0, 0, 0};
inline constexpr Vec3 one{1, 1, 1};
inline constexpr Vec3 up{0, 1, 0};
inline constexpr Vec3 down{0, -1, 0};
inline constexpr Vec3 right{1, 0, 0};
inline constexpr Vec3 left{-1, 0, 0};
inline constexpr Vec3 forward{0, 0, 1};
inline constexpr Vec3 back{0, 0, -1};
}  // namespace vec3

inline const Quat kIdentity{1, 0, 0, 0};

float clamp(float v, float lo, float hi);
float clamp01(float v);
float lerp(float a, float b, float t);  // t clamped to 0..1
float moveTowards(float current, float target, float maxDelta);
float deltaAngle(float current, float target);  // shortest signed difference in degrees
float moveTowardsAngle(float current, float target, float maxDelta);
float repeat(float t, float length);
float pingPong(float t, float length);
float sign(float v);  // 1 for v >= 0, else -1
float smoothStep(float from, float to, float t);
float inverseLerp(float a, float b, float v);

float length(const Vec3& v);
float sqrLength(const Vec3& v);
float distance(const Vec3& a, const Vec3& b);
Vec3 normalized(const Vec3& v);  // zero vector for very short inputs
float dot(const Vec3& a, const Vec3& b);
Vec3 cross(const Vec3& a, const Vec3& b);
float angle(const Vec3& from, const Vec3& to);  // unsigned, degrees, 0..180
float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
Vec3 lerp(const Vec3& a, const Vec3& b, float t);  // t clamped
Vec3 lerpUnclamped(const Vec3& a, const Vec3& b, float t);
Vec3 slerp(const Vec3& a, const Vec3& b, float t);  // spherical, lengths interpolated
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistance);
Vec3 rotateTowards(const Vec3& current, const Vec3& target, float maxRadians, float maxMagnitude);
Vec3 project(const Vec3& v, const Vec3& onNormal);
Vec3 projectOnPlane(const Vec3& v, const Vec3& planeNormal);
Vec3 reflect(const Vec3& direction, const Vec3& normal);
Vec3 clampLength(const Vec3& v, float maxLength);
Vec3 scale(const Vec3& a, const Vec3& b);

// Rotations. Euler angles are degrees, applied z, then x, then y.
Quat euler(float xDeg, float yDeg, float zDeg);
Quat euler(const Vec3& degrees);
Vec3 eulerAngles(const Quat& q);  // each in 0..360
Quat angleAxis(float degrees, const Vec3& axis);
Quat lookRotation(const Vec3& forward, const Vec3& up = vec3::up);
Quat slerp(const Quat& a, const Quat& b, float t);  // t clamped
Quat lerp(const Quat& a, const Quat& b, float t);   // normalised linear, t clamped
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);
float angle(const Quat& a, const Quat& b);  // degrees
Quat fromToRotation(const Vec3& from, const Vec3& to);
Quat inverse(const Quat& q);

}  // namespace platform::core
