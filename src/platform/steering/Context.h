#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/steering/ContextMap.h"

namespace platform::steering {

// The steering context of one steered object (its "self"): every frame it seeks the
// target, weighs the obstacles around self, and offers a decided direction with a strength.
//
//   decidedValues()[0]  strength of the decision, 0..1: 1 is a free run straight at the
//                       target, lower values mean the way to it is blocked and the
//                       decision bends around the danger, 0 means nothing is open.
//   decidedValues()[1]  danger left at the decided direction, 0..1.
//   decidedDirection()  unit direction in the x-z plane (zero while strength is 0).
//
// The per-slot maps (interest, danger, decided after masking) are in map().
class Context : public core::Behaviour {
 public:
  struct Settings {
    int resolution = 16;            // directions around self
    float interestExponent = 2.0f;  // higher: interest falls off faster away from the target
    float dangerRange = 8.0f;       // metres; obstacles farther away are ignored
    float dangerSpread = 60.0f;     // degrees beyond an obstacle's body its danger fades over
    float obstacleRadius = 0.6f;    // metres; the body each obstacle covers
    float dangerThreshold = 0.4f;   // slots whose danger reaches this are masked
  };

  Context();

  Settings settings;
  // Seek objective: the target object, else targetPoint when useTargetPoint is set.
  core::Ref<core::GameObject> target;
  Vec3 targetPoint{0.0f};
  bool useTargetPoint = false;
  // Obstacles: the listed objects plus every active object tagged obstacleTag (gathered
  // when the scene starts and on refreshObstacles). Self is never its own obstacle.
  std::vector<core::Ref<core::GameObject>> obstacles;
  std::string obstacleTag;

  void setSelf(core::GameObject* object);
  core::GameObject* self() const { return self_.get(); }

  const std::vector<float>& decidedValues() const { return values_; }
  Vec3 decidedDirection() const { return decision_.direction; }
  const ContextMap::Decision& decision() const { return decision_; }
  const ContextMap& map() const { return map_; }

  // Decides now from the current positions (also run every frame by update).
  void evaluate();
  void refreshObstacles();

  void start() override { refreshObstacles(); }
  void update() override { evaluate(); }

 private:
  core::Ref<core::GameObject> self_;
  std::vector<core::Ref<core::GameObject>> tagged_;
  ContextMap map_;
  ContextMap::Decision decision_;
  std::vector<float> values_;
};

}  // namespace platform::steering
