/*
 * A single worker thread polls the client-facing socket and the upstream sockets, and hands each
 * datagram it reads to a step that either discards it or queues it under its due time. The same
 * loop then sends whatever has come due. Sockets, flows, queue and random generator belong to that
 * thread while it runs, so there is no lock; other threads read only the port, fixed before the
 * thread starts, and the atomic counters.
 */
#pragma once
// A UDP relay on loopback between game clients and the room service that delays, jitters and
// drops datagrams each way, so that an online match can be played at a phone's conditions.
// Each client address gets its own upstream socket, so the service sees separate peers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace testutil {

class LossyRelay {
 public:
  struct Conditions {
    double delayMs = 75;   // one way
    double jitterMs = 10;  // one way, uniform in [-jitter, +jitter]
    double loss = 0.02;    // one way
    std::uint32_t seed = 1;
  };

  LossyRelay(std::uint16_t servicePort, Conditions c) : conditions_(c), rng_(c.seed) {
    service_ = address(servicePort);
    listen_ = openSocket(0);
    sockaddr_in a{};
    socklen_t n = sizeof a;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    // Started last, because the loop uses the listening socket and service address set above.
    thread_ = std::thread([this] { run(); });
  }
  ~LossyRelay() {
    stop_ = true;
    // Joined before the sockets are closed, since the loop still polls and sends on them.
    // Datagrams still queued are discarded.
    thread_.join();
    for (auto& f : flows_) close(f.upstream);
    close(listen_);
  }
  LossyRelay(const LossyRelay&) = delete;
  LossyRelay& operator=(const LossyRelay&) = delete;

  std::uint16_t port() const { return port_; }
  std::int64_t dropped() const { return dropped_; }
  std::int64_t relayed() const { return relayed_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Flow {
    sockaddr_in client;
    int upstream;
  };
  struct Datagram {
    int socket;
    sockaddr_in to;
    std::vector<std::uint8_t> bytes;
  };

  static sockaddr_in address(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  // Port 0 lets the system pick a free port, which the constructor reads back with getsockname.
  static int openSocket(std::uint16_t port) {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) throw std::runtime_error("relay: no socket");
    sockaddr_in a = address(port);
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
      throw std::runtime_error("relay: cannot bind");
    return s;
  }
  static bool same(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
  }

  // Drops or schedules one datagram.
  void pass(int socket, const sockaddr_in& to, const std::uint8_t* data, std::size_t size) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // The draw is at least 0, so a loss of 0 drops nothing.
    if (u(rng_) < conditions_.loss) {
      ++dropped_;
      return;
    }
    // With the defaults, a draw of 0.25 gives 75 + (0.5 - 1) * 10 = 70 ms.
    const double ms = conditions_.delayMs + (u(rng_) * 2.0 - 1.0) * conditions_.jitterMs;
    const auto due = Clock::now() + std::chrono::microseconds(static_cast<std::int64_t>(ms * 1000.0));
    queue_.emplace(due, Datagram{socket, to, std::vector<std::uint8_t>(data, data + size)});
  }

  void run() {
    std::vector<std::uint8_t> buffer(65536);
    while (!stop_) {
      std::vector<pollfd> fds{{listen_, POLLIN, 0}};
      for (auto& f : flows_) fds.push_back({f.upstream, POLLIN, 0});
      // The 1 ms timeout lets queued datagrams go out and the stop flag be seen even when no
      // traffic arrives.
      poll(fds.data(), fds.size(), 1);
      for (std::size_t i = 0; i < fds.size(); ++i) {
        if (!(fds[i].revents & POLLIN)) continue;
        sockaddr_in from{};
        socklen_t n = sizeof from;
        const ssize_t got =
            recvfrom(fds[i].fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &n);
        if (got <= 0) continue;
        if (i == 0) {
          Flow* flow = nullptr;
          for (auto& f : flows_)
            if (same(f.client, from)) flow = &f;
          if (!flow) {
            flows_.push_back({from, openSocket(0)});
            // Taken after the push, which may move the vector's elements. The new socket is polled
            // from the next pass on, as fds is already built.
            flow = &flows_.back();
          }
          pass(flow->upstream, service_, buffer.data(), static_cast<std::size_t>(got));
        } else {
          // Slot 0 is the listening socket, so slot i belongs to flow i - 1. Replies leave through
          // the listening socket, so the client sees them come from the port it sent to.
          pass(listen_, flows_[i - 1].client, buffer.data(), static_cast<std::size_t>(got));
        }
      }
      const auto now = Clock::now();
      while (!queue_.empty() && queue_.begin()->first <= now) {
        Datagram& d = queue_.begin()->second;
        sendto(d.socket, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<sockaddr*>(&d.to), sizeof d.to);
        ++relayed_;
        queue_.erase(queue_.begin());
      }
    }
  }

  Conditions conditions_;
  std::mt19937 rng_;
  sockaddr_in service_{};
  int listen_ = -1;
  std::uint16_t port_ = 0;
  std::vector<Flow> flows_;
  // Ordered by due time, so jitter can reorder datagrams; equal times are kept side by side.
  std::multimap<Clock::time_point, Datagram> queue_;
  std::atomic<bool> stop_{false};
  std::atomic<std::int64_t> dropped_{0}, relayed_{0};
  std::thread thread_;
};

}  // namespace testutil
