/*
 * Turns raw 64-bit draws from the seeded generator into ranges and points, so the order and number
 * of calls decide every later result.
 */
#include "platform/core/Random.h"

namespace platform::core {

int Random::range(int a, int b) {
  if (b <= a) return a;
  // Widened to 64 bits because b - a can overflow an int. range(0, 3) gives 0, 1 or 2.
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
  return static_cast<int>(a + static_cast<std::int64_t>(engine_() % span));
}

float Random::value() {
  // 24 random bits over 2^24 - 1 so that both 0 and 1 can come out.
  return static_cast<float>(engine_() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::range(float a, float b) { return a + (b - a) * value(); }

// Draws points in the enclosing cube until one falls inside the sphere, so the number of draws
// varies from call to call.
Vec3 Random::insideUnitSphere() {
  for (;;) {
    Vec3 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f));
    if (sqrLength(p) <= 1.0f) return p;
  }
}

Vec2 Random::insideUnitCircle() {
  for (;;) {
    Vec2 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f));
    if (p.x * p.x + p.y * p.y <= 1.0f) return p;
  }
}

}  // namespace platform::core
