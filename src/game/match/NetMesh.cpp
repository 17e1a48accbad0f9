/*
 * Builds the net as four flat grids, open at the mouth and the ground, replacing whatever mesh was
 * there.
 */
#include "game/match/NetMesh.h"

namespace match {

using platform::core::Vec3;

void NetMesh::buildBox(float width, float height, float depth, int cols, int rows) {
  vertices.clear();
  normals.clear();
  triangles.clear();
  // Appends one face with its own vertices, so edges shared by two faces are duplicated and each
  // copy keeps its face's normal. nu and nv are divisors and must be at least 1.
  auto grid = [&](Vec3 origin, Vec3 du, Vec3 dv, int nu, int nv, Vec3 normal) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    for (int j = 0; j <= nv; ++j)
      for (int i = 0; i <= nu; ++i) {
        vertices.push_back(origin + du * (float(i) / float(nu)) + dv * (float(j) / float(nv)));
        normals.push_back(normal);
      }
    const auto stride = static_cast<std::uint32_t>(nu + 1);
    for (int j = 0; j < nv; ++j)
      for (int i = 0; i < nu; ++i) {
        std::uint32_t a = base + std::uint32_t(j) * stride + std::uint32_t(i);
        // With nu = 2 the stride is 3, so the first cell gives 0, 1, 3 and 1, 4, 3.
        triangles.insert(triangles.end(), {a, a + 1, a + stride, a + 1, a + stride + 1, a + stride});
      }
  };
  const float hw = width * 0.5f;
  // back, roof, left and right sides; normals point away from the goal mouth
  grid({-hw, 0, depth}, {width, 0, 0}, {0, height, 0}, cols, rows, {0, 0, 1});
  // The + 1 keeps at least one cell along the depth: 8 rows give 5, 1 row gives 1.
  grid({-hw, height, 0}, {width, 0, 0}, {0, 0, depth}, cols, rows / 2 + 1, {0, 1, 0});
  grid({-hw, 0, 0}, {0, 0, depth}, {0, height, 0}, rows / 2 + 1, rows, {-1, 0, 0});
  grid({hw, 0, 0}, {0, 0, depth}, {0, height, 0}, rows / 2 + 1, rows, {1, 0, 0});
  ++revision;
}

}  // namespace match
