/*
 * Implements the scalar, vector and rotation helpers on top of glm. Angles are degrees unless a
 * parameter says radians. Most of the care goes into degenerate input: near-zero lengths, parallel
 * or opposite directions, and cosines that rounding pushes past 1, where acos would give NaN.
 */
#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

namespace platform::core {

float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }

// Snapping to the target within maxDelta prevents overshoot: from 2 towards 10 by 3 gives 5, from
// 8 it gives 10. A negative maxDelta moves away from the target.
float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + sign(target - current) * maxDelta;
}

// floor makes negative values wrap upwards: repeat(-30, 360) is -30 + 360 = 330. The clamp catches
// rounding at the ends; length must be positive.
float repeat(float t, float length) { return clamp(t - std::floor(t / length) * length, 0.0f, length); }

// Folds a doubled period back on itself: pingPong(5, 3) is 3 - |5 - 3| = 1.
float pingPong(float t, float length) {
  t = repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}

// From 350 to 10, -340 wraps to 20; from 10 to 350, 340 becomes -20.
float deltaAngle(float current, float target) {
  float d = repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float moveTowardsAngle(float current, float target, float maxDelta) {
  float d = deltaAngle(current, target);
  if (-maxDelta < d && d < maxDelta) return target;
  // Aims at current + d so the move takes the short way round. The result is not wrapped: from 350
  // towards 60 by 30 gives 380.
  return moveTowards(current, current + d, maxDelta);
}

float sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

float smoothStep(float from, float to, float t) {
  t = clamp01(t);
  // Cubic ease, flat at both ends: t = 0.25 becomes 0.15625.
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

float inverseLerp(float a, float b, float v) { return a != b ? clamp01((v - a) / (b - a)) : 0.0f; }

float length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float sqrLength(const Vec3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
float distance(const Vec3& a, const Vec3& b) { return length(a - b); }

Vec3 normalized(const Vec3& v) {
  float len = length(v);
  return len > 1e-5f ? v / len : Vec3(0.0f);
}

float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(const Vec3& a, const Vec3& b) { return glm::cross(a, b); }

float angle(const Vec3& from, const Vec3& to) {
  float denom = std::sqrt(sqrLength(from) * sqrLength(to));
  if (denom < 1e-15f) return 0.0f;
  float c = clamp(dot(from, to) / denom, -1.0f, 1.0f);
  return std::acos(c) * kRad2Deg;
}

// The sign tells on which side of axis the turn lies: forward to right about up gives +90.
float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
  float a = angle(from, to);
  return dot(axis, cross(from, to)) < 0.0f ? -a : a;
}

Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * clamp01(t); }
Vec3 lerpUnclamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }

Vec3 slerp(const Vec3& a, const Vec3& b, float t) {
  t = clamp01(t);
  float la = length(a), lb = length(b);
  if (la < 1e-6f || lb < 1e-6f) return lerp(a, b, t);
  Vec3 na = a / la, nb = b / lb;
  float c = clamp(dot(na, nb), -1.0f, 1.0f);
  float theta = std::acos(c);
  Vec3 dir;
  // Nearly equal directions would divide by a sine close to zero, so they are blended linearly.
  if (theta < 1e-4f) {
    dir = normalized(lerpUnclamped(na, nb, t));
  } else if (theta > kPi - 1e-4f) {
    // Opposite directions: rotate about any axis perpendicular to a.
    Vec3 axis = normalized(cross(na, std::fabs(na.y) < 0.99f ? vec3::up : vec3::right));
    dir = glm::angleAxis(theta * t, axis) * na;
  } else {
    float s = std::sin(theta);
    dir = na * (std::sin((1.0f - t) * theta) / s) + nb * (std::sin(t * theta) / s);
  }
  // Direction and length are interpolated separately: lengths 2 and 4 give 3 halfway.
  return dir * (la + (lb - la) * t);
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
  Vec3 d = target - current;
  float len = length(d);
  if (len <= maxDistance || len == 0.0f) return target;
  return current + d / len * maxDistance;
}

Vec3 rotateTowards(const Vec3& current, const Vec3& target, float maxRadians, float maxMagnitude) {
  float lc = length(current), lt = length(target);
  // A near-zero vector has no direction to turn, so this falls back to a straight move.
  if (lc < 1e-6f || lt < 1e-6f) return moveTowards(current, target, maxMagnitude);
  Vec3 nc = current / lc, nt = target / lt;
  float theta = std::acos(clamp(dot(nc, nt), -1.0f, 1.0f));
  float step = std::min(theta, maxRadians);
  Vec3 dir = nt;
  if (theta > 1e-6f) {
    Vec3 axis = cross(nc, nt);
    // Parallel or opposite vectors have no usable cross product. The helper axis switches to right
    // when the direction is nearly vertical, since crossing with up would vanish too.
    if (sqrLength(axis) < 1e-12f) axis = cross(nc, std::fabs(nc.y) < 0.99f ? vec3::up : vec3::right);
    dir = glm::angleAxis(step, normalized(axis)) * nc;
  }
  float mag = moveTowards(lc, lt, maxMagnitude);
  return dir * mag;
}

