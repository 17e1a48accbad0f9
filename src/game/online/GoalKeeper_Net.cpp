/*
 * Runs the offline keeper logic only on the phone that owns the keeper, and only once the match
 * set-up is done; start() settles ownership, and the other overrides check it before calling the
 * base class.
 */
#include "game/online/GoalKeeper_Net.h"

#include "game/online/InGameState_Net.h"
#include "game/online/NetLink.h"
#include "game/online/PlayerOnline_Script.h"
#include "game/online/Sphere_Net.h"
#include "platform/core/Scene.h"

namespace online {

void GoalKeeper_Net::start() {
  auto* id = getComponent<NetIdentity>();
  auto* link = NetLink::of(scene());
  // With no identity or no link the keeper counts as owned, so it also plays without a network.
  owned_ = !id || !link || link->isMine(*id);
  if (!owned_) {
    if (!getComponent<PlayerOnline_Script>()) gameObject().addComponent<PlayerOnline_Script>();
    enabled = false;
    return;
  }
  if (!sphere) sphere = scene().findObjectOfType<Sphere_Net>();
  GoalKeeper_Script::start();
}

void GoalKeeper_Net::update() {
  if (!owned_) return;
  auto* g = InGameState_Net::Instance(scene());
  if (!g || !g->setUpDone()) return;
  GoalKeeper_Script::update();
}

void GoalKeeper_Net::onCollisionStay(const platform::physics::Collision& c) {
  if (owned_) GoalKeeper_Script::onCollisionStay(c);
}
void GoalKeeper_Net::onCollisionExit(const platform::physics::Collision& c) {
  if (owned_) GoalKeeper_Script::onCollisionExit(c);
}

}  // namespace online
