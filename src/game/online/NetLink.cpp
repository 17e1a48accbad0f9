/*
 * Carries the match's calls and periodic records between the room client and the components of
 * networked objects. Outgoing calls pass through rpc(), which also runs the local handlers when
 * asked to, and lateUpdate() collects the records of the objects this phone owns. Incoming traffic
 * arrives at the handlers that bridge() puts on an identity: calls go through dispatch() to the
 * first component that takes them, records to the components in turn. An identity must therefore
 * be bridged before it can hear anything, which awake(), attach() and update() see to.
 */
#include "game/online/NetLink.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/net/RoomClient.h"
#include "platform/net/protocol/Messages.h"
#include "platform/net/protocol/Wire.h"
#include "platform/os/Log.h"

namespace online {

namespace core = platform::core;
namespace net = platform::net;

// A float is accepted too and cut toward zero, so 3.9 reads as 3. The 2e9 bound keeps the cast
// inside the 32-bit range, since converting a larger float is undefined.
std::int32_t argInt(const Args& a, std::size_t i, std::int32_t def) {
  if (i < a.size()) {
    if (auto* v = std::get_if<std::int32_t>(&a[i])) return *v;
    if (auto* f = std::get_if<float>(&a[i]))
      if (std::isfinite(*f) && std::abs(*f) < 2e9f) return static_cast<std::int32_t>(*f);
  }
  return def;
}
bool argBool(const Args& a, std::size_t i, bool def) {
  if (i < a.size())
    if (auto* v = std::get_if<bool>(&a[i])) return *v;
  return def;
}
// Takes the three number types a sender may have used; NaN and infinity read as the default.
float argFloat(const Args& a, std::size_t i, float def) {
  if (i < a.size()) {
    if (auto* v = std::get_if<float>(&a[i])) return std::isfinite(*v) ? *v : def;
    if (auto* d = std::get_if<double>(&a[i])) return std::isfinite(*d) ? static_cast<float>(*d) : def;
    if (auto* n = std::get_if<std::int32_t>(&a[i])) return static_cast<float>(*n);
  }
  return def;
}
std::string argText(const Args& a, std::size_t i) {
  if (i < a.size())
    if (auto* v = std::get_if<std::string>(&a[i])) return *v;
  return {};
}
// One non-finite component rejects the whole vector, so a position is never a mix of received and
// default parts.
core::Vec3 argVec3(const Args& a, std::size_t i, core::Vec3 def) {
  if (i < a.size())
    if (auto* v = std::get_if<glm::vec3>(&a[i]))
      if (std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z)) return *v;
  return def;
}
// A quaternion of almost no length describes no rotation and could not be normalised, so it reads
// as the default. Others are returned as received, without normalising.
core::Quat argQuat(const Args& a, std::size_t i, core::Quat def) {
  if (i < a.size())
    if (auto* v = std::get_if<glm::quat>(&a[i]))
      if (std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z) && std::isfinite(v->w) &&
          glm::dot(*v, *v) > 1e-12f)
        return *v;
  return def;
}

// bridge() registers one handler per entry, so a call whose name is not here reaches no component
// through it. The views point at literals, which lets the handlers keep them. A new name also
// needs the array size raised here and in the header.
const std::array<std::string_view, 20> kMatchMessages{"transGameState",
                                                      "transTimeMatch",
                                                      "transScore",
                                                      "transGoal",
                                                      "transSetPiece",
                                                      "transEndMatch",
                                                      "transOwner",
                                                      "transCandidateToThrowIn",
                                                      "transBallVelocity",
                                                      "transBallPositon",
                                                      "transBallisticVelocityVector",
                                                      "transAddForce",
                                                      "transBallKinematic",
                                                      "transBallTrigger",
                                                      "transKinematic",
                                                      "transCapsuleCollider",
                                                      "transAnimationWithSpeed",
                                                      "transAnimationSpeed",
                                                      "ChangeOwnerBallNet",
                                                      "transInformation"};

namespace {
// What a call or a record weighs on the wire (the message without the transport's headers).
std::size_t encodedSize(std::int32_t viewId, std::string_view name, const Args& args) {
  std::vector<std::uint8_t> bytes;
  platform::net::protocol::Writer w(bytes);
  // The argument count is a single byte; without the cap, 256 arguments would wrap to 0.
  platform::net::protocol::encodeRpcHeader(
      w, viewId, net::RpcTarget::Others, name,
      static_cast<std::uint8_t>(std::min<std::size_t>(args.size(), 255)));
  for (const Value& v : args) w.value(v);
  return bytes.size();
}
}  // namespace

NetLink* NetLink::of(core::Scene& scene) { return scene.findObjectOfType<NetLink>(true); }

void NetLink::awake() {
  // A client assigned beforehand is kept; without a session the link stays on its own and `master`
  // decides its role.
  if (!client)
    if (auto* session = scene().engine().service<net::NetSession>()) client = &session->client();
  for (NetIdentity* v : scene().findObjectsOfType<NetIdentity>(true))
    if (!v->gameObject().getComponents<NetObserved>().empty()) bridge(*v);
}

