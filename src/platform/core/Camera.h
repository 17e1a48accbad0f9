#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform::core {

struct Screen;

// A perspective camera looking down its object's forward axis.
class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  Vec4 clearColor{0.2f, 0.45f, 0.2f, 1.0f};

  // View and projection for a right-handed GL clip space (z flipped from our left-handed world).
  Mat4 viewMatrix() const;
  Mat4 projectionMatrix(float aspect) const;
  // Screen point in pixels from the bottom-left corner; z is the distance along forward.
  Vec3 worldToScreenPoint(const Vec3& world, const Screen& screen) const;
  // A world point at distance screen.z in front of the camera under the screen point.
  Vec3 screenToWorldPoint(const Vec3& screenPoint, const Screen& screen) const;
};

}  // namespace platform::core
