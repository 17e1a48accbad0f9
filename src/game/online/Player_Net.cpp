#include "game/online/Player_Net.h"

#include "game/online/InGameState_Net.h"
#include "game/online/NetLink.h"
#include "game/online/PlayerOnline_Script.h"
#include "game/online/Sphere_Net.h"
#include "platform/core/Scene.h"

namespace online {

Player_Net::Player_Net() {
  speedForAnimation = 4.4f;
  speedForSprint = 5.0f;
}

Sphere_Net* Player_Net::ball() {
  if (!ball_) ball_ = scene().findObjectOfType<Sphere_Net>();
  return ball_;
}
InGameState_Net* Player_Net::game() {
  if (!game_) game_ = InGameState_Net::Instance(scene());
  return game_;
}

void Player_Net::awake() { Player_Script::awake(); }

void Player_Net::start() {
  auto* id = getComponent<NetIdentity>();
  owned_ = !id || id->isMine();
  if (!owned_) {
    // The copy is moved and animated by the stream alone.
    if (!getComponent<PlayerOnline_Script>()) gameObject().addComponent<PlayerOnline_Script>();
    enabled = false;
  }
  auto* link = NetLink::of(scene());
  const bool master = link ? link->isMaster() : true;
  Player_tag_name = master ? "PlayerTeam1" : "OponentTeam";
  Oponent_tag_name = master ? "OponentTeam" : "PlayerTeam1";
  sphere = ball();
  Player_Script::start();
  // Every own player is the user's side; there is no CPU online.
  isPlayerTeam_ = gameObject().compareTag(Player_tag_name);
  isOponentTeam_ = false;
  goalPosition = nullptr;
  if (auto* g = scene().find(gameObject().compareTag("PlayerTeam1") ? "Positions/11meter_opponentSide"
                                                                    : "Positions/11meter_playerSide"))
    goalPosition = &g->transform();
  if (auto* g = scene().find(master ? "Positions/goalPositionOpp" : "Positions/goalPosition"))
    goalAtt = &g->transform();
}

void Player_Net::update() {
  if (!owned_) return;
  if (!sphere) {
    // Nothing until the online ball exists; then the offline set-up binds to it.
    if (!ball()) return;
    sphere = ball_;
    const auto keepState = state;
    Player_Script::start();
    isPlayerTeam_ = gameObject().compareTag(Player_tag_name);
    isOponentTeam_ = false;
    state = keepState;
  }
  InGameState_Net* g = game();
  if (!g || !g->setUpDone()) return;
  // The kick-off taker's pass starts play; the controller tells the other phone.
  Player_Script::update();
  // The run's clip speed follows to the copy.
  const bool sprint = speedForAnimation > 5.0f;
  if (sprint != sprinting_) {
    sprinting_ = sprint;
    if (auto* id = getComponent<NetIdentity>(); id && NetLink::of(scene()))
      NetLink::of(scene())->rpc(*id, Target::Others, "transAnimationSpeed",
                                {sprint ? static_cast<std::int32_t>(speedForSprint) : std::int32_t{4}});
  }
}

void Player_Net::onCollisionStay(const platform::physics::Collision& c) {
  if (!owned_ || !sphere) return;
  Player_Script::onCollisionStay(c);
}

}  // namespace online
