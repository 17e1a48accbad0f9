#include "platform/steering/ContextMap.h"

#include <algorithm>
#include <cmath>

namespace platform::steering {

namespace {

// Direction in the x-z plane, or false when too short to have one.
bool planar(const Vec3& v, float& x, float& z, float& len) {
  len = std::sqrt(v.x * v.x + v.z * v.z);
  if (!(len > 1e-5f)) return false;
  x = v.x / len;
  z = v.z / len;
  return true;
}

}  // namespace

ContextMap::ContextMap(int resolution) { setResolution(resolution); }

void ContextMap::setResolution(int slots) {
  n_ = std::clamp(slots, 4, kMaxSlots);
  for (int i = 0; i < n_; ++i) {
    float a = 2.0f * core::kPi * static_cast<float>(i) / static_cast<float>(n_);
    sin_[i] = std::sin(a);
    cos_[i] = std::cos(a);
  }
  clear();
}

void ContextMap::clear() {
  interest_.fill(0.0f);
  danger_.fill(0.0f);
  decided_.fill(0.0f);
}

void ContextMap::addInterest(const Vec3& direction, float weight, float exponent) {
  float x, z, len;
  if (!planar(direction, x, z, len) || !(weight > 0.0f)) return;
  weight = std::min(weight, 1.0f);
  for (int i = 0; i < n_; ++i) {
    float c = sin_[i] * x + cos_[i] * z;
    if (c <= 0.0f) continue;
    interest_[i] = std::max(interest_[i], weight * std::pow(c, exponent));
  }
}

void ContextMap::addDanger(const Vec3& offset, float range, float spreadDegrees, float bodyRadius,
                           float weight) {
  float x, z, d;
  if (!planar(offset, x, z, d) || !(range > 0.0f) || d >= range || !(weight > 0.0f)) return;
  const float magnitude = std::min(weight, 1.0f) * (1.0f - d / range);
  const float body = d > bodyRadius ? std::asin(bodyRadius / d) : 0.5f * core::kPi;
  const float halfWidth = std::max(body + spreadDegrees * core::kDeg2Rad, 1e-3f);
  // Slots clearly outside the cone are skipped without their arc cosine: below this cosine
  // the angle is past the half width by far more than any rounding (none when the cone is
  // wider than a half turn).
  const float outside = halfWidth < core::kPi - 1e-3f ? std::cos(halfWidth) - 1e-3f : -2.0f;
  for (int i = 0; i < n_; ++i) {
    float c = std::clamp(sin_[i] * x + cos_[i] * z, -1.0f, 1.0f);
    if (c < outside) continue;
    float a = std::acos(c);
    if (a >= halfWidth) continue;
    danger_[i] = std::max(danger_[i], magnitude * (1.0f - a / halfWidth));
  }
}

ContextMap::Decision ContextMap::decide(float dangerThreshold, const Vec3& preferred) {
  float px = 0.0f, pz = 1.0f, plen;
  planar(preferred, px, pz, plen);
  int best = -1;
  float bestValue = 0.0f, bestAlign = -2.0f;
  for (int i = 0; i < n_; ++i) {
    decided_[i] = danger_[i] >= dangerThreshold ? 0.0f : interest_[i] * (1.0f - danger_[i]);
    float v = decided_[i];
    if (v <= 0.0f) continue;
    float align = sin_[i] * px + cos_[i] * pz;
    if (v > bestValue + 1e-5f || (v > bestValue - 1e-5f && align > bestAlign)) {
      best = i;
      bestValue = v;
      bestAlign = align;
    }
  }
  Decision out;
  if (best < 0) return out;
  // Parabola through the peak and its two neighbours: where between the slots it tops.
  const float l = decided_[(best + n_ - 1) % n_], r = decided_[(best + 1) % n_], m = bestValue;
  float offset = 0.0f;
  const float denom = l - 2.0f * m + r;
  if (denom < -1e-6f) offset = std::clamp(0.5f * (l - r) / denom, -0.5f, 0.5f);
  const float a = 2.0f * core::kPi * (static_cast<float>(best) + offset) / static_cast<float>(n_);
  out.direction = Vec3(std::sin(a), 0.0f, std::cos(a));
  out.strength = std::clamp(m - 0.25f * (l - r) * offset, 0.0f, 1.0f);
  // Danger read between the same two slots.
  const int side = offset >= 0.0f ? (best + 1) % n_ : (best + n_ - 1) % n_;
  const float f = std::fabs(offset);
  out.danger = std::clamp(danger_[best] * (1.0f - f) + danger_[side] * f, 0.0f, 1.0f);
  out.slot = best;
  return out;
}

}  // namespace platform::steering
