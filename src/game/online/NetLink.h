#pragma once
// The match scene's link to the room service: the remote calls with their All/Others
// semantics on the networked objects, the streamed records, and the room events the match
// must react to. The session delivers what arrives; the link routes it to the components.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/net/NetSession.h"
#include "platform/net/NetView.h"
#include "platform/net/protocol/Value.h"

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
platform::core::Vec3 argVec3(const Args& a, std::size_t i,
                             platform::core::Vec3 def = platform::core::Vec3(0.0f));
platform::core::Quat argQuat(const Args& a, std::size_t i,
                             platform::core::Quat def = platform::core::Quat(1, 0, 0, 0));

// The networked identity of an object is the session's NetView (its id; the owner follows
// from it).
using NetIdentity = platform::net::NetView;

// The names of the match's remote calls. Every networked object of the match scene hears all
// of them; each of its NetObserved components takes the ones that are its own.
extern const std::array<std::string_view, 20> kMatchMessages;

class NetLink : public platform::core::Behaviour, public platform::net::NetCallbacks {
 public:
  // Without a room client (tests) the link plays the phone given by `master`, calls to Others
  // are kept in `sentLog` and nothing is streamed.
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

  void onPlayerLeftRoom(std::int32_t actor) override;
  void onLeftRoom() override;
  void onDisconnected(const platform::net::Event& e) override;

  static NetLink* of(platform::core::Scene& scene);

  bool connected() const;
  bool isMaster() const;
  bool isMine(const NetIdentity& id) const;
  double networkTime() const;
  std::int32_t localActor() const;
  // A fresh id from this phone's range (0 when not connected).
  std::int32_t allocateId();

  // Gives an object its networked identity (and the match's handlers).
  NetIdentity& attach(GameObject& o, std::int32_t viewId);
  // The object with that id, or null.
  NetIdentity* find(std::int32_t viewId);
  // Hands the object to the phone whose range holds newId.
  bool transfer(NetIdentity& id, std::int32_t newId);

  // A remote call on a networked object. All runs this phone's handlers inside the send.
  void rpc(NetIdentity& on, Target target, std::string_view name, Args args);
  // Runs the handlers of an object for a call (received or local). False when none took it.
  bool dispatch(NetIdentity& on, std::string_view name, const Args& args);

  // Counters for the benchmark: calls sent per name with their encoded bytes, and the bytes
  // of this phone's records.
  struct Traffic {
    std::int64_t calls = 0, bytes = 0;
  };
  std::unordered_map<std::string, Traffic> sent;
  Traffic records;

  // Routes the match's calls and the records of an identity to its components (once).
  void bridge(NetIdentity& id);

 private:
  void reportLeft();
  std::unordered_set<NetIdentity*> bridged_;
  bool leftReported_ = false;
};

}  // namespace online
