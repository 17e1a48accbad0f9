#include "platform/physics/Overlap.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform::physics {

using core::Quat;
using core::Vec3;

float sqDistPointBox(const Vec3& p, const Vec3& half) {
  float d = 0.0f;
  for (int i = 0; i < 3; ++i) {
    float v = std::fabs(p[i]) - half[i];
    if (v > 0.0f) d += v * v;
  }
  return d;
}

namespace {

float sqDistPointSegment(const Vec3& p, const Vec3& a, const Vec3& b) {
  Vec3 ab = b - a;
  float len2 = glm::dot(ab, ab);
  float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  Vec3 d = p - (a + ab * t);
  return glm::dot(d, d);
}

// End points of a capsule's inner segment in world space.
std::pair<Vec3, Vec3> segmentOf(const PlacedShape& s) {
  Vec3 axis(0.0f);
  axis[s.desc->axis] = s.desc->halfSegment;
  Vec3 w = s.rotation * axis;
  return {s.centre - w, s.centre + w};
}

// Squared distance between the box [lo, hi] and a box of half extents `half` at the origin.
float sqDistBoxBox(const Vec3& lo, const Vec3& hi, const Vec3& half) {
  float d = 0.0f;
  for (int i = 0; i < 3; ++i) {
    float v = std::max(lo[i] - half[i], -half[i] - hi[i]);
    if (v > 0.0f) d += v * v;
  }
  return d;
}

// Squared distance from a segment (in the box frame) to a box at the origin. The distance
// is convex along the segment, so a golden-section search finds its minimum.
float sqDistSegmentBox(const Vec3& a, const Vec3& b, const Vec3& half) {
  float da = sqDistPointBox(a, half), db = sqDistPointBox(b, half);
  if (da == 0.0f || db == 0.0f) return 0.0f;
  constexpr float kG = 0.6180339887f;
  float lo = 0.0f, hi = 1.0f;
  float x1 = hi - kG * (hi - lo), x2 = lo + kG * (hi - lo);
  Vec3 ab = b - a;
  float f1 = sqDistPointBox(a + ab * x1, half), f2 = sqDistPointBox(a + ab * x2, half);
  for (int i = 0; i < 40 && f1 > 0.0f && f2 > 0.0f; ++i) {
    if (f1 < f2) {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - kG * (hi - lo);
      f1 = sqDistPointBox(a + ab * x1, half);
    } else {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + kG * (hi - lo);
      f2 = sqDistPointBox(a + ab * x2, half);
    }
  }
  return std::min({da, db, f1, f2});
}

// Separating-axis test of two oriented boxes.
bool boxesOverlap(const PlacedShape& a, const PlacedShape& b) {
  const Vec3& ea = a.desc->halfExtents;
  const Vec3& eb = b.desc->halfExtents;
  glm::mat3 ra = glm::mat3_cast(a.rotation), rb = glm::mat3_cast(b.rotation);
  // Rotation of b in a's frame and the offset in a's frame.
  float r[3][3], absR[3][3];
  constexpr float kEps = 1e-6f;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r[i][j] = glm::dot(ra[i], rb[j]);
      absR[i][j] = std::fabs(r[i][j]) + kEps;
    }
  Vec3 d = b.centre - a.centre;
  float t[3] = {glm::dot(d, ra[0]), glm::dot(d, ra[1]), glm::dot(d, ra[2])};
  for (int i = 0; i < 3; ++i) {
    float rbProj = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
    if (std::fabs(t[i]) > ea[i] + rbProj) return false;
  }
  for (int j = 0; j < 3; ++j) {
    float raProj = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
    float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::fabs(tj) > raProj + eb[j]) return false;
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      float raProj = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
      float rbProj = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
      float tl = std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
      if (tl > raProj + rbProj) return false;
    }
  return true;
}

}  // namespace

float sqDistSegmentSegment(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1) {
  Vec3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
  float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
  constexpr float kTiny = 1e-12f;
  float s = 0.0f, t = 0.0f;
  if (a <= kTiny && e <= kTiny) {
    Vec3 d = p0 - q0;
    return glm::dot(d, d);
  }
  if (a <= kTiny) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    float c = glm::dot(d1, r);
    if (e <= kTiny) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      float b = glm::dot(d1, d2);
      float denom = a * e - b * b;
      s = denom > kTiny ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0.0f) {
        t = 0.0f;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1.0f) {
        t = 1.0f;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  Vec3 d = (p0 + d1 * s) - (q0 + d2 * t);
  return glm::dot(d, d);
}

bool overlaps(const PlacedShape& x, const PlacedShape& y) {
  const PlacedShape* a = &x;
  const PlacedShape* b = &y;
  if (!a->desc || !b->desc || a->desc->kind == ShapeDesc::None || b->desc->kind == ShapeDesc::None)
    return false;
  if (a->desc->kind > b->desc->kind) std::swap(a, b);  // Sphere < Capsule < Box
  const ShapeDesc& da = *a->desc;
  const ShapeDesc& db = *b->desc;
  if (da.kind == ShapeDesc::Sphere) {
    float r = da.radius;
    if (db.kind == ShapeDesc::Sphere) {
      Vec3 d = a->centre - b->centre;
      float rr = r + db.radius;
      return glm::dot(d, d) <= rr * rr;
    }
    if (db.kind == ShapeDesc::Capsule) {
      auto [p, q] = segmentOf(*b);
      float rr = r + db.radius;
      return sqDistPointSegment(a->centre, p, q) <= rr * rr;
    }
    Vec3 local = glm::inverse(b->rotation) * (a->centre - b->centre);
    return sqDistPointBox(local, db.halfExtents) <= r * r;
  }
  if (da.kind == ShapeDesc::Capsule) {
    auto [p0, p1] = segmentOf(*a);
    if (db.kind == ShapeDesc::Capsule) {
      auto [q0, q1] = segmentOf(*b);
      float rr = da.radius + db.radius;
      return sqDistSegmentSegment(p0, p1, q0, q1) <= rr * rr;
    }
    Quat inv = glm::inverse(b->rotation);
    Vec3 l0 = inv * (p0 - b->centre), l1 = inv * (p1 - b->centre);
    const float r2 = da.radius * da.radius;
    // Cheap answers first, each the one the search would give: the segment's bounds are
    // further than the radius from the box (the search's minimum is never below that), or
    // an end of the segment is already within the radius (the search returns its minimum).
    if (sqDistBoxBox(glm::min(l0, l1), glm::max(l0, l1), db.halfExtents) > r2) return false;
    if (std::min(sqDistPointBox(l0, db.halfExtents), sqDistPointBox(l1, db.halfExtents)) <= r2) return true;
    return sqDistSegmentBox(l0, l1, db.halfExtents) <= r2;
  }
  return boxesOverlap(*a, *b);
}

}  // namespace platform::physics
