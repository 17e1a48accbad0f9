#include "game/online/NetLink.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/net/RoomClient.h"
#include "platform/os/Log.h"

namespace online {

namespace core = platform::core;
namespace net = platform::net;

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
core::Vec3 argVec3(const Args& a, std::size_t i, core::Vec3 def) {
  if (i < a.size())
    if (auto* v = std::get_if<glm::vec3>(&a[i]))
      if (std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z)) return *v;
  return def;
}
core::Quat argQuat(const Args& a, std::size_t i, core::Quat def) {
  if (i < a.size())
    if (auto* v = std::get_if<glm::quat>(&a[i]))
      if (std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z) && std::isfinite(v->w) &&
          glm::dot(*v, *v) > 1e-12f)
        return *v;
  return def;
}

bool NetIdentity::isMine() const { return link ? link->isMine(viewId) : true; }

NetLink* NetLink::of(core::Scene& scene) { return scene.findObjectOfType<NetLink>(true); }

void NetLink::awake() {
  if (!client) client = scene().engine().service<net::RoomClient>();
  // Messages held while the scene loaded are delivered from now on.
  if (client) client->setIncomingPaused(false);
}

bool NetLink::connected() const { return client && client->isConnected() && client->inRoom(); }
bool NetLink::isMaster() const { return client ? client->isMaster() : master; }
bool NetLink::isMine(std::int32_t viewId) const {
  if (!client) return master ? net::RoomClient::ownerOf(viewId) <= 1 : net::RoomClient::ownerOf(viewId) == 2;
  return client->isMine(viewId);
}
double NetLink::networkTime() const { return client ? client->networkTime() : scene().time().time; }
std::int32_t NetLink::localActor() const { return client ? client->localActor() : (master ? 1 : 2); }

std::int32_t NetLink::allocateId() {
  if (client) return client->allocateObjectId();
  static std::int32_t next = 1;
  return localActor() * 1000 + next++;
}

NetIdentity& NetLink::attach(GameObject& o, std::int32_t viewId) {
  NetIdentity* id = o.getComponent<NetIdentity>();
  if (!id) id = &o.addComponent<NetIdentity>();
  if (id->viewId != 0) objects_.erase(id->viewId);
  id->viewId = viewId;
  id->link = this;
  objects_[viewId] = id;
  return *id;
}

NetIdentity* NetLink::find(std::int32_t viewId) const {
  auto it = objects_.find(viewId);
  return it == objects_.end() || it->second->destroyed() ? nullptr : it->second;
}

GameObject* NetLink::instantiate(std::string_view templateName, const core::Vec3& position,
                                 const core::Quat& rotation) {
  std::int32_t id = client ? client->instantiate(templateName, position, rotation) : allocateId();
  if (id == 0) {
    platform::os::log("instantiate failed: " + std::string(templateName));
    return nullptr;
  }
  GameObject* o = scene().instantiate(templateName, position, rotation);
  if (o) attach(*o, id);
  return o;
}

void NetLink::changeId(std::int32_t oldId, std::int32_t newId) {
  auto it = objects_.find(oldId);
  if (it == objects_.end()) return;
  NetIdentity* id = it->second;
  objects_.erase(it);
  id->viewId = newId;
  objects_[newId] = id;
}

bool NetLink::transfer(std::int32_t viewId, std::int32_t newId) {
  if (!client) {
    changeId(viewId, newId);
    return true;
  }
  return client->transferObject(viewId, newId);
}

void NetLink::dispatch(NetIdentity& on, std::string_view name, const Args& args) {
  for (NetObserved* c : on.gameObject().getComponents<NetObserved>())
    if (c->onRpc(name, args)) return;
}

void NetLink::rpc(NetIdentity& on, Target target, std::string_view name, Args args) {
  ++sentCount[std::string(name)];
  const std::int32_t id = on.viewId;
  if (client) {
    if (connected()) client->rpc(id, net::RpcTarget::Others, name, std::span<const Value>(args));
  } else {
    sentLog.push_back({id, target, std::string(name), args});
  }
  // All: the sender's own handler runs inside the send.
  if (target == Target::All) dispatch(on, name, args);
}

void NetLink::update() { handleEvents(); }

void NetLink::handleEvents() {
  if (!client) return;
  client->service();
  net::Event e;
  while (client->poll(e)) {
    switch (e.type) {
      case net::EventType::RpcReceived:
        if (NetIdentity* id = find(e.objectId))
          dispatch(*id, e.text, e.args);
        else
          platform::os::log("remote call on an unknown object: " + e.text);
        break;
      case net::EventType::ObjectInstantiated:
        if (!find(e.objectId)) {
          if (GameObject* o = scene().instantiate(e.text, e.position, e.rotation))
            attach(*o, e.objectId);
          else
            platform::os::log("unknown template: " + e.text);
        }
        break;
      case net::EventType::StreamRecord:
        if (NetIdentity* id = find(e.objectId)) {
          std::size_t at = 0;
          for (NetObserved* c : id->gameObject().getComponents<NetObserved>()) c->readRecord(e.args, at, e.time);
        }
        break;
      case net::EventType::ObjectIdChanged:
        changeId(e.objectId, e.newObjectId);
        break;
      case net::EventType::UserLeft:
      case net::EventType::LeftRoom:
      case net::EventType::Disconnected:
        if (!leftReported_) {
          leftReported_ = true;
          if (onOtherLeft) onOtherLeft();
        }
        break;
      default:
        break;
    }
  }
}

void NetLink::lateUpdate() {
  if (!client || !connected() || !client->serializationDue()) return;
  Args values;
  for (auto& [viewId, id] : objects_) {
    if (id->destroyed() || !client->isMine(viewId)) continue;
    values.clear();
    for (NetObserved* c : id->gameObject().getComponents<NetObserved>()) c->writeRecord(values);
    if (!values.empty()) client->writeRecord(viewId, std::span<const Value>(values));
  }
}

}  // namespace online
