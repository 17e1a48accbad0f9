#pragma once
#include "platform/core/Math.h"

namespace platform::core {
class GameObject;
}

namespace players {

// The ground footprint of a line volume beside the pitch, in world axes. A lofted ball can
// cross a line higher than the volume reaches, and one that crossed while play was stopped
// may have rolled right through it; both are "past" the volume: over its footprint above its
// top, or beyond its outer face (the face away from the centre spot), level with the volume.
struct VolumeBounds {
  platform::core::Vec3 lo{0.0f}, hi{0.0f};
  bool valid = false;
  int thinAxis = 0;      // 0 = x, 2 = z: the axis across the line
  float outward = 1.0f;  // +1 when the volume lies on the positive side of the pitch

  // From the object's box collider; invalid when it has none.
  static VolumeBounds of(const platform::core::GameObject& volume);
  bool past(const platform::core::Vec3& p) const;
};

}  // namespace players
