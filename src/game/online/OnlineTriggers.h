#pragma once
// The pitch volumes online: the offline rules, run on the phone whose ball it is (the ball's
// networked owner). That phone's controller tells the other what the volume decided, so a
// ball seen a little differently on the two phones is judged once.
#include "game/match/Sphere.h"
#include "game/players/Banda_Script.h"
#include "game/players/Corner_Script.h"
#include "game/players/Goal_Script.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace online {

// True when this phone judges the ball (its networked owner, or no network at all).
bool judgesBall(platform::core::Scene& scene);

template <class Volume>
class OnBallOwner : public Volume {
 public:
  void update() override {
    if (judgesBall(this->scene())) Volume::update();
  }
  void onTriggerEnter(platform::physics::Collider& other) override {
    if (judges(other)) Volume::onTriggerEnter(other);
  }
  void onTriggerStay(platform::physics::Collider& other) override {
    if (judges(other)) Volume::onTriggerStay(other);
  }

 private:
  bool judges(platform::physics::Collider& other) {
    return !other.gameObject().compareTag("Ball") || judgesBall(this->scene());
  }
};

using Banda_Net = OnBallOwner<players::Banda_Script>;
using Corner_Net = OnBallOwner<players::Corner_Script>;
using Goal_Net = OnBallOwner<players::Goal_Script>;

}  // namespace online
