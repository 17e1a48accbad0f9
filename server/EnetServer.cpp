#include "server/EnetServer.h"

#include <sys/socket.h>
#include <time.h>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include <enet/enet.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

namespace server {

using namespace platform::net::protocol;

thread_local EnetServer* EnetServer::current_ = nullptr;

namespace {

void initEnetOnce() {
  static std::once_flag once;
  std::call_once(once, [] { enet_initialize(); });
}

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double threadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

constexpr double kMinStepSeconds = 0.001;
constexpr double kTimerServiceSeconds = 0.005;
constexpr double kHandshakeSeconds = 0.5;
constexpr enet_uint32 kPingIntervalMs = 2000;
constexpr double kHandshakeScanSeconds = 0.05;

// Datagrams the socket may hand over per host and step, bad ones included: a flood costs
// the step a bounded time and the other hosts still get their turn.
constexpr int kReadBudget = 4096;

// What waits at the head of a host's socket queue.
enum class Head { Empty, Readable, Unreadable };

// Looks at the next datagram without taking it. ENet stops reading at an empty datagram
// (it cannot tell it from an empty queue) and at one larger than its buffer (an error), so
// these must never be left at the head.
Head peekHead(ENetSocket socket) {
  std::uint8_t byte = 0;
  const ssize_t n = ::recv(socket, &byte, 1, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
  if (n < 0) return errno == EINTR ? Head::Readable : Head::Empty;
  if (n == 0 || n > static_cast<ssize_t>(ENET_PROTOCOL_MAXIMUM_MTU)) return Head::Unreadable;
  return Head::Readable;
}

// Drops the unreadable datagrams at the head of the queue, one read each; returns whether a
// readable datagram waits behind them.
bool skipUnreadable(ENetSocket socket, int& budget, std::uint64_t& dropped) {
  while (budget > 0) {
    switch (peekHead(socket)) {
      case Head::Empty:
        return false;
      case Head::Readable:
        return true;
      case Head::Unreadable: {
        std::uint8_t byte = 0;
        ::recv(socket, &byte, 1, MSG_DONTWAIT);
        --budget;
        ++dropped;
        break;
      }
    }
  }
  return false;
}

bool isGraceful(DisconnectReason reason) {
  return reason != DisconnectReason::ProtocolError && reason != DisconnectReason::RateLimited &&
         reason != DisconnectReason::TooManyConnections && reason != DisconnectReason::QueueOverflow;
}

}  // namespace

EnetServer::EnetServer(const ServerConfig& config) : config_(config) { initEnetOnce(); }

EnetServer::~EnetServer() {
  shutdown();
  for (ENetHost* h : hosts_) enet_host_destroy(h);
}

double EnetServer::now() const { return steadySeconds() - startTime_; }

bool EnetServer::start(std::string& error) {
  if (!validateConfig(config_, error)) return false;
  ENetAddress address{};
  if (enet_address_set_host_ip(&address, config_.bindAddress.c_str()) != 0 &&
      enet_address_set_host(&address, config_.bindAddress.c_str()) != 0) {
    error = fmt::format("cannot resolve bind address '{}'", config_.bindAddress);
    return false;
  }
  const std::size_t peers = static_cast<std::size_t>(config_.peersPerHost);
  // With an ephemeral first port, the following ones may be taken: try a few bases.
  for (int attempt = 0; attempt < 20 && hosts_.empty(); ++attempt) {
    std::uint16_t base = config_.port;
    for (int h = 0; h < config_.hostCount; ++h) {
      address.port = static_cast<enet_uint16>(h == 0 ? base : base + h);
      ENetHost* host = enet_host_create(&address, peers, kChannelCount, 0, 0);
      if (!host) break;
      // ENet would otherwise reassemble packets of up to 32 MB per peer before we see them.
      host->maximumPacketSize = 2 * kMaxClientMessageSize;
      host->maximumWaitingData = 64 * 1024;
      // ENet refuses a connect from an address that already holds this many slots (handshakes
      // under way count) before it gives one. One above our own limit, so that the first
      // connection too many is told why (TooManyConnections) instead of timing out.
      host->duplicatePeers = static_cast<std::size_t>(config_.maxConnectionsPerAddress) + 1;
      host->intercept = &EnetServer::interceptDatagram;
      // Thousands of clients can burst at once; the kernel clamps these to its maximum.
      enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, 8 * 1024 * 1024);
      enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, 8 * 1024 * 1024);
      if (h == 0 && base == 0) {
        ENetAddress bound{};
        enet_socket_get_address(host->socket, &bound);
        base = bound.port;
      }
      hosts_.push_back(host);
      ports_.push_back(static_cast<std::uint16_t>(h == 0 ? base : base + h));
    }
    if (static_cast<int>(hosts_.size()) != config_.hostCount) {
      for (ENetHost* h : hosts_) enet_host_destroy(h);
      hosts_.clear();
      ports_.clear();
      if (config_.port != 0) break;
    }
  }
  if (hosts_.empty()) {
    error = fmt::format("cannot bind {} UDP port(s) from {}:{}", config_.hostCount, config_.bindAddress,
                        config_.port);
    return false;
  }
  peers_.assign(hosts_.size() * peers, nullptr);
  dirty_.assign(hosts_.size(), 0);
  handshakeUntil_.assign(hosts_.size(), 0.0);
  pendingSince_.assign(peers_.size(), 0.0);
  overQueue_.assign(peers_.size(), 0);
  overSince_.assign(peers_.size(), 0.0);
  core_ = std::make_unique<RoomServer>(config_, *this, peers_.size());
  core_->setHostPorts(ports_);
  startTime_ = steadySeconds();
  // One loop of several: the group says where clients greet.
  spdlog::log(config_.threads > 1 ? spdlog::level::debug : spdlog::level::info,
              "eleven-server listening on {} port(s) {}..{} ({} peers each)", config_.bindAddress,
              ports_.front(), ports_.back(), peers);
  return true;
}

