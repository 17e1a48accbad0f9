#pragma once
#include <string>
#include <vector>

#include "platform/core/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace match {
class Sphere;
class InGameState_Script;
class NetMesh;
}  // namespace match

namespace players {

class GoalKeeper_Script;

// The volume inside a goal: counts a goal once per kick-off cycle, starts the celebration
// and bulges the net around the ball.
class Goal_Script : public platform::core::Behaviour {
 public:
  match::Sphere* sphere = nullptr;
  GoalKeeper_Script* goalKeeper = nullptr;
  match::InGameState_Script* ingame = nullptr;
  match::NetMesh* red = nullptr;
  std::vector<platform::core::Vec3> arrayOriginalVertices;
  std::string soundGoal = "goal";
  std::vector<platform::core::AudioSource*> source;
  bool scored = false;
  std::string markScored = "ui/mark_scored";
  platform::core::Ref<platform::core::GameObject> UIMsg;

  void start() override;
  void fixedUpdate() override;
  void onTriggerEnter(platform::physics::Collider& other) override;
  void onTriggerStay(platform::physics::Collider& other) override;

  // Pulls the net vertices near the ball towards it; the others go back to rest.
  void deformNet(const platform::core::Vec3& ballWorld);

 private:
  // Follows the ball across the goal line: only a ball that crossed it between the posts
  // and under the bar scores.
  void trackBall();
  bool tracked_ = false;
  bool crossedInMouth_ = false;
  platform::core::Vec3 prevBall_{0.0f};     // in the goal's frame
  platform::core::Vec3 prevOutside_{0.0f};  // the last place outside the goal, goal's frame
  platform::core::Vec3 crossing_{0.0f};     // where it last crossed the line, world
};

}  // namespace players
