/*
 * Turns a scene into one GL frame. draw lets dress fill view_, the build methods turn that into
 * vertex or instance vectors, and drawInstanced or drawStream sends each vector in one call. Solid
 * geometry is drawn first, decals, nets and particles are blended over it, and the interface comes
 * last without depth. The blended passes share one program and one atlas texture, which can gain
 * pictures while the interface is being built, so syncAtlas must run before that batch is drawn. A
 * GL context must be current from construction to destruction.
 */
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/anim/Animation.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Art.h"
#include "platform/ui/Elements.h"

namespace platform::render {
namespace {

// Lights each vertex with a constant part, a sky part that grows as the normal turns upwards, and
// the sun. A face pointing straight down gets just 0.30 of its colour. Locations 3 to 6 hold the
// columns of the instance matrix and 7 its tint; upload sets up the same numbers. Normalizing
// after mat3(m) keeps box normals right under uneven sizes, because they lie along the box's own
// axes.
const char* kLitVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iTint;
uniform mat4 uViewProj;
uniform vec3 uLightDir;
out vec4 vColor;
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 wp = m * vec4(aPos, 1.0);
  vec3 n = normalize(mat3(m) * aNormal);
  float sun = max(dot(n, -uLightDir), 0.0);
  float sky = 0.5 + 0.5 * n.y;
  vec3 c = aColor.rgb * iTint.rgb;
  vColor = vec4(c * (0.30 + 0.22 * sky + 0.62 * sun), aColor.a * iTint.a);
  gl_Position = uViewProj * wp;
}
)";
const char* kLitFs = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";
// Serves world and interface alike: uMvp is the camera's matrix for decals, nets and particles,
// and a pixel projection for the interface.
const char* kSpriteVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMvp;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uMvp * vec4(aPos, 1.0);
}
)";
// The texture is multiplied by the vertex colour, so plain shapes point at the atlas's white
// region and show their colour unchanged.
const char* kSpriteFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

using anim::Part;

// The rigid-part humanoid at scale 1 (0.85 tall, feet on y = 0, facing +z, x to its right).
struct Joint {
  int parent;  // -1: the object's own frame
  Vec3 offset;
};
// Indexed by Part. A parent must stand before its children, because buildPlayers works out the
// matrices in one pass and reads the parent's finished one. Offsets are measured from the parent's
// joint, so a lower arm hangs 0.14 below the shoulder end of its upper arm.
const Joint kJoints[anim::kPartCount] = {
    {-1, {0, 0.42f, 0}},                       // Hips
    {int(Part::Hips), {0, 0.03f, 0}},          // Torso
    {int(Part::Torso), {0, 0.26f, 0}},         // Head
    {int(Part::Torso), {-0.135f, 0.235f, 0}},  // UpperArmL
    {int(Part::UpperArmL), {0, -0.14f, 0}},    // LowerArmL
    {int(Part::Torso), {0.135f, 0.235f, 0}},   // UpperArmR
    {int(Part::UpperArmR), {0, -0.14f, 0}},    // LowerArmR
    {int(Part::Hips), {-0.05f, -0.02f, 0}},    // UpperLegL
    {int(Part::UpperLegL), {0, -0.2f, 0}},     // LowerLegL
    {int(Part::Hips), {0.05f, -0.02f, 0}},     // UpperLegR
    {int(Part::UpperLegR), {0, -0.2f, 0}},     // LowerLegR
};
// The order must match the slots array in buildPlayers, which is indexed with these values.
enum Slot { Shirt, Sleeves, Shorts, Socks, Shoes, Skin, Hair };
struct BoxPart {
  Part part;
  // The centre is relative to the part's joint. The size is a full edge length, since the cube
  // mesh has an edge of 1.
  Vec3 centre, size;
  Slot slot;
};
// The head has no box: buildPlayers draws it as two spheres. A part may own several boxes, as the
// lower legs do with sock and shoe.
const BoxPart kBoxes[] = {
    {Part::Hips, {0, 0, 0}, {0.18f, 0.09f, 0.11f}, Shorts},
    {Part::Torso, {0, 0.13f, 0}, {0.21f, 0.26f, 0.12f}, Shirt},
    {Part::UpperArmL, {0, -0.065f, 0}, {0.056f, 0.14f, 0.056f}, Sleeves},
    {Part::LowerArmL, {0, -0.065f, 0}, {0.045f, 0.13f, 0.045f}, Skin},
    {Part::UpperArmR, {0, -0.065f, 0}, {0.056f, 0.14f, 0.056f}, Sleeves},
    {Part::LowerArmR, {0, -0.065f, 0}, {0.045f, 0.13f, 0.045f}, Skin},
    {Part::UpperLegL, {0, -0.1f, 0}, {0.078f, 0.2f, 0.082f}, Shorts},
    {Part::LowerLegL, {0, -0.09f, 0}, {0.062f, 0.18f, 0.066f}, Socks},
    {Part::LowerLegL, {0, -0.19f, 0.02f}, {0.066f, 0.04f, 0.115f}, Shoes},
    {Part::UpperLegR, {0, -0.1f, 0}, {0.078f, 0.2f, 0.082f}, Shorts},
    {Part::LowerLegR, {0, -0.09f, 0}, {0.062f, 0.18f, 0.066f}, Socks},
    {Part::LowerLegR, {0, -0.19f, 0.02f}, {0.066f, 0.04f, 0.115f}, Shoes},
};
const Vec3 kSkins[] = {
    {0.93f, 0.76f, 0.6f}, {0.8f, 0.6f, 0.45f}, {0.55f, 0.38f, 0.27f}, {0.98f, 0.84f, 0.7f}};
