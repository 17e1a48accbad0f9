/*
 * Binds the sockets on the caller's thread, so a failed start comes back as null, then hands the
 * loop to a background thread that runs until the handle is destroyed.
 */
#include "server/EmbeddedServer.h"

#include <pthread.h>

#include <spdlog/spdlog.h>

#include "server/EnetServer.h"

namespace server {

EmbeddedServer::~EmbeddedServer() {
  stop_ = true;
  // After a failed start there is no thread to join; otherwise this waits for run() to return
  // before server_ is freed.
  if (thread_.joinable()) thread_.join();
}

const server::ServerSnapshot& EmbeddedServer::snapshot() const { return server_->snapshot(); }

std::unique_ptr<EmbeddedServer> startEmbeddedServer(const server::ServerConfig& config, std::string* error) {
  std::unique_ptr<EmbeddedServer> handle(new EmbeddedServer());
  handle->server_ = std::make_unique<server::EnetServer>(config);
  std::string why;
  if (!handle->server_->start(why)) {
    if (error) *error = why;
    return nullptr;
  }
  handle->port_ = handle->server_->port();
  // The raw pointer stays valid when the unique_ptr moves, and the destructor joins before the
  // members go.
  handle->thread_ = std::thread([h = handle.get()] {
    pthread_setname_np(pthread_self(), "eleven-server");
    h->server_->run(h->stop_);
  });
  return handle;
}

std::unique_ptr<EmbeddedServer> startEmbeddedServer(std::uint16_t port) {
  server::ServerConfig config;
  config.port = port;
  return startEmbeddedServer(config);
}

std::unique_ptr<EmbeddedServer> startLocalServiceIfAbsent(std::uint16_t port) {
  server::ServerConfig config;
  config.port = port;
  std::string error;
  auto handle = startEmbeddedServer(config, &error);
  if (!handle) spdlog::info("local room service already present on port {} ({})", port, error);
  return handle;
}

}  // namespace server
