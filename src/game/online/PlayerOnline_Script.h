#pragma once
// On the copy of the other phone's player or keeper: the replicated state and position, and
// the clip that state shows.
#include "game/online/Vocabulary.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform::anim {
class Animation;
}

namespace online {

class PlayerOnline_Script : public platform::core::Behaviour {
 public:
  Player_State _state = Player_State::PREPARE_TO_KICK_OFF;
  platform::core::Vec3 oldPos{0.0f};
  platform::core::Vec3 serializedPos{0.0f};

  Player_State GetState() const { return _state; }
  void SetState(Player_State s) { _state = s; }
  void SetPosSerialized(const platform::core::Vec3& p) { serializedPos = p; }

  void update() override;
  void lateUpdate() override;

  // The clip a state shows on a copy, or null for none.
  static const char* clipFor(Player_State s);

 private:
  platform::anim::Animation* animation_ = nullptr;
};

}  // namespace online
