/*
 * Mirrors a field player's state, clips and body between the phones. The state travels in the
 * regular record through writeRecord() and readRecord(), while clip, run speed and kinematic
 * changes arrive as named calls in onRpc().
 */
#include "game/online/PersonNetwork.h"

#include "game/online/StateMapping.h"
#include "game/players/Player_Script.h"
#include "platform/anim/Animation.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"

namespace online {

players::Player_Script* PersonNetwork::player() {
  // A null result is not kept as final: the search is repeated on the next call until the
  // component exists.
  if (!player_) player_ = getComponent<players::Player_Script>();
  return player_;
}

void playClipWithSpeed(platform::core::GameObject& o, const std::string& clip, float speed) {
  auto* a = o.getComponent<platform::anim::Animation>();
  if (!a) return;
  a->play(clip);
  // At exactly 1 the clip state's speed is left as it is, not set back to 1.
  if (speed != 1.0f)
    if (auto* st = a->state(clip)) st->speed = speed;
}

void applyRunSpeed(platform::core::GameObject& o, std::int32_t speed) {
  // Player_Net sends 4 for the normal run and its sprint speed cut to a whole number, 5.0 to 5,
  // for the sprint. So 4 gives clip speed 1.2 and 4.4, and 5 gives 1.45 and 5.4.
  const bool normal = speed == 4;
  if (auto* a = o.getComponent<platform::anim::Animation>())
    if (auto* st = a->state("running")) st->speed = normal ? 1.2f : 1.45f;
  if (auto* p = o.getComponent<players::Player_Script>()) p->speedForAnimation = normal ? 4.4f : 5.4f;
}

bool PersonNetwork::onRpc(std::string_view name, const Args& args) {
  if (name == "transAnimationWithSpeed") {
    playClipWithSpeed(gameObject(), argText(args, 0), argFloat(args, 1, 1.0f));
  } else if (name == "transAnimationSpeed") {
    applyRunSpeed(gameObject(), argInt(args, 0));
  } else if (name == "transKinematic") {
    if (auto* b = getComponent<platform::physics::Rigidbody>()) b->setKinematic(argBool(args, 0));
  } else {
    // False means the name is not one of ours. A known name returns true even when the component
    // it needs is absent.
    return false;
  }
  return true;
}

void PersonNetwork::writeRecord(Args& out) {
  // One value is written even without a player, because readRecord() steps over exactly one.
  out.push_back(static_cast<std::int32_t>(player() ? toOnline(player()->state) : Player_State::RESTING));
}

void PersonNetwork::readRecord(const Args& in, std::size_t& at, double /*timestamp*/) {
  const auto s = static_cast<Player_State>(argInt(in, at, 0));
  // Advanced whether or not a player exists, so that whoever reads next from the same record
  // starts at its own value.
  ++at;
  if (player()) player()->state = toOffline(s);
}

}  // namespace online
