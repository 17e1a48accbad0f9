#pragma once
// The match controller object's remote calls: match state, clock, score, taker, and the
// ball's owner, position, velocity, launches and body flags.
#include "game/online/NetLink.h"
#include "platform/core/Component.h"

namespace online {

class IngameNetwork : public platform::core::Behaviour, public NetObserved {
 public:
  bool onRpc(std::string_view name, const Args& args) override;
};

}  // namespace online
