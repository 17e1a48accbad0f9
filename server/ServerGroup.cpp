/*
 * Runs several EnetServer loops as one service with a common lobby. start() brings up the loops
 * first, because their real ports are needed to join the lobby, then gives each loop its directory
 * and tells the first loop where to send clients. run() drives one loop on each thread and
 * detaches the directories once all of them have ended.
 */
#include "server/ServerGroup.h"

#include <pthread.h>

#include <thread>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "server/RedisDirectory.h"

namespace server {

ServerGroup::ServerGroup(ServerConfig config) : config_(std::move(config)) {}

// Members die in reverse order, so directories_ goes before loops_. Clearing the pointers first
// keeps a loop from holding a directory that is gone.
ServerGroup::~ServerGroup() {
  for (auto& loop : loops_) loop->core().setDirectory(nullptr);
}

bool ServerGroup::start(std::string& error) {
  if (!validateConfig(config_, error)) return false;
  const bool spread = config_.threads > 1;
  for (int i = 0; i < config_.threads; ++i) {
    ServerConfig c = config_;
    // With several loops the first loop has one host more, the greeting host on the public
    // port, ahead of its own.
    if (spread && i == 0) c.hostCount += 1;
    // With port 47777 and 6 hosts, loop 0 takes 47777 to 47783 (greeting host included), loop 1
    // starts at 47784 and loop 2 at 47790. Port 0 stays 0 for every loop.
    if (config_.port != 0)
      c.port = static_cast<std::uint16_t>(config_.port + (i == 0 ? 0 : 1 + i * config_.hostCount));
    auto loop = std::make_unique<EnetServer>(c);
    if (!loop->start(error)) {
      error = fmt::format("loop {}: {}", i, error);
      return false;
    }
    loops_.push_back(std::move(loop));
  }
  const std::string host = config_.publicAddress.empty() ? config_.bindAddress : config_.publicAddress;
  // Where each loop's clients connect (the first loop's own hosts come after the greeting one).
  auto workPort = [&](std::size_t i) { return loops_[i]->ports()[spread && i == 0 ? 1 : 0]; };
  if (!config_.directory.empty()) {
    // Each loop is a server of the shared lobby in its own right.
    for (std::size_t i = 0; i < loops_.size(); ++i) {
      auto directory = startDirectory(config_, workPort(i), error);
      if (!directory) return false;
      directories_.push_back(std::move(directory));
    }
  } else if (loops_.size() > 1) {
    lobby_ = std::make_unique<LocalLobby>();
    for (std::size_t i = 0; i < loops_.size(); ++i)
      directories_.push_back(lobby_->join(RoomLocation{host, workPort(i)}));
  }
  std::vector<std::uint16_t> loopPorts;
  for (std::size_t i = 0; i < loops_.size(); ++i) {
    // A single loop without a shared directory has no entry here and runs with none.
    if (i < directories_.size()) loops_[i]->core().setDirectory(directories_[i].get());
    loopPorts.push_back(workPort(i));
  }
  if (spread) {
    loops_.front()->core().setSpread(std::move(loopPorts));
    spdlog::info(
        "eleven-server listening on {} port(s) {}..{} ({} loops, one per thread; clients greet on the first "
        "port)",
        config_.bindAddress, loops_.front()->port(), loops_.back()->ports().back(), loops_.size());
  }
  return true;
}

void ServerGroup::run(const std::atomic<bool>& stop) {
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < loops_.size(); ++i) {
    threads.emplace_back([this, i, &stop] {
      // Linux limits thread names to 15 characters; the longest here, "eleven-loop255", has 14.
      pthread_setname_np(pthread_self(), fmt::format("eleven-loop{}", i).c_str());
      loops_[i]->run(stop);
    });
  }
  if (!loops_.empty()) loops_.front()->run(stop);
  // The directories are detached only after every thread has joined, when no loop can be using
  // one.
  for (auto& t : threads) t.join();
  for (auto& loop : loops_) loop->core().setDirectory(nullptr);
}

}  // namespace server