bool NetLink::connected() const { return client && client->isConnected() && client->inRoom(); }
bool NetLink::isMaster() const { return client ? client->isMaster() : master; }
bool NetLink::isMine(const NetIdentity& id) const {
  // Owner numbers up to 1 count as the master's and 2 as the other phone's, matching localActor().
  if (!client)
    return master ? net::RoomClient::ownerOf(id.viewId) <= 1 : net::RoomClient::ownerOf(id.viewId) == 2;
  return client->isMine(id.viewId);
}
double NetLink::networkTime() const { return client ? client->networkTime() : scene().time().time; }
std::int32_t NetLink::localActor() const { return client ? client->localActor() : (master ? 1 : 2); }

std::int32_t NetLink::allocateId() {
  if (client) return client->allocateObjectId();
  // The counter is shared by the links of the process: if a master link takes 1001 first, a link
  // playing the other phone gets 2002 next.
  static std::int32_t next = 1;
  return localActor() * 1000 + next++;
}

// The set makes repeated calls harmless, which update() relies on as it runs over the identities
// again and again. The handlers refer to both the link and the identity, so both must still exist
// when a call arrives.
void NetLink::bridge(NetIdentity& id) {
  if (!bridged_.insert(&id).second) return;
  for (std::string_view name : kMatchMessages)
    id.on(std::string(name), [this, &id, name](const net::Event& e) {
      if (!dispatch(id, name, e.args))
        platform::os::log("remote call " + std::string(name) + " is not for this object");
    });
  id.onStream = [&id](const net::Event& e) {
    // One cursor runs through all components, so each must advance it by exactly what its
    // writeRecord() appended. After a component with three values the next one starts at 3; both
    // phones need the same component order.
    std::size_t at = 0;
    for (NetObserved* c : id.gameObject().getComponents<NetObserved>()) c->readRecord(e.args, at, e.time);
  };
}

NetIdentity& NetLink::attach(GameObject& o, std::int32_t viewId) {
  NetIdentity* id = o.getComponent<NetIdentity>();
  if (!id) id = &o.addComponent<NetIdentity>();
  id->viewId = viewId;
  bridge(*id);
  return *id;
}

NetIdentity* NetLink::find(std::int32_t viewId) {
  // Destroyed identities are passed over, as they may still be listed with the id being looked
  // for.
  for (NetIdentity* v : scene().findObjectsOfType<NetIdentity>(true))
    if (v->viewId == viewId && !v->destroyed()) return v;
  return nullptr;
}

bool NetLink::transfer(NetIdentity& id, std::int32_t newId) {
  if (!client) {
    // Without a client, changing the id is the whole transfer, because isMine() derives the owner
    // from it.
    id.viewId = newId;
    return true;
  }
  return client->transferObject(id.viewId, newId);
}

// The first component to return true ends the search, so a second one handling the same name on
// this object would not hear the call.
bool NetLink::dispatch(NetIdentity& on, std::string_view name, const Args& args) {
  for (NetObserved* c : on.gameObject().getComponents<NetObserved>())
    if (c->onRpc(name, args)) return true;
  return false;
}

// The counters rise even when the call cannot go out for lack of a room, and a call to All still
// runs locally then. The client is given Others in both cases: the sender's share is done by
// dispatch() below, and sending to All as well would run it twice.
void NetLink::rpc(NetIdentity& on, Target target, std::string_view name, Args args) {
  auto& t = sent[std::string(name)];
  ++t.calls;
  t.bytes += static_cast<std::int64_t>(encodedSize(on.viewId, name, args));
  if (client) {
    if (connected()) client->rpc(on.viewId, net::RpcTarget::Others, name, std::span<const Value>(args));
  } else {
    sentLog.push_back({on.viewId, target, std::string(name), args});
  }
  // All: the sender's own handler runs inside the send.
  if (target == Target::All) dispatch(on, name, args);
}

void NetLink::update() {
  // Objects made by networked creation arrive with a bare identity: give them the handlers
  // (objects with no match components, the lineup receiver's, keep their own).
  for (NetIdentity* v : scene().findObjectsOfType<NetIdentity>(true))
    if (!v->gameObject().getComponents<NetObserved>().empty()) bridge(*v);
}

void NetLink::reportLeft() {
  if (leftReported_) return;
  // Leaving a room and losing the connection can both be reported for one ending. The flag is set
  // before the callback, so a callback that itself leaves the room does not run again.
  leftReported_ = true;
  if (onOtherLeft) onOtherLeft();
}
void NetLink::onPlayerLeftRoom(std::int32_t) { reportLeft(); }
void NetLink::onLeftRoom() { reportLeft(); }
void NetLink::onDisconnected(const net::Event&) { reportLeft(); }

void NetLink::lateUpdate() {
  if (!client || !connected() || !client->serializationDue()) return;
  Args values;
  for (NetIdentity* id : scene().findObjectsOfType<NetIdentity>()) {
    if (id->destroyed() || !client->isMine(id->viewId)) continue;
    // The buffer is reused between objects, so it must be emptied or one object's record would
    // carry the values of the one before.
    values.clear();
    for (NetObserved* c : id->gameObject().getComponents<NetObserved>()) c->writeRecord(values);
    if (values.empty()) continue;
    client->writeRecord(id->viewId, std::span<const Value>(values));
    ++records.calls;
    // Measured as a call with an empty name, so the figure includes a call header.
    records.bytes += static_cast<std::int64_t>(encodedSize(id->viewId, {}, values));
  }
}

}  // namespace online
