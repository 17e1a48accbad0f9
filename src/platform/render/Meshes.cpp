/*
 * Builds the geometry of the match in code: the pitch with its surroundings, the unit shapes that
 * are drawn as instances, the ball, the goal frames and a fallback net. The MeshData methods
 * append to the vectors they find, so a large mesh grows by calling them in turn, and each offsets
 * its indices by the vertices already there. Triangles are wound counter-clockwise about their
 * outward normal, which back-face culling depends on. Solid shapes come out as indexed triangles,
 * goal frames as matrices for the unit cube, and the net as point pairs for line drawing.
 */
#include "platform/render/Meshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include <glm/gtc/matrix_transform.hpp>

namespace platform::render {

std::uint32_t packColor(Vec4 c) {
  // Clamping comes before the cast, because a negative or oversized float would not fit a byte;
  // adding 0.5 rounds to nearest, so 0.5 becomes 128.
  auto b = [](float v) { return std::uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

// Adds four vertices of its own instead of sharing any, so that neighbouring faces keep their
// separate normals and colours. The corners may run either way round: the cross product is
// compared with the normal, and the indices are swapped if it points against it.
void MeshData::quad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 n, std::uint32_t color) {
  auto base = std::uint32_t(vertices.size());
  for (Vec3 p : {p0, p1, p2, p3}) vertices.push_back({p, n, color});
  // Counter-clockwise about the normal (cross(b - a, c - a) along it).
  if (glm::dot(glm::cross(p1 - p0, p2 - p0), n) >= 0)
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  else
    indices.insert(indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

// Makes the six faces from three axes and two signs. For axis 0 and sign +1 the normal is +x, the
// face centre lies h.x from c, and the face spans y and z.
void MeshData::box(Vec3 c, Vec3 h, std::uint32_t color) {
  const Vec3 ax[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; ++a)
    for (float s : {-1.0f, 1.0f}) {
      Vec3 n = ax[a] * s;
      Vec3 u = ax[(a + 1) % 3], v = ax[(a + 2) % 3];
      Vec3 fc = c + n * h[a];
      Vec3 du = u * h[(a + 1) % 3], dv = v * h[(a + 2) % 3];
      quad(fc - du - dv, fc + du - dv, fc + du + dv, fc - du + dv, n, color);
    }
}

// The height difference is dropped, so the strip keeps its full width on the ground. For a segment
// from (0,0,0) to (0,0,10) of width 0.2, side is (0.1,0,0). Equal end points have no direction and
// add nothing.
void MeshData::groundSegment(Vec3 a, Vec3 b, float width, std::uint32_t color) {
  Vec3 d = b - a;
  d.y = 0;
  float len = glm::length(d);
  if (len <= 0) return;
  Vec3 side = Vec3(d.z, 0, -d.x) / len * (width * 0.5f);
  // The small lift keeps the strip from lying in the same plane as the grass, where the two would
  // flicker through each other.
  Vec3 up(0, 0.02f, 0);
  quad(a - side + up, b - side + up, b + side + up, a + side + up, Vec3(0, 1, 0), color);
}

// The radius names the middle of the line: 9.15 with width 0.2 covers 9.05 to 9.25. Each segment
// is a straight-edged quad, so more segments give a rounder arc.
void MeshData::groundArc(Vec3 c, float r, float w, float fromDeg, float toDeg, std::uint32_t color,
                         int segments) {
  for (int i = 0; i < segments; ++i) {
    float a0 = (fromDeg + (toDeg - fromDeg) * float(i) / float(segments)) * core::kDeg2Rad;
    float a1 = (fromDeg + (toDeg - fromDeg) * float(i + 1) / float(segments)) * core::kDeg2Rad;
    Vec3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1));
    Vec3 up(0, 0.02f, 0);
    float ri = r - w * 0.5f, ro = r + w * 0.5f;
    quad(c + d0 * ri + up, c + d0 * ro + up, c + d1 * ro + up, c + d1 * ri + up, Vec3(0, 1, 0), color);
  }
}

void MeshData::groundDisc(Vec3 c, float r, std::uint32_t color, int segments) {
  auto base = std::uint32_t(vertices.size());
  Vec3 up(0, 0.02f, 0);
  vertices.push_back({c + up, {0, 1, 0}, color});
  // The rim has one vertex more than there are segments. The last repeats the first, so the
  // closing triangle needs no wrap-around index: 12 segments make 14 vertices with the centre.
  for (int i = 0; i <= segments; ++i) {
    float a = float(i) / float(segments) * 2 * core::kPi;
    vertices.push_back({c + up + Vec3(std::sin(a), 0, std::cos(a)) * r, {0, 1, 0}, color});
  }
  for (int i = 0; i < segments; ++i) {
    std::uint32_t p = base + 1 + std::uint32_t(i), q = p + 1;
    // (c, p, q) turns from +z towards +x: cross(p - c, q - c) points down, so swap.
    indices.insert(indices.end(), {base, q, p});
  }
}

namespace {

// Gives the same value for the same pair on every run, so the crowd looks alike each time the mesh
// is rebuilt. Unsigned arithmetic lets the products wrap. The result includes both 0 and 1, which
// matters to callers that turn it into an index.
float hash01(int a, int b) {
  std::uint32_t h = std::uint32_t(a) * 73856093u ^ std::uint32_t(b) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return float(h & 0xFFFF) / 65535.0f;
}

void markings(MeshData& m) {
  const std::uint32_t white = packColor(Vec4(0.97f, 0.97f, 0.95f, 1));
  const float lw = 0.2f, X = kHalfWidth, Z = kHalfLength;
  auto seg = [&](float x0, float z0, float x1, float z1) {
    m.groundSegment({x0, 0, z0}, {x1, 0, z1}, lw, white);
  };
  // The goal lines run half a line width past the touch lines, so the outer corners close without
  // a notch.
  seg(-X - lw / 2, -Z, X + lw / 2, -Z);
  seg(-X - lw / 2, Z, X + lw / 2, Z);
  seg(-X, -Z, -X, Z);
  seg(X, -Z, X, Z);
  seg(-X, 0, X, 0);
  m.groundArc({0, 0, 0}, 9.15f, lw, 0, 360, white, 64);
  m.groundDisc({0, 0, 0}, 0.3f, white, 12);
  for (float s : {-1.0f, 1.0f}) {
    float gz = s * Z;
    // Penalty area 40.32 x 16.5, goal area 18.32 x 5.5, spot at 11, arc of 9.15 outside the area.
    seg(-20.16f, gz, -20.16f, gz - s * 16.5f);
    seg(20.16f, gz, 20.16f, gz - s * 16.5f);
    seg(-20.16f - lw / 2, gz - s * 16.5f, 20.16f + lw / 2, gz - s * 16.5f);
    seg(-9.16f, gz, -9.16f, gz - s * 5.5f);
    seg(9.16f, gz, 9.16f, gz - s * 5.5f);
    seg(-9.16f - lw / 2, gz - s * 5.5f, 9.16f + lw / 2, gz - s * 5.5f);
    Vec3 spot(0, 0, gz - s * 11.0f);
    m.groundDisc(spot, 0.25f, white, 10);
    // The spot is 16.5 - 11 = 5.5 m from the edge of the area, so the arc leaves the area at
    // acos(5.5 / 9.15), about 53 degrees either side of its facing. At the +z goal it runs from
    // about 127 to 233 degrees.
    float half = std::acos(5.5f / 9.15f) * core::kRad2Deg;
    float facing = s > 0 ? 180.0f : 0.0f;  // the arc bulges towards the halfway line
    m.groundArc(spot, 9.15f, lw, facing - half, facing + half, white, 24);
    for (float sx : {-1.0f, 1.0f}) {
      // Corner arcs of 1 m, inside the field.
      float base = s > 0 ? (sx > 0 ? 180.0f : 90.0f) : (sx > 0 ? 270.0f : 0.0f);
      // The quarter starts at the angle that points into the field: at the +x, +z corner, 180 to
      // 270 degrees turns from -z to -x.
      m.groundArc({sx * X, 0, gz}, 1.0f, lw, base, base + 90.0f, white, 8);
    }
  }
}

}  // namespace

// Puts everything that stands still around the field into one mesh in world coordinates, so a
// single identity instance draws it all.
MeshData pitchMesh(const GrassTones& grass) {
  MeshData m;
  const float apron = 7.0f, X = kHalfWidth + apron, Z = kHalfLength + apron;
  // Mowing stripes across the length, 5.5 m each inside the lines, continued over the apron.
  const float stripeLen = 5.5f;
  // With a 7 m apron k starts at floor(-7 / 5.5) = -2. That stripe would begin at -66, so it is
  // cut to the edge at -62; the far end is cut in the same way.
  for (int k = int(std::floor((-Z + kHalfLength) / stripeLen)); - kHalfLength + float(k) * stripeLen < Z;
       ++k) {
    float z0 = std::max(-Z, -kHalfLength + float(k) * stripeLen),
          z1 = std::min(Z, -kHalfLength + float(k + 1) * stripeLen);
    // The remainder of a negative k is negative in C++, so 2 is added before the second remainder:
    // k = -1 gives 1 and counts as odd, and the stripes keep alternating across the goal line.
    Vec3 c = (((k % 2) + 2) % 2 == 0) ? grass.light : grass.dark;
    m.quad({-X, 0, z0}, {-X, 0, z1}, {X, 0, z1}, {X, 0, z0}, {0, 1, 0}, packColor(c));
  }
  markings(m);

  // Advertising boards just off the apron.
  const std::uint32_t boardColors[] = {
      packColor(Vec4(0.08f, 0.22f, 0.62f, 1)), packColor(Vec4(0.92f, 0.92f, 0.92f, 1)),
      packColor(Vec4(0.78f, 0.1f, 0.12f, 1)), packColor(Vec4(0.98f, 0.75f, 0.1f, 1))};
  const float bh = 1.0f;
  auto boardRun = [&](Vec3 a, Vec3 b, Vec3 inward) {
    float len = glm::length(b - a);
    // Panels are stretched to fill the run exactly: 89 m gives 11 panels of about 8.09 m. The max
    // keeps a run shorter than 8 m from having none.
    int n = std::max(1, int(len / 8.0f));
    for (int k = 0; k < n; ++k) {
      Vec3 p0 = a + (b - a) * (float(k) / float(n)), p1 = a + (b - a) * (float(k + 1) / float(n));
      m.quad(p0, p1, p1 + Vec3(0, bh, 0), p0 + Vec3(0, bh, 0), inward, boardColors[(k + int(len)) % 4]);
    }
  };
  boardRun({-X, 0, -Z}, {X, 0, -Z}, {0, 0, 1});
  boardRun({-X, 0, Z}, {X, 0, Z}, {0, 0, -1});
  boardRun({-X, 0, -Z}, {-X, 0, Z}, {1, 0, 0});
  boardRun({X, 0, -Z}, {X, 0, Z}, {-1, 0, 0});

  // Stands: stepped rows rising away from the pitch, each seat a speck of crowd colour.
  const Vec3 crowd[] = {{0.85f, 0.15f, 0.15f}, {0.95f, 0.85f, 0.2f},  {0.9f, 0.9f, 0.9f},
                        {0.2f, 0.3f, 0.7f},    {0.25f, 0.25f, 0.28f}, {0.6f, 0.4f, 0.3f}};
  const float gap = 3.0f, rowDepth = 1.6f, rowRise = 0.9f, cell = 1.6f;
  const int rows = 14;
  struct Side {
    Vec3 origin, along, out;
    float length;
  };
  // Each side starts at a corner, runs along the field and climbs along out. The origins stand off
  // from the apron by the gap.
  const Side sides[] = {
      {{-X - gap, 0, -Z - gap}, {0, 0, 1}, {-1, 0, 0}, 2 * (Z + gap)},
      {{X + gap, 0, Z + gap}, {0, 0, -1}, {1, 0, 0}, 2 * (Z + gap)},
      {{X + gap, 0, -Z - gap}, {-1, 0, 0}, {0, 0, -1}, 2 * (X + gap)},
      {{-X - gap, 0, Z + gap}, {1, 0, 0}, {0, 0, 1}, 2 * (X + gap)},
  };
  int sideIndex = 0;
  for (const Side& s : sides) {
    // Only whole cells are built: 130 m at 1.6 m makes 81.
    int cells = int(s.length / cell);
    for (int r = 0; r < rows; ++r) {
      float d0 = float(r) * rowDepth, h = 1.2f + float(r) * rowRise;
      for (int k = 0; k < cells; ++k) {
        Vec3 a = s.origin + s.along * (float(k) * cell) + s.out * d0;
        Vec3 b = a + s.along * cell;
        // Multiplying the side by 1000 gives each stand its own pattern, which holds as long as a
        // side has fewer than 1000 cells.
        float n = hash01(sideIndex * 1000 + k, r);
        // The factor just under 6 keeps a hash of exactly 1 at index 5, the last colour. The
        // second hash varies the brightness between 0.75 and 1.
        Vec3 c = crowd[int(n * 5.999f)] * (0.75f + 0.25f * hash01(k, r + 77));
        // Riser (facing the pitch) and tread.
        m.quad(a + Vec3(0, h - rowRise, 0), b + Vec3(0, h - rowRise, 0), b + Vec3(0, h, 0), a + Vec3(0, h, 0),
               -s.out, packColor(c * 0.8f));
        m.quad(a + Vec3(0, h, 0), b + Vec3(0, h, 0), b + Vec3(0, h, 0) + s.out * rowDepth,
               a + Vec3(0, h, 0) + s.out * rowDepth, {0, 1, 0}, packColor(c));
      }
    }
    // The concrete front wall below the first row.
    Vec3 a = s.origin, b = s.origin + s.along * s.length;
    // The first riser starts at 1.2 - 0.9 = 0.3 m, so this wall closes the strip between it and
    // the ground.
    m.quad(a, b, b + Vec3(0, 1.2f - rowRise, 0), a + Vec3(0, 1.2f - rowRise, 0), -s.out,
           packColor(Vec3(0.35f, 0.36f, 0.4f)));
    ++sideIndex;
  }
  return m;
}

MeshData cubeMesh() {
  MeshData m;
  m.box(Vec3(0), Vec3(0.5f), packColor(Vec4(1)));
  return m;
}

MeshData sphereMesh(int slices, int stacks) {
  MeshData m;
  for (int j = 0; j <= stacks; ++j) {
    float v = float(j) / float(stacks) * core::kPi;
    for (int i = 0; i <= slices; ++i) {
      float u = float(i) / float(slices) * 2 * core::kPi;
      // On a unit sphere around the origin the position is also the normal, hence the same vector
      // twice below.
      Vec3 n(std::sin(v) * std::sin(u), std::cos(v), std::sin(v) * std::cos(u));
      m.vertices.push_back({n, n, packColor(Vec4(1))});
    }
  }
  for (int j = 0; j < stacks; ++j)
    for (int i = 0; i < slices; ++i) {
      // A row holds slices + 1 vertices, since the seam column is stored twice. With 10 slices, j
      // = 1 and i = 2 give a = 13, b = 14, c = 24 and d = 25.
      std::uint32_t a = std::uint32_t(j * (slices + 1) + i), b = a + 1, c = a + std::uint32_t(slices + 1),
                    d = c + 1;
      // Outward-facing: cross(b - a, c - a) points out for this parameterisation reversed.
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
  // Fix the winding where needed by testing one triangle per pair against its normal.
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    Vec3 a = m.vertices[m.indices[t]].pos, b = m.vertices[m.indices[t + 1]].pos,
         c = m.vertices[m.indices[t + 2]].pos;
    // The sphere surrounds the origin, so the sum of the corners points outwards. The flat
    // triangles at the poles give zero and stay as they are.
    if (glm::dot(glm::cross(b - a, c - a), a + b + c) < 0) std::swap(m.indices[t + 1], m.indices[t + 2]);
  }
  return m;
}

MeshData ballMesh() {
  // Icosahedron, subdivided twice; faces near the twelve original corners are the pentagons.
  const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
  std::vector<Vec3> corners = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                               {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
  for (auto& c : corners) c = glm::normalize(c);
  std::vector<std::array<Vec3, 3>> tris;
  const int f[20][3] = {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                        {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  for (auto& tri : f)
    tris.push_back({corners[size_t(tri[0])], corners[size_t(tri[1])], corners[size_t(tri[2])]});
  for (int level = 0; level < 2; ++level) {
    std::vector<std::array<Vec3, 3>> next;
    for (auto& tr : tris) {
      // Each edge midpoint is pushed back out to the unit sphere, and four triangles replace one,
      // so the two levels turn 20 into 80 and then 320.
      Vec3 a = glm::normalize(tr[0] + tr[1]), b = glm::normalize(tr[1] + tr[2]),
           c = glm::normalize(tr[2] + tr[0]);
      next.push_back({tr[0], a, c});
      next.push_back({a, tr[1], b});
      next.push_back({c, b, tr[2]});
      next.push_back({a, b, c});
    }
    tris.swap(next);
  }
  MeshData m;
  const std::uint32_t white = packColor(Vec4(0.97f, 0.97f, 0.97f, 1)),
                      dark = packColor(Vec4(0.08f, 0.08f, 0.1f, 1));
  for (auto& tr : tris) {
    Vec3 centre = glm::normalize(tr[0] + tr[1] + tr[2]);
    float best = -1;
    for (auto& c : corners) best = std::max(best, glm::dot(centre, c));
    // A face is dark when its centre lies within about 21.6 degrees of an original corner, as the
    // cosine of that angle is 0.93.
    std::uint32_t colour = best > 0.93f ? dark : white;
    Vec3 a = tr[0], b = tr[1], c = tr[2];
    if (glm::dot(glm::cross(b - a, c - a), centre) < 0) std::swap(b, c);
    auto base = std::uint32_t(m.vertices.size());
    // All three corners carry the face's own normal, so vertices cannot be shared between faces;
    // this is what makes the shading flat.
    for (Vec3 p : {a, b, c}) m.vertices.push_back({p, centre, colour});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
  }
  return m;
}

std::vector<Mat4> goalFrameBoxes() {
  std::vector<Mat4> out;
  // The cube is scaled first and moved second, so c is the centre of the box and size its full
  // edge lengths.
  auto box = [&](Vec3 c, Vec3 size) { out.push_back(glm::scale(glm::translate(Mat4(1), c), size)); };
  const float r = 0.12f;
  for (float s : {-1.0f, 1.0f}) {
    // The frame is centred half its thickness behind the line, which puts its front face exactly
    // on the goal line. Its posts likewise stand outside the goal width, leaving the opening at
    // full size.
    float z = s * (kHalfLength + r / 2);
    box({-kGoalHalfWidth - r / 2, kGoalHeight / 2, z}, {r, kGoalHeight, r});
    box({kGoalHalfWidth + r / 2, kGoalHeight / 2, z}, {r, kGoalHeight, r});
    // The bar is longer than the opening by two post widths, so it covers the tops of both posts.
    box({0, kGoalHeight + r / 2, z}, {2 * kGoalHalfWidth + 2 * r, r, r});
    // Supports at the back of the net.
    float zb = s * (kHalfLength + kGoalDepth);
    const float t = 0.05f;
    box({-kGoalHalfWidth, kGoalHeight * 0.4f, zb}, {t, kGoalHeight * 0.8f, t});
    box({kGoalHalfWidth, kGoalHeight * 0.4f, zb}, {t, kGoalHeight * 0.8f, t});
    box({0, t / 2, zb}, {2 * kGoalHalfWidth, t, t});
  }
  return out;
}

// Each pair of points in the result is one line, and across must be at least 1 because it is a
// divisor.
std::vector<Vec3> defaultNetVertices(int across, int up, int back) {
  // Line pairs: a flat roof back from the crossbar, a sloping back down to the ground, two sides.
  const float W = kGoalHalfWidth, H = kGoalHeight, D = kGoalDepth, roof = 0.6f * D;
  // Height of the net at depth z: level up to the roof's end at 1.2, then falling in a straight
  // line to the ground at 2. At 1.6 it is half the goal height, 1.22.
  auto topAt = [&](float z) { return z <= roof ? H : H * (D - z) / (D - roof); };
  std::vector<Vec3> v;
  auto line = [&](Vec3 a, Vec3 b) {
    v.push_back(a);
    v.push_back(b);
  };
  for (int i = 0; i <= across; ++i) {
    float x = -W + 2 * W * float(i) / float(across);
    line({x, H, 0}, {x, H, roof});
    line({x, H, roof}, {x, 0, D});
  }
  for (int j = 0; j < up; ++j) {
    // The inverse of topAt: the depth of the sloping back at height y. Half the height gives 1.6,
    // and ground level the full depth of 2.
    float y = H * float(j) / float(up), zb = roof + (D - roof) * (1 - y / H);
    line({-W, y, zb}, {W, y, zb});
    for (float s : {-1.0f, 1.0f}) line({s * W, y, 0}, {s * W, y, zb});
  }
  for (int k = 1; k <= back; ++k) {
    float z = D * float(k) / float(back);
    // Beyond the roof's end the top is the sloping back, whose cross lines the loop above has
    // drawn.
    if (z <= roof) line({-W, H, z}, {W, H, z});
    for (float s : {-1.0f, 1.0f}) line({s * W, 0, z}, {s * W, topAt(z), z});
  }
  return v;
}

}  // namespace platform::render