const Vec3 kHair[] = {{0.08f, 0.06f, 0.05f}, {0.25f, 0.15f, 0.08f}, {0.12f, 0.1f, 0.1f}, {0.55f, 0.4f, 0.2f}};

Mat4 rotationOf(const Vec3& eulerDeg) { return glm::mat4_cast(core::euler(eulerDeg)); }

// Uploads a frame's data into a bound array buffer, growing it to twice the need when it
// is too small so that steady frames reallocate nothing.
void streamToBoundBuffer(const void* data, size_t bytes, size_t& capacity) {
  // The capacity passed in must belong to the buffer now bound, or the copy could run past its
  // storage. The first 1000 bytes reserve 2000, and later frames up to 2000 go straight to the
  // copy.
  if (bytes > capacity) {
    capacity = bytes * 2;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data);
}

}  // namespace

Renderer::Renderer(const std::string& fontPath) : atlas_(std::make_unique<Atlas>(fontPath)) {
  bool es = contextIsEs();
  lit_ = compileProgram(kLitVs, kLitFs, es);
  spriteProg_ = compileProgram(kSpriteVs, kSpriteFs, es);
  litViewProj_ = glGetUniformLocation(lit_, "uViewProj");
  litLight_ = glGetUniformLocation(lit_, "uLightDir");
  spriteMvp_ = glGetUniformLocation(spriteProg_, "uMvp");
  spriteTex_ = glGetUniformLocation(spriteProg_, "uTex");

  // Sprites and flags are painted before the texture is made, so the first upload already carries
  // them.
  for (const std::string& name : spriteNames())
    if (auto c = paintSprite(name, atlas_->fontData())) atlas_->add(name, *c);
  for (const std::string& nation : builtInNations()) {
    Canvas flag = paintFlag(nation);
    // One picture goes in under both path forms, so a lookup by either finds it at once.
    atlas_->add("Textures/" + nation, flag);
    atlas_->add("Textures/Nations/" + nation, flag);
  }
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // The whole atlas is sent once at its fixed size; later changes replace rows inside this
  // storage.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Atlas::kSize, Atlas::kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               atlas_->pixels());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  int y0, y1;
  // Clears the range of changed rows, which the full upload has just covered; otherwise the first
  // syncAtlas would send them again.
  atlas_->takeDirty(y0, y1);

  upload(cube_, cubeMesh());
  upload(sphere_, sphereMesh());
  upload(ball_, ballMesh());
  // Goal frames never move, so their instances are made once and copied into the box list of each
  // frame that shows a pitch.
  for (const Mat4& m : goalFrameBoxes()) staticBoxes_.push_back({m, Vec4(0.97f, 0.97f, 0.97f, 1)});
  defaultNet_ = defaultNetVertices(14, 7, 6);

  // Records the SpriteVertex layout in a vertex array for each stream. The buffers get their
  // storage on first use, in streamToBoundBuffer.
  auto stream = [](Stream& s) {
    glGenVertexArrays(1, &s.vao);
    glGenBuffers(1, &s.vbo);
    glBindVertexArray(s.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), (void*)offsetof(SpriteVertex, pos));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), (void*)offsetof(SpriteVertex, u));
    glEnableVertexAttribArray(2);
    // GL_TRUE maps the four packed bytes to 0..1, so the shader receives an ordinary colour.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SpriteVertex),
                          (void*)offsetof(SpriteVertex, color));
    glBindVertexArray(0);
  };
  stream(decalStream_);
  stream(netStream_);
  stream(uiStream_);
  stream(particleStream_);
  // A single identity instance, for meshes drawn once. The ball borrows it and has to put the
  // identity back.
  one_.push_back({Mat4(1), Vec4(1)});
}

