#pragma once
// The online goalkeeper: the offline keeper on the phone that owns it; on the other phone the
// object is a copy that the stream moves and PlayerOnline_Script animates.
#include "game/players/GoalKeeper_Script.h"

namespace online {

class GoalKeeper_Net : public players::GoalKeeper_Script {
 public:
  void start() override;
  void update() override;
  void onCollisionStay(const platform::physics::Collision& c) override;
  void onCollisionExit(const platform::physics::Collision& c) override;
  bool owned() const { return owned_; }

 private:
  bool owned_ = true;
};

}  // namespace online
