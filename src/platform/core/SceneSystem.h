#pragma once

namespace platform::core {

class Component;
class GameObject;

// An engine part that runs for a whole scene: physics, animation playback, and the like.
// The scene calls these hooks at fixed points of its frame.
class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  // One physics step, after every behaviour's fixedUpdate.
  virtual void fixedStep(float /*dt*/) {}
  // After every behaviour's update and the deferred tasks, before lateUpdate.
  virtual void frameStep(float /*dt*/) {}
  // A component is about to be destroyed (its object may live on).
  virtual void componentDestroyed(Component& /*c*/) {}
};

}  // namespace platform::core