// GL ignores the name 0 when deleting, so a mesh that was never uploaded needs no check.
Renderer::~Renderer() {
  for (Mesh* m : {&pitch_, &cube_, &sphere_, &ball_}) {
    glDeleteVertexArrays(1, &m->vao);
    GLuint b[3] = {m->vbo, m->ibo, m->instances};
    glDeleteBuffers(3, b);
  }
  for (Stream* s : {&decalStream_, &netStream_, &uiStream_, &particleStream_}) {
    glDeleteVertexArrays(1, &s->vao);
    glDeleteBuffers(1, &s->vbo);
  }
  glDeleteTextures(1, &texture_);
  glDeleteProgram(lit_);
  glDeleteProgram(spriteProg_);
}

// Creates the GL objects on the first call and reuses them afterwards, so a new grass texture
// replaces the contents of the pitch mesh without leaking the old buffers.
void Renderer::upload(Mesh& m, const MeshData& d) {
  if (!m.vao) {
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glGenBuffers(1, &m.instances);
  }
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.vertices.size() * sizeof(Vertex)), d.vertices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, pos));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, normal));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), (void*)offsetof(Vertex, color));
  // The vertex array remembers this binding, so it must be made while m.vao is bound;
  // drawInstanced then needs no index buffer call.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d.indices.size() * sizeof(std::uint32_t)),
               d.indices.data(), GL_STATIC_DRAW);
  // Attribute pointers take the array buffer bound at the time they are set, so the instance
  // buffer is bound before locations 3 to 7 are described.
  glBindBuffer(GL_ARRAY_BUFFER, m.instances);
  // A matrix attribute takes four locations of one column each. The divisor of 1 moves on once per
  // instance instead of once per vertex.
  for (int i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(GLuint(3 + i));
    glVertexAttribPointer(GLuint(3 + i), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          (void*)(sizeof(Vec4) * size_t(i)));
    glVertexAttribDivisor(GLuint(3 + i), 1);
  }
  glEnableVertexAttribArray(7);
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), (void*)offsetof(Instance, tint));
  glVertexAttribDivisor(7, 1);
  glBindVertexArray(0);
  m.count = GLsizei(d.indices.size());
}

// One call draws all instances of a mesh. Returning early on an empty list or mesh also keeps it
// out of the statistics.
void Renderer::drawInstanced(Mesh& m, const std::vector<Instance>& inst) {
  if (inst.empty() || !m.count) return;
  glBindBuffer(GL_ARRAY_BUFFER, m.instances);
  streamToBoundBuffer(inst.data(), inst.size() * sizeof(Instance), m.capacity);
  glBindVertexArray(m.vao);
  glDrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr, GLsizei(inst.size()));
  ++stats_.drawCalls;
  stats_.instances += int(inst.size());
}

