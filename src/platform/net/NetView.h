#pragma once
// The networked identity of a scene object: its id (the owner is derived from it), the
// handlers of the remote calls it receives, and what to do with streamed records.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/net/RoomClient.h"

namespace platform::net {

class NetView : public core::Component {
 public:
  using Handler = std::function<void(const Event&)>;

  std::int32_t viewId = 0;
  std::string templateName;  // set on objects made by networked creation

  // True when this client owns the object (room objects: when it is the master).
  bool isMine() const;

  // Adds a handler for the remote call `name`; several behaviours may listen to one name.
  void on(std::string name, Handler handler) { handlers_[std::move(name)].push_back(std::move(handler)); }
  // Sends a remote call on this object. False when it cannot be sent (not in a room, ...).
  bool rpc(std::string_view name, RpcTarget target, std::span<const Value> args = {});
  bool rpc(std::string_view name, RpcTarget target, std::initializer_list<Value> args) {
    return rpc(name, target, std::span<const Value>(args.begin(), args.size()));
  }
  // Streamed records addressed to this object.
  Handler onStream;

  // Runs the handlers of a received call; false when none listens to that name.
  bool receive(const Event& call);

 private:
  std::map<std::string, std::vector<Handler>, std::less<>> handlers_;
};

}  // namespace platform::net
