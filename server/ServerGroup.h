#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "server/EnetServer.h"
#include "server/LocalLobby.h"
#include "server/RoomDirectory.h"
#include "server/ServerConfig.h"

namespace server {

// The service on every core: `config.threads` loops, each with its own ENet hosts, rooms and
// thread, sharing one lobby (in-process, or the Redis directory when one is set). Clients
// connect to the first loop's port and are spread over the loops as they greet; the two users
// of a room always end on the loop that holds it.
class ServerGroup {
 public:
  explicit ServerGroup(ServerConfig config);
  ~ServerGroup();
  ServerGroup(const ServerGroup&) = delete;
  ServerGroup& operator=(const ServerGroup&) = delete;

  // Binds every loop and joins the directory. With one loop it listens as a lone EnetServer
  // does; with more, `port` is the greeting host and loop i listens from port + 1 + i * hosts.
  bool start(std::string& error);
  // Runs every loop until `stop`, the first on the calling thread; then says goodbye.
  void run(const std::atomic<bool>& stop);

  std::uint16_t port() const { return loops_.empty() ? 0 : loops_.front()->port(); }
  std::size_t loopCount() const { return loops_.size(); }
  EnetServer& loop(std::size_t i) { return *loops_[i]; }

 private:
  ServerConfig config_;
  std::vector<std::unique_ptr<EnetServer>> loops_;
  std::unique_ptr<LocalLobby> lobby_;
  std::vector<std::unique_ptr<RoomDirectory>> directories_;  // one per loop
};

}  // namespace server
