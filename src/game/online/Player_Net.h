#pragma once
// The online field player: the offline field player for this phone's own side, without the
// CPU. It runs only on the owning phone; on the other phone the object is a copy that the
// stream moves and animates. Possession, kicks and launches go through the online ball,
// which tells the other phone.
#include <string>

#include "game/players/Player_Script.h"

namespace online {

class Sphere_Net;
class InGameState_Net;

class Player_Net : public players::Player_Script {
 public:
  static constexpr float SPEED_NORMAL = 4.4f;
  std::string Player_tag_name = "PlayerTeam1";
  std::string Oponent_tag_name = "OponentTeam";

  Player_Net();
  void awake() override;
  void start() override;
  void update() override;
  void onCollisionStay(const platform::physics::Collision& c) override;

  bool owned() const { return owned_; }

 private:
  Sphere_Net* ball();
  InGameState_Net* game();
  Sphere_Net* ball_ = nullptr;
  InGameState_Net* game_ = nullptr;
  bool owned_ = true;
  bool sprinting_ = false;
};

}  // namespace online