void EnetServer::step(int maxWaitMs) {
  if (hosts_.empty()) return;
  // Under load, let datagrams gather for a moment so that each pass over ENet's peer slots
  // serves many of them; a quiet server answers at once.
  const double sinceLast = steadySeconds() - lastStep_;
  if (sinceLast < kMinStepSeconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(kMinStepSeconds - sinceLast));
  }
  lastStep_ = steadySeconds();
  ENetSocketSet readable;
  ENET_SOCKETSET_EMPTY(readable);
  ENetSocket maxSocket = 0;
  for (ENetHost* h : hosts_) {
    ENET_SOCKETSET_ADD(readable, h->socket);
    if (h->socket > maxSocket) maxSocket = h->socket;
  }
  enet_socketset_select(maxSocket, &readable, nullptr, static_cast<enet_uint32>(maxWaitMs));

  const double t = now();
  stepTime_ = t;
  current_ = this;
  // A pass over a host walks all of its peer slots, so only hosts with traffic are serviced
  // at once; every host still gets a pass often enough for ENet's resends, pings and timeouts.
  const bool timersDue = t - lastFullService_ >= kTimerServiceSeconds;
  if (timersDue) lastFullService_ = t;
  for (std::size_t hi = 0; hi < hosts_.size(); ++hi) {
    ENetHost* host = hosts_[hi];
    if (!timersDue && !ENET_SOCKETSET_CHECK(readable, host->socket)) continue;
    int budget = kReadBudget;
    if (t < handshakeUntil_[hi]) {
      // While connections are being set up, service with an event: ENet then marks a peer
      // connected at once, and data arriving right behind its handshake is not refused.
      // A call that brings no event may have ended at an unreadable datagram: drop those and
      // go on while anything readable waits.
      ENetEvent event;
      for (int n = 0; n < 8192 && budget > 0; ++n) {
        if (enet_host_service(host, &event, 0) > 0) {
          handleEvent(hi, event, t);
          continue;
        }
        --budget;
        if (!skipUnreadable(host->socket, budget, dropped_)) break;
      }
      continue;
    }
    // Servicing without an event lets ENet take in up to 256 datagrams per pass and queue
    // their events, instead of one datagram (and a walk over every peer slot) per event.
    // A pass also ends at an unreadable datagram, so the loop drops those and goes on until
    // the socket is drained or the budget spent.
    for (int pass = 0; pass < 64; ++pass) {
      const bool readable = skipUnreadable(host->socket, budget, dropped_);
      if (!readable && pass > 0) break;
      enet_host_service(host, nullptr, 0);
      budget -= 256;
      ENetEvent event;
      while (enet_host_check_events(host, &event) > 0) handleEvent(hi, event, t);
      if (!readable || budget <= 0) break;
    }
  }
  if (t - lastHandshakeScan_ >= kHandshakeScanSeconds) {
    expireHandshakes(t);
    checkQueues(t);
  }
  core_->tick(t);
  current_ = nullptr;
  for (std::size_t hi = 0; hi < hosts_.size(); ++hi) {
    if (dirty_[hi]) enet_host_flush(hosts_[hi]);
    dirty_[hi] = 0;
  }
  publish();
}

