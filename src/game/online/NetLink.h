#pragma once
// The match scene's link to the room service: the networked objects by id, the remote calls
// with their All/Others semantics, the streamed records, and the room events the match must
// react to. Polled once per frame before the game's own steps (it is the scene's first object).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/net/protocol/Value.h"

namespace platform::net {
class RoomClient;
}

namespace online {

using platform::core::GameObject;
using Value = platform::net::protocol::Value;
using Args = std::vector<Value>;

enum class Target { All, Others };

// A component of a networked object that carries remote-call handlers or a stream record.
class NetObserved {
 public:
  virtual ~NetObserved() = default;
  // True when the call was this component's.
  virtual bool onRpc(std::string_view /*name*/, const Args& /*args*/) { return false; }
  // Appends this component's record (owner's phone, at the periodic rate).
  virtual void writeRecord(Args& /*out*/) {}
  // Reads this component's fields from `in` starting at `at` (copy's phone).
  virtual void readRecord(const Args& /*in*/, std::size_t& /*at*/, double /*timestamp*/) {}
};

// Argument readers: a missing or mistyped argument reads as the default.
std::int32_t argInt(const Args& a, std::size_t i, std::int32_t def = 0);
bool argBool(const Args& a, std::size_t i, bool def = false);
float argFloat(const Args& a, std::size_t i, float def = 0.0f);
std::string argText(const Args& a, std::size_t i);
platform::core::Vec3 argVec3(const Args& a, std::size_t i, platform::core::Vec3 def = platform::core::Vec3(0.0f));
platform::core::Quat argQuat(const Args& a, std::size_t i, platform::core::Quat def = platform::core::Quat(1, 0, 0, 0));

class NetLink;

// The networked identity of an object: its id (the owner is derived from it).
class NetIdentity : public platform::core::Component {
 public:
  std::int32_t viewId = 0;
  NetLink* link = nullptr;
  bool isMine() const;
};

class NetLink : public platform::core::Behaviour {
 public:
  // Without a client (tests) the link plays the phone given by `master`, calls to Others are
  // kept in `sentLog` and nothing is streamed.
  platform::net::RoomClient* client = nullptr;
  bool master = true;
  struct Sent {
    std::int32_t viewId;
    Target target;
    std::string name;
    Args args;
  };
  std::vector<Sent> sentLog;

  // Reported once when the other user leaves the room or the connection ends.
  std::function<void()> onOtherLeft;

  void awake() override;
  void update() override;
  void lateUpdate() override;

  static NetLink* of(platform::core::Scene& scene);

  bool connected() const;
  bool isMaster() const;
  bool isMine(std::int32_t viewId) const;
  double networkTime() const;
  std::int32_t localActor() const;
  // A fresh id from this phone's range (0 when not connected).
  std::int32_t allocateId();

  // Gives an object its networked identity and registers it.
  NetIdentity& attach(GameObject& o, std::int32_t viewId);
  // The object with that id, or null.
  NetIdentity* find(std::int32_t viewId) const;
  // Networked creation: the template here, owned by this phone, and its copy on the other.
  GameObject* instantiate(std::string_view templateName, const platform::core::Vec3& position,
                          const platform::core::Quat& rotation);
  // Gives the object a new id (its owner changes with it).
  void changeId(std::int32_t oldId, std::int32_t newId);
  bool transfer(std::int32_t viewId, std::int32_t newId);

  // A remote call on a networked object. All runs this phone's handlers inside the send.
  void rpc(NetIdentity& on, Target target, std::string_view name, Args args);
  // Runs the handlers of an object for a call (received or local).
  void dispatch(NetIdentity& on, std::string_view name, const Args& args);

  // Counters for the benchmark: calls sent per name.
  std::unordered_map<std::string, std::int64_t> sentCount;

 private:
  void handleEvents();
  std::unordered_map<std::int32_t, NetIdentity*> objects_;
  bool leftReported_ = false;
};

}  // namespace online
