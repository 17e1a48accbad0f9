#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "server/ServerConfig.h"

namespace server {
class EnetServer;
struct ServerSnapshot;
}  // namespace server

namespace server {

// The room service running in this process on a background thread. Stops (and says goodbye
// to its clients) when destroyed.
class EmbeddedServer {
 public:
  ~EmbeddedServer();
  EmbeddedServer(const EmbeddedServer&) = delete;
  EmbeddedServer& operator=(const EmbeddedServer&) = delete;

  std::uint16_t port() const { return port_; }
  const server::ServerSnapshot& snapshot() const;

 private:
  friend std::unique_ptr<EmbeddedServer> startEmbeddedServer(const server::ServerConfig&, std::string*);
  EmbeddedServer() = default;

  std::unique_ptr<server::EnetServer> server_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::uint16_t port_ = 0;
};

// Starts the service on config.bindAddress (127.0.0.1 by default) and config.port (0: a free
// port). Returns null, with the reason in *error, when the port cannot be bound.
std::unique_ptr<EmbeddedServer> startEmbeddedServer(const server::ServerConfig& config,
                                                    std::string* error = nullptr);
std::unique_ptr<EmbeddedServer> startEmbeddedServer(std::uint16_t port = 0);

// The game's default when no server is configured: start the service on 127.0.0.1:port
// unless something already holds that port (another game window or a local eleven-server),
// in which case null is returned and the caller simply connects to it.
std::unique_ptr<EmbeddedServer> startLocalServiceIfAbsent(std::uint16_t port = 47777);

}  // namespace server
