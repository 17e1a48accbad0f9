#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Art.h"

namespace platform::render {

using core::Mat4;
using core::Vec3;
using core::Vec4;

struct Vertex {
  Vec3 pos;
  Vec3 normal;
  std::uint32_t color;  // RGBA8, red in the lowest byte
};

std::uint32_t packColor(Vec4 c);
inline std::uint32_t packColor(Vec3 c) { return packColor(Vec4(c, 1)); }

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;

  // A quad p0..p3 (in order around its edge) facing `normal`.
  void quad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 normal, std::uint32_t color);
  void box(Vec3 centre, Vec3 half, std::uint32_t color);
  // A flat strip on the ground from a to b (x, z), slightly raised.
  void groundSegment(Vec3 a, Vec3 b, float width, std::uint32_t color);
  // A ring of the ground between angles (degrees, 0 = +z, turning to +x).
  void groundArc(Vec3 centre, float radius, float width, float fromDeg, float toDeg, std::uint32_t color,
                 int segments);
  void groundDisc(Vec3 centre, float radius, std::uint32_t color, int segments);
};

// Pitch dimensions of the match: x across (touch lines at +-37.5), z along (goal lines at +-55).
inline constexpr float kHalfWidth = 37.5f;
inline constexpr float kHalfLength = 55.0f;
inline constexpr float kGoalHalfWidth = 3.66f;
inline constexpr float kGoalHeight = 2.44f;
inline constexpr float kGoalDepth = 2.0f;

// Grass with mowing stripes, the markings, the apron, advertising boards and the stands.
MeshData pitchMesh(const GrassTones& grass);
// A unit cube (half size 0.5) in white, for every instanced box (player parts, goal frames).
MeshData cubeMesh();
// A low-poly unit sphere in white (heads).
MeshData sphereMesh(int slices = 10, int stacks = 7);
// The ball: a unit icosphere with the dark pentagons of a football, flat shaded.
MeshData ballMesh();
// Posts, crossbar and supports of both goals as unit-cube instance matrices.
std::vector<Mat4> goalFrameBoxes();
// A net for one goal (lines, goal local space: mouth at z = 0, depth towards +z, x across),
// used when the scene carries no net of its own.
std::vector<Vec3> defaultNetVertices(int across, int up, int back);

}  // namespace platform::render