void EnetServer::handleEvent(std::size_t hi, ENetEvent& event, double t) {
  ENetHost* host = hosts_[hi];
  const ConnId id = static_cast<ConnId>(hi * static_cast<std::size_t>(config_.peersPerHost) +
                                        static_cast<std::size_t>(event.peer - host->peers));
  switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
      peers_[id] = event.peer;
      enet_peer_timeout(event.peer, 0, static_cast<enet_uint32>(config_.peerTimeoutMs / 2),
                        static_cast<enet_uint32>(config_.peerTimeoutMs));
      // Records are small and periodic: ENet's loss-avoidance throttle would only drop them
      // when loopback or LAN jitter looks like congestion.
      enet_peer_throttle_configure(event.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, 0, 0);
      // Keep-alive pings of idle peers: every 2 s instead of ENet's 0.5 s is plenty against a
      // timeout of several seconds, and quarters the idle traffic of a full server.
      enet_peer_ping_interval(event.peer, kPingIntervalMs);
      core_->onConnect(id, event.peer->address.host, static_cast<int>(hi), t);
      break;
    case ENET_EVENT_TYPE_RECEIVE:
      core_->onReceive(id, {event.packet->data, event.packet->dataLength}, t);
      enet_packet_destroy(event.packet);
      break;
    case ENET_EVENT_TYPE_DISCONNECT:
      core_->onDisconnect(id);
      peers_[id] = nullptr;
      overQueue_[id] = 0;
      overSince_[id] = 0;
      break;
    case ENET_EVENT_TYPE_NONE:
      break;
  }
}

