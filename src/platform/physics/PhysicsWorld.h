#pragma once
#include <memory>
#include <optional>

#include "platform/core/Math.h"
#include "platform/core/SceneSystem.h"

namespace platform::core {
class Engine;
class Scene;
class GameObject;
}  // namespace platform::core

namespace platform::physics {

using core::Vec3;
class Collider;
struct WorldImpl;

struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0.0f;
};

// The scene's physics world (Bullet). One per scene, created by the engine's system factory.
// Each fixed step it syncs kinematic bodies and changed colliders from their objects, steps the
// simulation by exactly one fixed step, writes dynamic bodies back to their objects, then
// reports trigger enter/stay/exit and contact enter/stay/exit to both objects' behaviours.
class PhysicsWorld : public core::SceneSystem {
 public:
  explicit PhysicsWorld(core::Scene& scene);
  ~PhysicsWorld() override;

  // Registers the world with an engine so every scene gets one.
  static void install(core::Engine& engine);

  Vec3 gravity() const;
  void setGravity(const Vec3& g);

  // Closest hit along the ray within maxDistance, against the world as of the last physics
  // step (objects moved since then are found where they were).
  std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                    bool hitTriggers = false) const;

  void fixedStep(float dt) override;
  // Partners of objects destroyed during the frame get their exit before the frame ends.
  void frameStep(float dt) override;
  void componentDestroyed(core::Component& c) override;

  core::Scene& scene() const { return scene_; }
  WorldImpl& impl() const { return *impl_; }

 private:
  core::Scene& scene_;
  std::unique_ptr<WorldImpl> impl_;
};

}  // namespace platform::physics
