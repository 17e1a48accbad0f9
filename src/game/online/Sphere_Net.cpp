#include "game/online/Sphere_Net.h"

#include "game/online/InGameState_Net.h"
#include "game/online/OnlineTriggers.h"
#include "game/players/Player_Script.h"
#include "platform/anim/Animation.h"
#include "platform/core/Scene.h"
#include "platform/os/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace online {

namespace core = platform::core;

InGameState_Net* Sphere_Net::game() {
  if (!game_) game_ = InGameState_Net::Instance(scene());
  return game_;
}
NetLink* Sphere_Net::link() {
  if (!link_) link_ = NetLink::of(scene());
  return link_;
}

bool judgesBall(core::Scene& scene) {
  auto* ball = scene.findObjectOfType<Sphere_Net>();
  return !ball || ball->ballIsMine();
}

bool Sphere_Net::ballIsMine() const {
  auto* id = getComponent<NetIdentity>();
  return !id || id->isMine();
}

void Sphere_Net::start() {
  match::Sphere::start();
  players.clear();
  oponents.clear();
  const bool master = link() ? link()->isMaster() : true;
  if (link() && link()->connected()) {
    // An id of this phone's own range: the ball is handed over by moving it to that id.
    clientID = link()->allocateId();
  }
  Player_tag_name = master ? "PlayerTeam1" : "OponentTeam";
  Oponent_tag_name = master ? "OponentTeam" : "PlayerTeam1";
  userTag_ = Player_tag_name;
  inGame = game();
  if (game() && game()->center) transform().setPosition(game()->center->position());
}

void Sphere_Net::bindSides(const std::vector<GameObject*>& own, const std::vector<GameObject*>& other) {
  setSides(own, other);
}

void Sphere_Net::possessionDuty() { ActivateNearestPlayer(false); }

void Sphere_Net::update() {
  if (!game() || !game()->setUpDone()) return;
  match::Sphere::update();
  // The holder's phone leads the ball: a local player carrying a ball this phone does not
  // own asks for it (again, if an earlier request crossed another).
  claimWait_ -= time().deltaTime;
  if (owner && owner->compareTag(Player_tag_name) && !ballIsMine() && claimWait_ < 0.0f) {
    ChangeOwnerNet();
    claimWait_ = 0.5f;
  }
}

void Sphere_Net::fixedUpdate() {}

// ---------------------------------------------------------------------------------------
// Possession and kicks travel to both phones.

bool Sphere_Net::isCopy(const GameObject* o) const {
  if (!o) return false;
  auto* id = o->getComponent<NetIdentity>();
  auto* l = const_cast<Sphere_Net*>(this)->link();
  return id && l && !l->isMine(*id);
}

void Sphere_Net::setOwner(GameObject* o) {
  // A push ahead lets the ball go as a release does (the same rules on the other phone).
  announceOwner(o, false);
}

// Letting go of one's own ball frees it only where this side still held it; taking it off the
// other phone's holder (a tackle) frees it on both phones.
void Sphere_Net::releaseBall() { announceOwner(nullptr, isCopy(owner)); }

void Sphere_Net::announceOwner(GameObject* o, bool forced) {
  owner = o;
  changeBtnUI = true;
  if (o && !isCopy(o)) {
    claimedAt_ = link() ? link()->networkTime() : 0.0;
    ChangeOwnerNet();
  }
  if (game()) game()->send(Target::Others, "transOwner", {o ? o->name() : std::string(), forced});
}

// Both phones may claim a free ball in the same frame. The phone that holds the ball's
// networked object wins: it keeps its holder and tells the other again, and the other takes
// that holder. A release only frees a ball that the sender's side held.
void Sphere_Net::onOwnerMessage(GameObject* o, bool forced) {
  changeBtnUI = true;
  if (forced) {
    owner = o;
    return;
  }
  if (o) {
    if (ballIsMine() && owner && !isCopy(owner)) {
      if (game()) game()->send(Target::Others, "transOwner", {owner->name(), false});
      return;
    }
    owner = o;
    claimedAt_ = -1e9;
    return;
  }
  if (!owner || isCopy(owner)) owner = nullptr;
}

void Sphere_Net::kick(const Vec3& velocity) {
  if (game())
    game()->send(Target::All, "transBallVelocity", {velocity});
  else
    match::Sphere::kick(velocity);
}