// Leaves depth, blending and culling to the caller. The mode decides how the vertices are read:
// triples for triangles, pairs for lines.
void Renderer::drawStream(Stream& s, const std::vector<SpriteVertex>& v, GLenum mode, const Mat4& mvp) {
  if (v.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
  streamToBoundBuffer(v.data(), v.size() * sizeof(SpriteVertex), s.capacity);
  glUseProgram(spriteProg_);
  glUniformMatrix4fv(spriteMvp_, 1, GL_FALSE, glm::value_ptr(mvp));
  glUniform1i(spriteTex_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glBindVertexArray(s.vao);
  glDrawArrays(mode, 0, GLsizei(v.size()));
  ++stats_.drawCalls;
}

// Looks a picture up by name and, for fixture and flag names, paints it on first use. Returns null
// when there is none. Names that failed are remembered, so the search and the painting are not
// repeated in every frame.
const Atlas::Region* Renderer::sprite(const std::string& name) {
  if (const Atlas::Region* r = atlas_->find(name)) return r;
  if (missingSprites_.count(name)) return nullptr;
  // Flags of nations the game did not ship get a generated design on first use.
  std::string_view n = name;
  constexpr std::string_view kFixture = "ui/fixture/";
  if (n.substr(0, kFixture.size()) == kFixture) {
    std::string_view rest = n.substr(kFixture.size());
    // Splits the rest at its first two slashes: "X/Y/Z" has a = 1 and b = 3 and gives X, Y and Z.
    // Further slashes stay in the third part. Without a first slash b is npos as well, so one test
    // covers both.
    size_t a = rest.find('/'), b = a == std::string_view::npos ? a : rest.find('/', a + 1);
    if (b != std::string_view::npos &&
        atlas_->add(name, paintFixture(rest.substr(0, a), rest.substr(a + 1, b - a - 1), rest.substr(b + 1),
                                       atlas_->fontData())))
      return atlas_->find(name);
    missingSprites_.emplace(name, true);
    return nullptr;
  }
  // "flag.NATION": the flag named so that a drop-down filled from flag sprites reads the nation.
  for (std::string_view prefix : {"Textures/Nations/", "Textures/", "flag."})
    if (n.substr(0, prefix.size()) == prefix && n.size() > prefix.size()) {
      // The longest prefix is tried first; with "Textures/" ahead, a name under
      // "Textures/Nations/" would yield a nation beginning with "Nations/". If the atlas does not
      // take the flag, shorter prefixes are not tried.
      if (atlas_->add(name, paintFlag(n.substr(prefix.size())))) return atlas_->find(name);
      break;
    }
  missingSprites_.emplace(name, true);
  return nullptr;
}

void Renderer::syncAtlas() {
  int y0, y1;
  if (!atlas_->takeDirty(y0, y1)) return;
  glBindTexture(GL_TEXTURE_2D, texture_);
  // Full-width rows are sent, so the source needs no row stride: it starts y0 rows down at four
  // bytes per pixel. y1 itself is not included.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, Atlas::kSize, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE,
                  atlas_->pixels() + size_t(y0) * Atlas::kSize * 4);
}

void Renderer::clear(const core::Screen& screen) {
  glViewport(0, 0, screen.width, screen.height);
  glClearColor(0.1f, 0.12f, 0.16f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Fills boxes_ and spheres_ with an instance for each body part of every player, so the whole
// squad costs two draw calls.
void Renderer::buildPlayers() {
  if (view_.pitch)
    boxes_ = staticBoxes_;  // the goal frames
  else
    boxes_.clear();
  spheres_.clear();
  // An empty kit name falls back to a default texture name, so both sides always have colours.
  KitScheme home = kitForTexture(view_.localKit.empty() ? std::string_view("Textures/player_Red_texture")
                                                        : view_.localKit);
  KitScheme away = kitForTexture(view_.visitKit.empty() ? std::string_view("Textures/player_Vang_texture")
                                                        : view_.visitKit);
  KitScheme keeperHome = keeperKit(false), keeperAway = keeperKit(true);
  Mat4 parts[anim::kPartCount];
  for (const PlayerView& p : view_.players) {
    const KitScheme& kit = p.role == Role::Home         ? home
                           : p.role == Role::Away       ? away
                           : p.role == Role::HomeKeeper ? keeperHome
                                                        : keeperAway;
    anim::Pose pose{};
    // A player without an Animation keeps the zeroed pose and stands in the rest position.
    if (auto* a = p.object->getComponent<anim::Animation>()) pose = a->pose();
    // The rig is sized by the object's height scale alone and stays rigid: the match scales
    // only y (height / 85), and a sheared limb would stretch as it swings.
    const core::Transform& t = p.object->transform();
    // The lower bound keeps a player whose height scale is zero from collapsing to a point, and
    // fabs ignores mirroring.
    float k = std::max(0.05f, std::fabs(t.lossyScale().y));
    Mat4 root = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
    for (int i = 0; i < anim::kPartCount; ++i) {
      const Joint& j = kJoints[i];
      // The factor goes into the offsets and box sizes, never into the joint matrices, so it
      // cannot multiply down the chain. At k = 2 a lower arm hangs 0.28 below its parent. The pose
      // moves only the hips; other parts just turn.
      Vec3 off = (j.offset + (i == int(Part::Hips) ? pose.hipsOffset : Vec3(0))) * k;
      Mat4 local = glm::translate(Mat4(1), off) * rotationOf(pose.rotation[size_t(i)]);
      parts[i] = (j.parent < 0 ? root : parts[j.parent]) * local;
    }
    std::uint64_t id = p.object->id();
    // Looks follow from the id, so a player keeps them from frame to frame. Dividing by 4 first
    // makes hair vary independently of skin: id 6 gives skin 2 and hair 1.
    Vec3 skin = kSkins[id % 4], hair = kHair[(id / 4) % 4];
    Vec3 slots[] = {kit.shirt, kit.sleeves, kit.shorts, kit.socks, kit.shoes, skin, hair};
    for (const BoxPart& b : kBoxes)
      boxes_.push_back({parts[int(b.part)] * glm::scale(glm::translate(Mat4(1), b.centre * k), b.size * k),
                        Vec4(slots[b.slot], 1)});
    const Mat4& head = parts[int(Part::Head)];
    // The skull is a sphere just above the head joint. The hair after it is slightly wider but
    // flatter, higher and set back by 0.008, so it covers the crown and leaves the face showing.
    spheres_.push_back(
        {head * glm::scale(glm::translate(Mat4(1), Vec3(0, 0.07f, 0) * k), Vec3(0.066f) * k), Vec4(skin, 1)});
    spheres_.push_back({head * glm::scale(glm::translate(Mat4(1), Vec3(0, 0.1f, -0.008f) * k),
                                          Vec3(0.069f, 0.048f, 0.071f) * k),
                        Vec4(hair, 1)});
  }
}

void Renderer::buildDecals() {
  decals_.clear();
  auto quad = [&](Vec3 c, Vec3 fwd, float halfLen, float halfWid, const Atlas::Region& r, Vec4 color) {
    // For a forward of +z this gives +x. fwd must be level and of unit length, or the quad is
    // resized.
    Vec3 right(fwd.z, 0, -fwd.x);
    Vec3 f = fwd * halfLen, s = right * halfWid;
    std::uint32_t col = packColor(color);
    // Picture top (v0) lies forward, its left side to the left.
    SpriteVertex a{c + f - s, r.u0, r.v0, col}, b{c + f + s, r.u1, r.v0, col}, d{c - f + s, r.u1, r.v1, col},
        e{c - f - s, r.u0, r.v1, col};
    decals_.insert(decals_.end(), {a, b, d, a, d, e});
  };
  const Atlas::Region* blob = atlas_->find("render/blob");
  for (const PlayerView& p : view_.players) {
    Vec3 pos = p.object->transform().position();
    // The figure is 0.85 tall at scale 1, so shadow size and offset grow with the player.
    float h = 0.85f * p.object->transform().lossyScale().y;
    quad(Vec3(pos.x + 0.08f * h, 0.03f, pos.z + 0.05f * h), Vec3(0, 0, 1), 0.32f * h, 0.26f * h, *blob,
         Vec4(1, 1, 1, 0.55f));
  }
  if (view_.ball) {
    Vec3 bp = view_.ball->transform().position();
    // The shadow object supplies only the place on the ground; the height that shapes the shadow
    // is the ball's own.
    Vec3 sp = view_.ballShadow ? view_.ballShadow->transform().position() : bp;
    float height = std::max(0.0f, bp.y);
    // A higher ball has a wider and fainter shadow: at height 4, k is 0.5, which gives a half size
    // of 0.42 and an alpha of 0.3, against 0.28 and 0.6 on the ground.
    float k = 1.0f / (1.0f + height * 0.25f);
    quad(Vec3(sp.x, 0.035f, sp.z), Vec3(0, 0, 1), 0.28f * (2 - k), 0.28f * (2 - k), *blob,
         Vec4(1, 1, 1, 0.6f * k));
  }
  if (view_.selectedMarker) {
    const core::Transform& t = view_.selectedMarker->transform();
    Vec3 f = t.forward();
    f.y = 0;
    float len = glm::length(f);
    // A marker pointing almost straight up or down has no usable direction on the ground, so +z is
    // used instead of dividing by nearly zero.
    f = len > 1e-4f ? f / len : Vec3(0, 0, 1);
    Vec3 pos = t.position();
    quad(Vec3(pos.x, 0.04f, pos.z), f, 0.85f, 0.85f, *atlas_->find("render/marker"), Vec4(1, 1, 1, 0.95f));
  }
}

void Renderer::buildNets() {
  nets_.clear();
  if (!view_.pitch) return;
  const Atlas::Region& w = atlas_->white();
  std::uint32_t col = packColor(Vec4(0.95f, 0.95f, 0.95f, 0.6f));
  auto add = [&](Vec3 p) { nets_.push_back({p, w.u0, w.v0, col}); };
  if (view_.nets.empty()) {
    // The default net is in goal space with its depth towards +z; multiplying by s mirrors it for
    // the other goal, so a depth of 2 lands at z = 57 and -57.
    for (float s : {-1.0f, 1.0f})
      for (const Vec3& v : defaultNet_) add(Vec3(v.x, v.y, s * (kHalfLength + v.z)));
    return;
  }
  for (const NetView& n : view_.nets) {
    Mat4 m = n.object->transform().localToWorldMatrix();
    const std::vector<Vec3>& v = *n.vertices;
    if (n.indices && !n.indices->empty()) {
      // Two edges per triangle: a grid of quads split in two shows as its squares and one
      // diagonal, which reads as mesh from match distance.
      const std::vector<std::uint32_t>& ix = *n.indices;
      for (size_t i = 0; i + 2 < ix.size(); i += 3) {
        // A triangle with an index beyond the vertices is skipped, as reading it would run off the
        // end of the array.
        if (ix[i] >= v.size() || ix[i + 1] >= v.size() || ix[i + 2] >= v.size()) continue;
        Vec3 a = Vec3(m * Vec4(v[ix[i]], 1)), b = Vec3(m * Vec4(v[ix[i + 1]], 1)),
             c = Vec3(m * Vec4(v[ix[i + 2]], 1));
        add(a), add(b), add(b), add(c);
      }
    } else {
      // Without indices the vertices are taken as ready-made line pairs.
      for (const Vec3& p : v) add(Vec3(m * Vec4(p, 1)));
    }
  }
}

// Appends a quad for each visible particle, spanned by the given right and up vectors. The world
// pass hands in the camera's axes so that the quads face it, and the interface passes plain x and
// y.
void Renderer::particleQuads(std::vector<SpriteVertex>& out, const particles::ParticleSystem& ps, Vec3 origin,
                             Vec3 right, Vec3 up) {
  // An emitter that names a kit material shows that side's colours: its palette slots pick
  // the shirt, shorts, socks and sleeves in turn, each times the slot's own colour.
  bool kit = false;
  KitScheme scheme{};
  // scene_ is set only while draw runs with a scene. If no material has the name, the particles
  // keep their own colours.
  if (!ps.paletteMaterial.empty() && scene_)
    for (const auto& m : scene_->materials())
      if (m->name == ps.paletteMaterial) {
        scheme = kitForTexture(m->texture);
        kit = true;
        break;
      }
  const Vec3 kitColours[4] = {scheme.shirt, scheme.shorts, scheme.socks, scheme.sleeves};
  const Atlas::Region& w = atlas_->white();
  for (const particles::Particle& p : ps.particles()) {
    Vec4 c = ps.colorOf(p);
    if (kit) c = Vec4(Vec3(c) * kitColours[p.paletteSlot % 4], c.a);
    // Skips particles too faint to show, about one step of an 8-bit alpha. Written as a negation,
    // the test also drops NaN.
    if (!(c.a > 0.004f)) continue;
    float half = 0.5f * ps.sizeOf(p);
    // Half the size is multiplied into sine and cosine here, so r and u below reach from the
    // centre to the edges.
    float a = glm::radians(p.angle), ca = std::cos(a) * half, sa = std::sin(a) * half;
    // Confetti flutters: the quad's width follows the spin, as a turning paper strip does.
    float flutter = 0.35f + 0.65f * std::fabs(std::cos(a * 1.7f));
    Vec3 r = (right * ca + up * sa) * flutter, u = up * ca - right * sa;
    Vec3 centre = origin + p.position;
    std::uint32_t col = packColor(c);
    SpriteVertex v0{centre - r - u, w.u0, w.v1, col}, v1{centre + r - u, w.u1, w.v1, col},
        v2{centre + r + u, w.u1, w.v0, col}, v3{centre - r + u, w.u0, w.v0, col};
    out.insert(out.end(), {v0, v1, v2, v0, v2, v3});
  }
}

void Renderer::buildParticles(const Mat4& view) {
  particles_.clear();
  // The camera's right and up in the world: the rows of the view rotation.
  Vec3 right(view[0][0], view[1][0], view[2][0]), up(view[0][1], view[1][1], view[2][1]);
  for (const particles::ParticleSystem* ps : view_.particles)
    particleQuads(particles_, *ps, Vec3(0), right, up);
}

// Appends a rectangle in pixels with y upwards, so the picture's lower edge v1 goes to y. A fill
// below 1 shortens the width and the picture together: 0.5 of a 200 pixel bar shows the left 100
// pixels of the image without squeezing it.
void Renderer::sprite(std::vector<SpriteVertex>& out, float x, float y, float w, float h,
                      const Atlas::Region& r, std::uint32_t color, float fill) {
  if (!(fill > 0) || !(w > 0) || !(h > 0)) return;  // also refuses NaN from a careless caller
  fill = std::min(fill, 1.0f);
  float x1 = x + w * fill, u1 = r.u0 + (r.u1 - r.u0) * fill;
  SpriteVertex a{{x, y, 0}, r.u0, r.v1, color}, b{{x1, y, 0}, u1, r.v1, color},
      c{{x1, y + h, 0}, u1, r.v0, color}, d{{x, y + h, 0}, r.u0, r.v0, color};
  out.insert(out.end(), {a, b, c, a, c, d});
  ++stats_.uiQuads;
}

// Draws lines of UTF-8 text centred vertically in the rectangle. align is 0 for left, 2 for right
// and otherwise centred. Sizes below 1 or NaN draw nothing, and sizes above 400 are drawn at 400.
void Renderer::text(std::vector<SpriteVertex>& out, const std::string& s, float x, float y, float w, float h,
                    float px, int align, std::uint32_t color) {
  if (!(px >= 1.0f)) return;
  px = std::min(px, 400.0f);
  int lines = 1 + int(std::count(s.begin(), s.end(), '\n'));
  float lineH = atlas_->lineHeight(px);
  // Baseline of the first line: half the extra lines lie above the centre, and 0.36 of the size
  // lowers it so the letters straddle the middle. With y = 100, h = 40, px = 20 and one line it is
  // 112.8, rounded to 113 below.
  float baseline = y + h * 0.5f + float(lines - 1) * lineH * 0.5f - 0.36f * px;
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find('\n', start);
    if (end == std::string::npos) end = s.size();
    std::string_view line(s.data() + start, end - start);
    float lw = atlas_->measure(line, px);
    float pen = align == 0 ? x : align == 2 ? x + w - lw : x + (w - lw) * 0.5f;
    // Lines start on whole pixels to keep the glyphs sharp; the advances after that stay
    // fractional, so the spacing does not drift from the measured width.
    pen = std::round(pen);
    float base = std::round(baseline);
    for (size_t i = 0; i < line.size();) {
      float scale;
      const Atlas::Glyph* g = atlas_->glyph(nextCodepoint(line, i), px, scale);
      if (!g) continue;
      // A glyph with an empty box, such as a space, adds no quad but still moves the pen.
      if (g->x1 > g->x0) {
        float gx0 = pen + g->x0 * scale, gx1 = pen + g->x1 * scale;
        float gy0 = base - g->y1 * scale, gy1 = base - g->y0 * scale;  // bottom, top
        SpriteVertex a{{gx0, gy0, 0}, g->u0, g->v1, color}, b{{gx1, gy0, 0}, g->u1, g->v1, color},
            c{{gx1, gy1, 0}, g->u1, g->v0, color}, d{{gx0, gy1, 0}, g->u0, g->v0, color};
        out.insert(out.end(), {a, b, c, a, c, d});
        ++stats_.uiQuads;
      }
      pen += g->advance * scale;
    }
    baseline -= lineH;
    // Steps over the line break. On the last line this passes s.size(), which ends the loop; a
    // trailing break still gets its own empty line.
    start = end + 1;
  }
}

// Puts the whole interface into one batch. Depth testing is off when it is drawn, so the order of
// view_.ui decides what covers what.
void Renderer::buildUi(const core::Screen& screen) {
  ui_.clear();
  // Screen tints come first in the batch: over the world, under the interface.
  for (const Vec4& t : view_.tints)
    sprite(ui_, 0, 0, float(screen.width), float(screen.height), atlas_->white(), packColor(t));
  for (const UiItem& it : view_.ui) {
    ui::RectPlacement::Rect r = it.rect->screenRect(screen);
    if (it.particles) {
      size_t before = ui_.size();
      particleQuads(ui_, *it.particles, Vec3(r.x + r.w * 0.5f, r.y + r.h * 0.5f, 0), Vec3(1, 0, 0),
                    Vec3(0, 1, 0));
      // particleQuads does not count for itself, so its quads are worked out here from six
      // vertices each.
      stats_.uiQuads += int((ui_.size() - before) / 6);
      continue;
    }
    if (it.image) {
      const ui::Image& img = *it.image;
      const Atlas::Region* reg = nullptr;
      if (!img.sprite.empty()) reg = sprite(img.sprite);
      // A missing or unnamed sprite still shows as a plain disc or rectangle in the image's
      // colour.
      if (!reg) reg = img.circle ? atlas_->find("render/disc") : &atlas_->white();
      sprite(ui_, r.x, r.y, r.w, r.h, *reg, packColor(img.color), img.fillAmount);
    }
    if (it.text) {
      const ui::Text& t = *it.text;
      int align = t.align == ui::TextAlign::Left ? 0 : t.align == ui::TextAlign::Right ? 2 : 1;
      // A soft dark outline keeps light text readable over bright grass.
      float off = std::max(1.0f, t.fontSize / 20.0f);
      // The outline's alpha follows the text's, so both fade together.
      std::uint32_t shade = packColor(Vec4(0, 0, 0, 0.45f * t.color.a));
      // Four diagonal copies go in before the text itself, which must end up on top. The offset
      // grows with the font: size 40 gives 2 pixels.
      for (Vec2 d : {Vec2(off, -off), Vec2(-off, -off), Vec2(off, off), Vec2(-off, off)})
        text(ui_, t.text, r.x + d.x, r.y + d.y, r.w, r.h, t.fontSize, align, shade);
      text(ui_, t.text, r.x, r.y, r.w, r.h, t.fontSize, align, packColor(t.color));
    }
  }
}

// Without a scene the screen is just cleared. With a scene but no camera, the world is skipped and
// the interface is still drawn.
void Renderer::draw(const core::Scene* scene, const core::Screen& screen) {
  stats_ = {};
  if (!scene) {
    clear(screen);
    return;
  }
  // Must come first, as everything below reads view_.
  dress(*scene, rules_, view_);
  scene_ = scene;
  // The pitch mesh is large and depends only on the grass, so it is rebuilt just when that name
  // changes.
  if (view_.grass != pitchGrass_) {
    pitchGrass_ = view_.grass;
    upload(pitch_, pitchMesh(grassForTexture(
                       pitchGrass_.empty() ? std::string("Textures/Grass_GrassInside_01") : pitchGrass_)));
  }
  glViewport(0, 0, screen.width, screen.height);
  Vec4 sky = view_.camera ? view_.camera->clearColor : Vec4(0.1f, 0.12f, 0.16f, 1);
  glClearColor(sky.r, sky.g, sky.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  if (view_.camera) {
    float aspect = screen.height > 0 ? float(screen.width) / float(screen.height) : 1.0f;
    Mat4 view = view_.camera->viewMatrix();
    Mat4 viewProj = view_.camera->projectionMatrix(aspect) * view;
    // The depth and blend state is set again in every frame, because the interface pass leaves it
    // the other way round.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The world is left-handed; the camera's z flip mirrors it, which turns the winding.
    glFrontFace(glm::determinant(Mat4(view)) < 0 ? GL_CW : GL_CCW);
    glUseProgram(lit_);
    glUniformMatrix4fv(litViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
    // Points the way the light travels, down onto the pitch; the shader negates it to get the
    // direction towards the sun.
    Vec3 light = glm::normalize(Vec3(-0.35f, -1.0f, 0.25f));
    glUniform3fv(litLight_, 1, glm::value_ptr(light));
    if (view_.pitch) drawInstanced(pitch_, one_);
    buildPlayers();
    drawInstanced(cube_, boxes_);
    drawInstanced(sphere_, spheres_);
    if (view_.ball) {
      const core::Transform& t = view_.ball->transform();
      Vec3 s = t.lossyScale();
      // A unit-sized ball object is drawn a little over football size (0.11), so it reads at
      // match-camera distance on a phone; a scaled one keeps its scale.
      float radius = std::fabs(s.x - 1.0f) < 1e-3f ? 0.14f : 0.5f * s.x;
      one_[0].model = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation()) *
                      glm::scale(Mat4(1), Vec3(radius));
      drawInstanced(ball_, one_);
      // The pitch is drawn with this same instance in the next frame, so it must be the identity
      // again.
      one_[0].model = Mat4(1);
    }
    // Decals, nets and particles may be seen from either side, so nothing is culled from here on.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha is blended with its own factors so that an opaque background stays opaque: 0.5 over 1
    // gives 0.5 + 0.5 = 1, where the colour factors would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended quads are still hidden by solid objects, but write no depth and so do not cut holes
    // into each other.
    glDepthMask(GL_FALSE);
    buildDecals();
    drawStream(decalStream_, decals_, GL_TRIANGLES, viewProj);
    buildNets();
    drawStream(netStream_, nets_, GL_LINES, viewProj);
    buildParticles(view);
    drawStream(particleStream_, particles_, GL_TRIANGLES, viewProj);
    // Depth writes must be on again before the next frame, because glClear obeys this mask and
    // would leave the old depth in place.
    glDepthMask(GL_TRUE);
  }

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  buildUi(screen);
  // Pictures added while the interface was being built have to reach the texture before the batch
  // that uses them is drawn.
  syncAtlas();
  // One unit is one pixel with the origin at the bottom left, matching the y-up rectangles in the
  // batch.
  Mat4 ortho = glm::ortho(0.0f, float(screen.width), 0.0f, float(screen.height), -1.0f, 1.0f);
  drawStream(uiStream_, ui_, GL_TRIANGLES, ortho);
  glBindVertexArray(0);
  // The scene is borrowed for this call only, so no pointer to it is kept that could outlive it.
  scene_ = nullptr;
}

}  // namespace platform::render
