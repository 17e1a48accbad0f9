#pragma once
// The ball's pose stream: the phone that owns the ball writes its world pose and velocity;
// the other phone eases its ball towards where that record says the ball is now.
#include "game/online/NetLink.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace online {

class NetworkPhysic : public platform::core::Behaviour, public NetObserved {
 public:
  platform::core::Vec3 correctPlayerPos{0.0f};
  platform::core::Quat correctPlayerRot{0.0f, 0.0f, 0.0f, 0.0f};
  platform::core::Vec3 correctVelocity{0.0f};
  double recordTime = 0.0;
  bool received = false;

  void update() override;
  void writeRecord(Args& out) override;
  void readRecord(const Args& in, std::size_t& at, double timestamp) override;

 private:
  bool freshVelocity_ = false;
};

}  // namespace online
