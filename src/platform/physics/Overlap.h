#pragma once
// Exact overlap tests between the primitive shapes, used to confirm trigger pairs that the
// broadphase reports. Boxes are exact (no rounded margin), capsules are segments with a radius.
#include "platform/core/Math.h"

namespace platform::physics {

struct ShapeDesc {
  enum Kind : unsigned char { None, Sphere, Capsule, Box } kind = None;
  float radius = 0.0f;           // sphere, capsule
  float halfSegment = 0.0f;      // capsule: half the distance between the cap centres
  int axis = 1;                  // capsule axis in the shape frame
  core::Vec3 halfExtents{0.0f};  // box
};

// A shape placed in the world: centre and orientation of the shape frame.
struct PlacedShape {
  const ShapeDesc* desc = nullptr;
  core::Vec3 centre{0.0f};
  core::Quat rotation{1, 0, 0, 0};
};

bool overlaps(const PlacedShape& a, const PlacedShape& b);

// Squared distance from a point to an axis-aligned box centred at the origin.
float sqDistPointBox(const core::Vec3& p, const core::Vec3& half);
// Squared distance between segments [p0,p1] and [q0,q1].
float sqDistSegmentSegment(const core::Vec3& p0, const core::Vec3& p1, const core::Vec3& q0,
                           const core::Vec3& q1);

}  // namespace platform::physics
