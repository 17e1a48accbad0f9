#pragma once
// Helpers for tests that run real clients against a real server on loopback.
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/RoomClient.h"
#include "server/EmbeddedServer.h"
#include "server/ServerConfig.h"

namespace nettest {

using platform::net::ClientSettings;
using platform::net::Event;
using platform::net::EventType;
using platform::net::RoomClient;

inline server::ServerConfig testConfig() {
  server::ServerConfig c;
  c.port = 0;  // ephemeral: tests run in parallel
  c.statsInterval = 0;
  c.lobbyUpdateInterval = 0.02;
  return c;
}

// A client plus everything it has delivered so far.
struct Peer {
  std::unique_ptr<RoomClient> client;
  std::vector<Event> events;

  void pump() {
    client->service();
    Event e;
    while (client->poll(e)) events.push_back(std::move(e));
  }
  // The first event of `type` not yet taken; removes it (and everything before it) from events.
  bool take(EventType type, Event* out = nullptr) {
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (events[i].type == type) {
        if (out) *out = events[i];
        events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        return true;
      }
    }
    return false;
  }
  bool has(EventType type) const {
    for (const auto& e : events)
      if (e.type == type) return true;
    return false;
  }
  int count(EventType type) const {
    int n = 0;
    for (const auto& e : events) n += e.type == type;
    return n;
  }
  RoomClient* operator->() { return client.get(); }
};

inline Peer makePeer(std::uint16_t port, std::string name = "user") {
  ClientSettings s;
  s.serverPort = port;
  s.userName = std::move(name);
  s.connectTimeout = 3.0;
  return Peer{std::make_unique<RoomClient>(s), {}};
}

// Services every peer until `done` holds or the timeout passes; returns whether it held.
inline bool pumpUntil(std::initializer_list<Peer*> peers, const std::function<bool()>& done,
                      double timeoutSeconds = 3.0) {
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                             std::chrono::duration<double>(timeoutSeconds));
  for (;;) {
    for (Peer* p : peers) p->pump();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
}

inline void pumpFor(std::initializer_list<Peer*> peers, double seconds) {
  pumpUntil(
      peers, [] { return false; }, seconds);
}

// Connects and waits for ConnectedToServer (and the lobby when auto-joined).
inline bool connectPeer(Peer& p, const std::string& version = "2.3") {
  if (!p->connect(version)) return false;
  return pumpUntil({&p}, [&] { return p->isConnected() && (!p->autoJoinLobby() || p->inLobby()); });
}

}  // namespace nettest