void Sphere_Net::calcBallisticVelocityVector(const Vec3& target, float force) {
  if (game())
    game()->send(Target::All, "transBallisticVelocityVector", {target, force});
  else
    launch(target, force);
}

void Sphere_Net::launch(const Vec3& target, float force) {
  // As offline: a launched ball has no holder (on both phones, the call runs on both).
  owner = nullptr;
  changeBtnUI = true;
  auto* b = body();
  if (b) b->setKinematic(false);
  if (auto* c = collider()) c->setTrigger(false);
  float g = 9.81f;
  if (auto* world = scene().system<platform::physics::PhysicsWorld>()) g = core::length(world->gravity());
  const Vec3 v = ballisticVelocity(transform().position(), target, g, 40.0f, 45.0f);
  if (b) b->addForce(v * b->mass() * force, platform::physics::ForceMode::Impulse);
}

// ---------------------------------------------------------------------------------------
// Ownership

void Sphere_Net::ChangeOwnerNet() {
  NetLink* l = link();
  auto* id = getComponent<NetIdentity>();
  if (!l || !id || !l->connected() || id->isMine()) return;
  l->rpc(*id, Target::All, "ChangeOwnerBallNet", {clientID});
  platform::os::log("change owner!!!!");
}

bool Sphere_Net::onRpc(std::string_view name, const Args& args) {
  if (name != "ChangeOwnerBallNet") return false;
  const std::int32_t newOwner = argInt(args, 0);
  NetLink* l = link();
  auto* id = getComponent<NetIdentity>();
  if (!l || !id || newOwner <= 0) return true;
  // A request that crossed this phone's own claim is refused (see onOwnerMessage).
  if (owner && !isCopy(owner)) return true;
  if (id->isMine() && id->viewId != newOwner) l->transfer(*id, newOwner);
  return true;
}

// The ball's record: `ran` (the master's draw), then the holder and the last toucher as
// the ball's owning phone sees them, which the other phone takes over.
void Sphere_Net::writeRecord(Args& out) {
  out.push_back(game() ? game()->ran : 0);
  out.push_back(owner ? owner->name() : std::string());
  out.push_back(game() && game()->lastTouched ? game()->lastTouched->name() : std::string());
}

void Sphere_Net::readRecord(const Args& in, std::size_t& at, double /*timestamp*/) {
  const std::int32_t r = argInt(in, at);
  const std::string holder = argText(in, at + 1);
  const std::string toucher = argText(in, at + 2);
  at += 3;
  InGameState_Net* g = game();
  if (!g) return;
  if (!g->isMaster()) g->ran = r;
  if (ballIsMine()) return;
  // A claim of this phone's in flight outranks the records sent before it arrived.
  if (link() && link()->networkTime() - claimedAt_ < 1.0) return;
  GameObject* h = holder.empty() ? nullptr : scene().find(holder);
  if (h != owner) {
    owner = h;
    changeBtnUI = true;
  }
  if (!toucher.empty())
    if (GameObject* t = scene().find(toucher)) g->lastTouched = t;
}

// ---------------------------------------------------------------------------------------
// Contacts

void Sphere_Net::onCollisionStay(const platform::physics::Collision& c) {
  GameObject* o = c.gameObject;
  if (!o || !(o->compareTag(Oponent_tag_name) || o->compareTag("GoalKeeper_Oponent"))) return;
  if (!(transform().inverseTransformPoint(o->transform().position()).y < 1.5f)) return;
  if (auto* b = body()) b->setAngularVelocity(Vec3(0.0f));
  if (!owner || !owner->compareTag(Player_tag_name)) return;
  auto* ps = owner->getComponent<players::Player_Script>();
  if (!ps) return;
  ps->timeToBeSelectable = ps->clipLength("starting_ball");
  ps->temporallyUnselectable = true;
  if (ps->animation) ps->animation->play("starting_ball");
  ps->interacFore = 1.0f;
  ps->state = match::Player_State::STAGGER;
}

void Sphere_Net::onCollisionExit(const platform::physics::Collision& c) {
  GameObject* o = c.gameObject;
  if (!o || !game()) return;
  if (o->compareTag(Player_tag_name) || o->compareTag(Oponent_tag_name) || o->compareTag("GoalKeeper") ||
      o->compareTag("GoalKeeper_Oponent"))
    game()->lastTouched = o;
}

}  // namespace online
