#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace players {

class GoalKeeper_Script;

// A dive volume near a goal ("GoalKeeper_Jump_Left" / "GoalKeeper_Jump_Right"): a fast ball
// entering it towards the goal makes the keeper dive high to that side.
class GoalKeeperJump : public platform::core::Behaviour {
 public:
  GoalKeeper_Script* goalKeeper = nullptr;
  void onTriggerEnter(platform::physics::Collider& other) override;
};

// True when a ball moving with velocity v should make a keeper facing f dive; writes the
// angle (degrees, arccos of the cosine times 57) to angleOut.
bool shouldDive(const platform::core::Vec3& keeperForward, const platform::core::Vec3& v, bool ballKinematic,
                float* angleOut = nullptr);

}  // namespace players