// Dividing by the squared length means onNormal need not be a unit vector.
Vec3 project(const Vec3& v, const Vec3& onNormal) {
  float s = sqrLength(onNormal);
  return s < 1e-15f ? Vec3(0.0f) : onNormal * (dot(v, onNormal) / s);
}

Vec3 projectOnPlane(const Vec3& v, const Vec3& planeNormal) { return v - project(v, planeNormal); }
// n must have unit length, otherwise the reflected part is scaled.
Vec3 reflect(const Vec3& d, const Vec3& n) { return d - 2.0f * dot(d, n) * n; }

Vec3 clampLength(const Vec3& v, float maxLength) {
  float l = length(v);
  return l > maxLength && l > 0.0f ? v * (maxLength / l) : v;
}

Vec3 scale(const Vec3& a, const Vec3& b) { return a * b; }

Quat angleAxis(float degrees, const Vec3& axis) {
  return glm::angleAxis(degrees * kDeg2Rad, normalized(axis));
}

Quat euler(float x, float y, float z) {
  return angleAxis(y, vec3::up) * angleAxis(x, vec3::right) * angleAxis(z, vec3::forward);
}
Quat euler(const Vec3& d) { return euler(d.x, d.y, d.z); }

// fmod keeps the sign, so -30 becomes 330. Values just below 360 snap to 0, so a tiny negative
// angle does not read as almost a full turn.
static float wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0.0f) a += 360.0f;
  if (a >= 359.9999f) a = 0.0f;
  return a;
}

Vec3 eulerAngles(const Quat& qIn) {
  // Inverse of euler(): R = Ry * Rx * Rz.
  Quat q = glm::normalize(qIn);
  glm::mat3 m = glm::mat3_cast(q);  // m[col][row]
  float sx = -m[2][1];              // row 1, col 2
  sx = clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  // Past about 89 degrees of pitch, y and z turn about the same axis and cannot be told apart, so
  // the else branch puts the whole turn into y and sets z to 0.
  if (std::fabs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return {wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg)};
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = normalized(forward);
  if (sqrLength(f) < 1e-12f) return kIdentity;
  Vec3 r = cross(up, f);
  // When up is parallel to forward another reference is needed. Looking straight up, cross(back,
  // f) keeps the right axis at +x.
  if (sqrLength(r) < 1e-12f) r = cross(std::fabs(f.y) < 0.99f ? vec3::up : vec3::back, f);
  r = normalized(r);
  Vec3 u = cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

Quat slerp(const Quat& a, const Quat& b, float t) { return glm::normalize(glm::slerp(a, b, clamp01(t))); }

Quat lerp(const Quat& a, const Quat& b, float t) {
  t = clamp01(t);
  // q and -q are the same rotation; flipping the sign makes the blend take the shorter way.
  Quat bb = glm::dot(a, b) < 0.0f ? -b : b;
  Quat r(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t);
  return glm::normalize(r);
}

float angle(const Quat& a, const Quat& b) {
  float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  // The dot product is the cosine of half the angle, hence the doubling. Returning exactly 0 for
  // near-equal rotations is what rotateTowards tests before it divides.
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float a = angle(from, to);
  if (a == 0.0f) return to;
  return glm::normalize(glm::slerp(from, to, std::min(1.0f, maxDegrees / a)));
}

Quat fromToRotation(const Vec3& from, const Vec3& to) {
  Vec3 a = normalized(from), b = normalized(to);
  float c = dot(a, b);
  if (c > 1.0f - 1e-6f) return kIdentity;
  // Opposite directions give no cross product, so half a turn about any perpendicular axis is
  // used.
  if (c < -1.0f + 1e-6f) {
    Vec3 axis = normalized(cross(a, std::fabs(a.y) < 0.99f ? vec3::up : vec3::right));
    return glm::angleAxis(kPi, axis);
  }
  return glm::normalize(glm::angleAxis(std::acos(c), normalized(cross(a, b))));
}

Quat inverse(const Quat& q) { return glm::inverse(q); }

}  // namespace platform::core
