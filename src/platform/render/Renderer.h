#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/Atlas.h"
#include "platform/render/Dressing.h"
#include "platform/render/Gl.h"
#include "platform/render/Meshes.h"

namespace platform::core {
struct Screen;
class Scene;
}  // namespace platform::core

namespace platform::particles {
class ParticleSystem;
}

namespace platform::render {

// The forward renderer: reads a scene after its frame and draws it, owning no game state.
// Draw calls per frame stay fixed: pitch, boxes (goal frames and every player part),
// spheres (heads), ball, ground decals (shadows, marker), nets, and one interface batch.
class Renderer {
 public:
  struct Stats {
    int drawCalls = 0;
    int instances = 0;
    int uiQuads = 0;
  };

  // Needs a current GL 3.3 core (or GLES 3.0) context. Throws when shaders or the font fail.
  explicit Renderer(const std::string& fontPath);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws the scene into the current framebuffer of the screen's size (null: clear only).
  void draw(const core::Scene* scene, const core::Screen& screen);
  // Clear only, for measuring the cost of an empty frame.
  void clear(const core::Screen& screen);

  DressingRules& rules() { return rules_; }
  const SceneView& view() const { return view_; }
  const Stats& stats() const { return stats_; }
  Atlas& atlas() { return *atlas_; }
  // Region of a sprite name, generating flags on first use; null when unknown.
  const Atlas::Region* sprite(const std::string& name);

 private:
  struct Instance {
    Mat4 model;
    Vec4 tint;
  };
  struct SpriteVertex {
    Vec3 pos;
    float u, v;
    std::uint32_t color;
  };
  struct Mesh {
    GLuint vao = 0, vbo = 0, ibo = 0, instances = 0;
    GLsizei count = 0;
    size_t capacity = 0;
  };
  struct Stream {
    GLuint vao = 0, vbo = 0;
    size_t capacity = 0;
  };

  void upload(Mesh& m, const MeshData& d);
  void drawInstanced(Mesh& m, const std::vector<Instance>& inst);
  void drawStream(Stream& s, const std::vector<SpriteVertex>& v, GLenum mode, const Mat4& mvp);
  void syncAtlas();
  void buildPlayers();
  void buildDecals();
  void buildNets();
  void buildUi(const core::Screen& screen);
  void buildParticles(const Mat4& view);
  // Quads of an emitter's live particles around `origin`, spanned by `right` and `up`.
  void particleQuads(std::vector<SpriteVertex>& out, const particles::ParticleSystem& ps, Vec3 origin,
                     Vec3 right, Vec3 up);
  void sprite(std::vector<SpriteVertex>& out, float x, float y, float w, float h, const Atlas::Region& r,
              std::uint32_t color, float fill = 1.0f);
  void text(std::vector<SpriteVertex>& out, const std::string& s, float x, float y, float w, float h,
            float px, int align, std::uint32_t color);

  std::unique_ptr<Atlas> atlas_;
  DressingRules rules_;
  SceneView view_;
  Stats stats_;
  GLuint lit_ = 0, spriteProg_ = 0, texture_ = 0;
  GLint litViewProj_ = -1, litLight_ = -1, spriteMvp_ = -1, spriteTex_ = -1;
  Mesh pitch_, cube_, sphere_, ball_;
  Stream decalStream_, netStream_, uiStream_, particleStream_;
  const core::Scene* scene_ = nullptr;  // the scene being drawn, during draw()
  std::string pitchGrass_ = "\x01";     // the grass the pitch mesh was built for
  std::vector<Instance> staticBoxes_, boxes_, spheres_, one_;
  std::vector<SpriteVertex> decals_, nets_, ui_, particles_;
  std::vector<Vec3> defaultNet_;
  std::unordered_map<std::string, bool> missingSprites_;
};

}  // namespace platform::render