// Sees every datagram before ENet does. A connect request (sent before the server has given
// the peer an id) is refused while its address has too many handshakes under way; one let
// through puts the host in handshake mode for a while.
int EnetServer::interceptDatagram(ENetHost* host, ENetEvent*) {
  if (!current_ || host->receivedDataLength < 2) return 0;
  const enet_uint16 header = static_cast<enet_uint16>((host->receivedData[0] << 8) | host->receivedData[1]);
  const enet_uint16 peerId =
      header &
      static_cast<enet_uint16>(~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK));
  if (peerId != ENET_PROTOCOL_MAXIMUM_PEER_ID) return 0;
  const std::size_t commandAt = (header & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
  if (host->receivedDataLength <= commandAt ||
      (host->receivedData[commandAt] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT) {
    return 0;
  }
  for (std::size_t i = 0; i < current_->hosts_.size(); ++i) {
    if (current_->hosts_[i] != host) continue;
    if (!current_->admitConnect(i)) {
      ++current_->dropped_;
      return 1;  // dropped unseen by ENet
    }
    current_->handshakeUntil_[i] = current_->stepTime_ + kHandshakeSeconds;
  }
  return 0;
}

// Counts the connect request of the datagram being read against its address. The count is
// an upper bound between scans (a repeated request counts again) and exact after each.
bool EnetServer::admitConnect(std::size_t hi) {
  int& pending = pendingByAddress_[hosts_[hi]->receivedAddress.host];
  if (pending >= config_.maxPendingPerAddress) return false;
  ++pending;
  return true;
}

// Frees the slots of handshakes left unacknowledged for too long and recounts the ones under
// way per address. ENet itself would keep resending its answer for up to half a minute.
void EnetServer::expireHandshakes(double t) {
  lastHandshakeScan_ = t;
  pendingByAddress_.clear();
  const std::size_t perHost = static_cast<std::size_t>(config_.peersPerHost);
  for (std::size_t hi = 0; hi < hosts_.size(); ++hi) {
    ENetHost* host = hosts_[hi];
    for (std::size_t i = 0; i < host->peerCount; ++i) {
      ENetPeer& peer = host->peers[i];
      double& since = pendingSince_[hi * perHost + i];
      if (peer.state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) {
        since = 0;
        continue;
      }
      if (since == 0) since = t;
      if (t - since > config_.pendingConnectTimeout) {
        enet_peer_reset(&peer);  // never connected: no event, the slot is free again
        since = 0;
        continue;
      }
      ++pendingByAddress_[peer.address.host];
    }
  }
}

namespace {

// What waits in one ENet command list, counted up to the given bounds.
void addQueued(ENetList& list, std::size_t& packets, std::size_t& bytes, std::size_t maxPackets,
               std::size_t maxBytes) {
  for (ENetListIterator it = enet_list_begin(&list); it != enet_list_end(&list); it = enet_list_next(it)) {
    if (packets > maxPackets || bytes > maxBytes) return;
    const auto* command = reinterpret_cast<const ENetOutgoingCommand*>(it);
    ++packets;
    bytes += command->fragmentLength + sizeof(ENetProtocol);
  }
}

}  // namespace

// Caps what waits for each client. A client that acknowledges slowly otherwise makes the
// server hold everything its room sends it, without bound.
void EnetServer::checkQueues(double t) {
  const auto maxPackets = static_cast<std::size_t>(config_.peerQueuePackets);
  const auto maxBytes = static_cast<std::size_t>(config_.peerQueueBytes);
  for (ConnId id = 0; id < peers_.size(); ++id) {
    ENetPeer* peer = peers_[id];
    if (!peer || peer->state != ENET_PEER_STATE_CONNECTED) continue;
    std::size_t packets = 0, bytes = 0;
    addQueued(peer->outgoingCommands, packets, bytes, 4 * maxPackets, 4 * maxBytes);
    addQueued(peer->sentReliableCommands, packets, bytes, 4 * maxPackets, 4 * maxBytes);
    if (packets <= maxPackets && bytes <= maxBytes) {
      overQueue_[id] = 0;
      overSince_[id] = 0;
      continue;
    }
    overQueue_[id] = 1;
    if (overSince_[id] == 0) overSince_[id] = t;
    if (packets > 4 * maxPackets || bytes > 4 * maxBytes || t - overSince_[id] > config_.peerQueueGrace) {
      spdlog::warn("client {}: {} packets, {} bytes waiting; disconnecting", id, packets, bytes);
      core_->drop(id, DisconnectReason::QueueOverflow);
      overQueue_[id] = 0;
      overSince_[id] = 0;
    }
  }
}

void EnetServer::publish() {
  const double t = now();
  if (t - lastPublish_ < 0.05) return;
  lastPublish_ = t;
  const auto& c = core_->counters();
  snapshot_.users = core_->userCount();
  if (core_->userCount() > snapshot_.peakUsers) snapshot_.peakUsers = core_->userCount();
  snapshot_.rooms = core_->roomCount();
  snapshot_.messagesIn = c.messagesIn;
  snapshot_.messagesOut = c.messagesOut;
  snapshot_.bytesIn = c.bytesIn;
  snapshot_.bytesOut = c.bytesOut;
  snapshot_.kicked = c.kicked;
  snapshot_.droppedDatagrams = dropped_;
  snapshot_.droppedUnreliable = droppedUnreliable_;
  snapshot_.cpuSeconds = threadCpuSeconds();
}

void EnetServer::run(const std::atomic<bool>& stop) {
  while (!stop.load(std::memory_order_relaxed)) step(5);
  shutdown();
}

void EnetServer::shutdown() {
  if (shutDown_ || hosts_.empty()) return;
  shutDown_ = true;
  for (ENetPeer*& p : peers_) {
    if (p) enet_peer_disconnect(p, static_cast<enet_uint32>(DisconnectReason::ServerShutdown));
  }
  for (ENetHost* h : hosts_) enet_host_flush(h);
  // Give the goodbyes a moment to be acknowledged; bounded.
  const double until = steadySeconds() + 0.2;
  while (steadySeconds() < until) {
    bool any = false;
    for (ENetHost* h : hosts_) {
      ENetEvent e;
      while (enet_host_service(h, &e, 1) > 0) {
        if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
      }
      for (std::size_t i = 0; i < h->peerCount; ++i) {
        if (h->peers[i].state != ENET_PEER_STATE_DISCONNECTED) any = true;
      }
    }
    if (!any) break;
  }
  for (ENetHost* h : hosts_) {
    for (std::size_t i = 0; i < h->peerCount; ++i) enet_peer_reset(&h->peers[i]);
  }
  peers_.assign(peers_.size(), nullptr);
}

void EnetServer::send(ConnId to, Channel channel, std::span<const std::uint8_t> bytes) {
  if (to >= peers_.size() || !peers_[to]) return;
  if (channel == Channel::Unreliable && overQueue_[to]) {
    ++droppedUnreliable_;
    return;
  }
  const enet_uint32 flags = channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
  if (packet && enet_peer_send(peers_[to], static_cast<enet_uint8>(channel), packet) < 0) {
    enet_packet_destroy(packet);
  }
  dirty_[to / static_cast<std::size_t>(config_.peersPerHost)] = 1;
}

void EnetServer::broadcast(std::span<const ConnId> to, Channel channel, std::span<const std::uint8_t> bytes) {
  if (to.size() == 1) {
    send(to[0], channel, bytes);
    return;
  }
  const enet_uint32 flags = channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
  if (!packet) return;
  for (ConnId c : to) {
    if (c < peers_.size() && peers_[c]) {
      if (channel == Channel::Unreliable && overQueue_[c]) {
        ++droppedUnreliable_;
        continue;
      }
      enet_peer_send(peers_[c], static_cast<enet_uint8>(channel), packet);
      dirty_[c / static_cast<std::size_t>(config_.peersPerHost)] = 1;
    }
  }
  if (packet->referenceCount == 0) enet_packet_destroy(packet);
}

void EnetServer::disconnect(ConnId who, DisconnectReason reason) {
  if (who >= peers_.size() || !peers_[who]) return;
  dirty_[who / static_cast<std::size_t>(config_.peersPerHost)] = 1;
  if (isGraceful(reason)) {
    enet_peer_disconnect_later(peers_[who], static_cast<enet_uint32>(reason));
  } else {
    enet_peer_disconnect(peers_[who], static_cast<enet_uint32>(reason));
  }
}

}  // namespace server
