#pragma once
// The deformable mesh of a goal's net: vertex positions in the net object's local space,
// a normal per vertex pointing out of the goal, and triangles for drawing. The goal volume
// moves the vertices; the renderer draws whatever they hold.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace match {

class NetMesh : public platform::core::Component {
 public:
  std::vector<platform::core::Vec3> vertices;
  std::vector<platform::core::Vec3> normals;
  std::vector<std::uint32_t> triangles;  // three indices per triangle
  std::uint64_t revision = 0;            // bumped by whoever writes the vertices

  // A net box behind a goal mouth of the given width (x), height (y) and depth (z, behind
  // the line), `cols` x `rows` cells per face. Local origin on the goal line, centre of the
  // mouth, at ground level; +z points out of the pitch.
  void buildBox(float width, float height, float depth, int cols, int rows);
  void setVertices(const std::vector<platform::core::Vec3>& v) {
    vertices = v;
    ++revision;
  }
};

}  // namespace match
