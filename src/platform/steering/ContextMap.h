#pragma once
#include <array>

#include "platform/core/Math.h"

namespace platform::steering {

using core::Vec3;

inline constexpr int kMaxSlots = 64;

// Context steering over N directions of the x-z plane. Slot 0 points along +z and the
// slots turn towards +x (to the right, as a positive turn does). Each slot holds an
// interest (how much that way leads to the targets) and a danger (how much it runs into
// obstacles); slots whose danger reaches the threshold are masked, and the decision is
// the best remaining slot, refined between its neighbours. Fixed storage: no allocation.
class ContextMap {
 public:
  struct Decision {
    Vec3 direction{0.0f};   // unit length in the x-z plane; zero when nothing is left
    float strength = 0.0f;  // decided value at that direction, 0..1
    float danger = 0.0f;    // danger at that direction, 0..1
    int slot = -1;
  };

  explicit ContextMap(int resolution = 16);
  void setResolution(int slots);  // clamped to 4..kMaxSlots; clears the maps
  int resolution() const { return n_; }
  Vec3 slotDirection(int slot) const { return {sin_[slot], 0.0f, cos_[slot]}; }

  void clear();
  // Interest towards `direction`: weight × max(0, cos angle)^exponent per slot, the
  // strongest target winning a slot.
  void addInterest(const Vec3& direction, float weight = 1.0f, float exponent = 2.0f);
  // Danger from an obstacle at `offset` from the steered object: weight × (1 − d / range)
  // at its own direction, fading to zero `spreadDegrees` beyond the angle its body covers.
  void addDanger(const Vec3& offset, float range, float spreadDegrees, float bodyRadius, float weight = 1.0f);

  // Masks, picks and refines. Ties go to the slot nearest `preferred` (the current facing).
  Decision decide(float dangerThreshold, const Vec3& preferred = Vec3(0, 0, 1));

  float interest(int slot) const { return interest_[slot]; }
  float danger(int slot) const { return danger_[slot]; }
  float decided(int slot) const { return decided_[slot]; }  // after masking; valid after decide()

 private:
  int n_ = 0;
  std::array<float, kMaxSlots> sin_{}, cos_{}, interest_{}, danger_{}, decided_{};
};

}  // namespace platform::steering
