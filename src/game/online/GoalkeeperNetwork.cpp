/*
 * Supplies the keeper's state for the pose stream, with the catch clip as an extra input, and
 * applies the remote calls that change its body or capsule.
 */
#include "game/online/GoalkeeperNetwork.h"

#include "game/online/StateMapping.h"
#include "game/players/GoalKeeper_Script.h"
#include "platform/anim/Animation.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace online {

Player_State GoalkeeperNetwork::simulatedState() const {
  auto* k = getComponent<players::GoalKeeper_Script>();
  if (!k) return Player_State::RESTING;
  auto* a = getComponent<platform::anim::Animation>();
  return toOnline(k->state, a && a->isPlaying("goalkeeper_catch_ball"));
}

// A known name returns true even when the component is missing; false is kept for names not
// handled here.
bool GoalkeeperNetwork::onRpc(std::string_view name, const Args& args) {
  if (name == "transKinematic") {
    if (auto* b = getComponent<platform::physics::Rigidbody>()) b->setKinematic(argBool(args, 0));
  } else if (name == "transCapsuleCollider") {
    if (auto* c = getComponent<platform::physics::CapsuleCollider>()) c->setDirection(argInt(args, 0));
  } else {
    return false;
  }
  return true;
}

}  // namespace online
