#pragma once
// The keeper's pose stream (as the field player's, the state taken from the keeper) and its
// remote calls for the body and the capsule's axis.
#include "game/online/NetworkCharacterSoccer.h"

namespace online {

class GoalkeeperNetwork : public NetworkCharacterSoccer {
 public:
  bool onRpc(std::string_view name, const Args& args) override;

 protected:
  Player_State simulatedState() const override;
};

}  // namespace online
