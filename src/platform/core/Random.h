#pragma once
#include <cstdint>
#include <random>

#include "platform/core/Math.h"

namespace platform::core {

// The scene's random source. Seeded, so a headless run is repeatable.
class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
  void seed(std::uint64_t s) { engine_.seed(s); }

  // Integer range draw: a <= n < b (returns a when b <= a).
  int range(int a, int b);
  // Real range draw: a <= x <= b.
  float range(float a, float b);
  float value();  // 0 <= x <= 1
  Vec3 insideUnitSphere();
  Vec2 insideUnitCircle();

 private:
  std::mt19937_64 engine_;
};

}  // namespace platform::core
