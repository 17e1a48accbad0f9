#pragma once
// On each networked field player: the player's state in the stream, and the remote calls for
// its clips and body.
#include "game/online/NetLink.h"
#include "platform/core/Component.h"

namespace players {
class Player_Script;
}

namespace online {

class PersonNetwork : public platform::core::Behaviour, public NetObserved {
 public:
  bool onRpc(std::string_view name, const Args& args) override;
  void writeRecord(Args& out) override;
  void readRecord(const Args& in, std::size_t& at, double timestamp) override;

 private:
  players::Player_Script* player();
  players::Player_Script* player_ = nullptr;
};

// transAnimationWithSpeed: play the clip; a speed other than exactly 1 becomes its speed.
void playClipWithSpeed(platform::core::GameObject& o, const std::string& clip, float speed);
// transAnimationSpeed: 4 is the normal run, anything else the sprint.
void applyRunSpeed(platform::core::GameObject& o, std::int32_t speed);

}  // namespace online
