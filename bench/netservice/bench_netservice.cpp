// Load benchmark of the room service: N rooms of two clients, each room streaming 22 objects
// at 10 records a second and exchanging remote calls, against an in-process server on
// loopback or, with --server, a running one on any machine.
//   bench-netservice [--rooms N] [--seconds S] [--threads T] [--loops L] [--calls C] [--records R]
//                    [--server HOST:PORT] [--flood F]
// (L loops of the in-process server, as eleven-server --threads L)
// (C remote calls per client per second, R records per object per second; 0 for none;
// F datagrams per second from 127.0.0.2 during the run: empty, oversized and connect
// requests never acknowledged, in turn)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <enet/enet.h>
#include <spdlog/spdlog.h>

#include "platform/net/RoomClient.h"
#include "server/EnetServer.h"
#include "server/ServerGroup.h"

using platform::net::ClientSettings;
using platform::net::Event;
using platform::net::EventType;
using platform::net::RoomClient;
using platform::net::RpcTarget;
using platform::net::Value;

namespace {

constexpr int kObjectsPerClient = 11;  // 22 per room

double steady() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Options {
  int rooms = 25;
  double seconds = 3.0;
  int threads = 2;
  int loops = 1;                   // server loops (eleven-server --threads) of the in-process server
  double callsPerSecond = 4.0;     // per client
  double recordsPerSecond = 10.0;  // per object
  std::string serverHost;          // empty: an in-process server
  std::uint16_t serverPort = 0;
  double floodPerSecond = 0;  // hostile datagrams from another address
};

// Cheap hostile traffic from 127.0.0.2 against the in-process server: empty datagrams,
// 5,000-byte ones and ENet connect requests that are never acknowledged, in turn.
struct Flooder {
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> sent{0};
  std::thread thread;
  bool start(std::uint16_t port, double perSecond) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = inet_addr("127.0.0.2");
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
      if (fd >= 0) ::close(fd);
      return false;
    }
    thread = std::thread([this, fd, port, perSecond] {
      sockaddr_in to{};
      to.sin_family = AF_INET;
      to.sin_port = htons(port);
      to.sin_addr.s_addr = inet_addr("127.0.0.1");
      const std::vector<std::uint8_t> big(5000, 0xAB);
      struct __attribute__((packed)) {
        ENetProtocolHeader header;
        ENetProtocolConnect connect;
      } c{};
      c.header.peerID = ENET_HOST_TO_NET_16(static_cast<enet_uint16>(ENET_PROTOCOL_MAXIMUM_PEER_ID));
      c.connect.header.command = static_cast<enet_uint8>(ENET_PROTOCOL_COMMAND_CONNECT) |
                                 static_cast<enet_uint8>(ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE);
      c.connect.header.channelID = 0xFF;
      c.connect.header.reliableSequenceNumber = ENET_HOST_TO_NET_16(1);
      c.connect.mtu = ENET_HOST_TO_NET_32(1400);
      c.connect.windowSize = ENET_HOST_TO_NET_32(ENET_PROTOCOL_MAXIMUM_WINDOW_SIZE);
      c.connect.channelCount = ENET_HOST_TO_NET_32(2);
      const auto* dest = reinterpret_cast<const sockaddr*>(&to);
      const double t0 = steady();
      std::uint64_t n = 0;
      while (!stop.load(std::memory_order_relaxed)) {
        const auto due = static_cast<std::uint64_t>((steady() - t0) * perSecond);
        for (; n < due; ++n) {
          switch (n % 3) {
            case 0:
              ::sendto(fd, nullptr, 0, MSG_DONTWAIT, dest, sizeof to);
              break;
            case 1:
              ::sendto(fd, big.data(), big.size(), MSG_DONTWAIT, dest, sizeof to);
              break;
            default:
              c.connect.connectID = static_cast<enet_uint32>(n);
              ::sendto(fd, &c, sizeof c, MSG_DONTWAIT, dest, sizeof to);
          }
        }
        sent = n;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
      ::close(fd);
    });
    return true;
  }
  ~Flooder() {
    stop = true;
    if (thread.joinable()) thread.join();
  }
};

struct Member {
  std::unique_ptr<RoomClient> client;
  std::vector<std::int32_t> objects;
  double nextCall = 0;
  double nextRecord = 0;  // each client writes on its own phase, as real phones do
};

struct Worker {
  std::vector<Member> members;  // pairs: 2i creates room i, 2i+1 joins it
  std::vector<double> callLatency;
  std::vector<double> recordLatency;
  std::uint64_t bytes = 0;
  int failures = 0;
  int ready = 0;
  int held = 0;       // clients still connected at the end
  int lost[16] = {};  // connections lost, by reason
};

void drain(Member& m, Worker& w, bool measuring) {
  m.client->service();
  Event e;
  while (m.client->poll(e)) {
    if (e.type == EventType::Disconnected || e.type == EventType::ConnectFailed) {
      ++w.lost[static_cast<int>(e.reason) % 16];
    }
    if (!measuring) continue;
    if (e.type == EventType::RpcReceived && e.args.size() == 2) {
      w.callLatency.push_back(steady() - std::get<double>(e.args[1]));
    } else if (e.type == EventType::StreamRecord && e.args.size() == 4) {
      w.recordLatency.push_back(steady() - std::get<double>(e.args[3]));
    } else if (e.type == EventType::Disconnected || e.type == EventType::ConnectFailed) {
      ++w.failures;
    }
  }
}

// Connects, pairs up and creates the objects; bounded by `deadline`.
void setUp(Worker& w, int firstRoom, double deadline) {
  // Connect in waves, as users arrive in practice, retrying the few that fail.
  std::size_t next = 0;
  while (steady() < deadline) {
    int connecting = 0;
    bool allConnected = next == w.members.size();
    for (std::size_t i = 0; i < next; ++i) {
      auto& m = w.members[i];
      drain(m, w, false);
      if (m.client->state() == platform::net::ClientState::Disconnected) m.client->connect("bench");
      connecting += m.client->isConnecting();
      allConnected = allConnected && m.client->isConnected();
    }
    while (connecting < 32 && next < w.members.size()) {
      w.members[next++].client->connect("bench");
      ++connecting;
    }
    if (allConnected) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (std::size_t i = 0; i < w.members.size(); i += 2) {
    w.members[i].client->createRoom("bench-" + std::to_string(firstRoom + static_cast<int>(i / 2)), 2);
  }
  std::vector<bool> joinSent(w.members.size(), false);
  while (steady() < deadline) {
    bool done = true;
    for (std::size_t i = 0; i < w.members.size(); ++i) {
      auto& m = w.members[i];
      drain(m, w, false);
      if (i % 2 == 1 && !joinSent[i] && w.members[i - 1].client->inRoom()) {
        joinSent[i] = m.client->joinRoom(w.members[i - 1].client->roomName());
      }
      done = done && m.client->inRoom() && m.client->playerCount() == 2;
    }
    if (done) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (auto& m : w.members) {
    if (!m.client->inRoom()) continue;
    for (int k = 0; k < kObjectsPerClient; ++k) {
      m.objects.push_back(m.client->instantiate("Player", {k * 2.0f, 0.0f, -10.0f}, {1, 0, 0, 0}));
    }
    ++w.ready;
  }
}

void play(Worker& w, const Options& o, double start, double measureFrom, double end) {
  std::uint64_t bytesAtStart = 0;
  bool measuring = false;
  for (std::size_t i = 0; i < w.members.size(); ++i) {
    w.members[i].nextRecord = start + 0.1 * static_cast<double>((i * 37) % 100) / 100.0;
    w.members[i].nextCall = start + 0.25 * static_cast<double>((i * 53) % 100) / 100.0;
  }
  while (steady() < end) {
    const double now = steady();
    if (!measuring && now >= measureFrom) {
      measuring = true;
      for (auto& m : w.members) bytesAtStart += m.client->bytesSent() + m.client->bytesReceived();
    }
    for (auto& m : w.members) {
      drain(m, w, measuring);
      if (!m.client->inRoom()) continue;
      if (o.recordsPerSecond > 0 && now >= m.nextRecord) {
        m.nextRecord = std::max(m.nextRecord + 1.0 / o.recordsPerSecond, now);
        const float t = static_cast<float>(now - start);
        for (std::int32_t id : m.objects) {
          m.client->writeRecord(id, {Value(glm::vec3(std::sin(t + id), 0.0f, std::cos(t))),
                                     Value(glm::quat(1, 0, 0, 0)), Value(42), Value(steady())});
        }
        m.client->flushRecords();
      }
      if (o.callsPerSecond > 0 && now >= m.nextCall) {
        m.nextCall = now + 1.0 / o.callsPerSecond;
        m.client->rpc(m.objects.empty() ? 1 : m.objects[0], RpcTarget::Others, "transOwner",
                      {Value(std::string("Player7")), Value(steady())});
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  std::uint64_t bytesAtEnd = 0;
  for (auto& m : w.members) {
    bytesAtEnd += m.client->bytesSent() + m.client->bytesReceived();
    w.held += m.client->isConnected();
  }
  w.bytes = bytesAtEnd - bytesAtStart;
}

double percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

// "HOST:PORT" with a port of 1..65535.
bool parseServer(const std::string& text, Options& o) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  const std::string port = text.substr(colon + 1);
  char* end = nullptr;
  const long p = std::strtol(port.c_str(), &end, 10);
  if (port.empty() || *end != '\0' || p < 1 || p > 65535) return false;
  o.serverHost = text.substr(0, colon);
  o.serverPort = static_cast<std::uint16_t>(p);
  return true;
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return false;
    const char* v = argv[++i];
    if (a == "--rooms") {
      o.rooms = std::atoi(v);
    } else if (a == "--seconds") {
      o.seconds = std::atof(v);
    } else if (a == "--threads") {
      o.threads = std::atoi(v);
    } else if (a == "--loops") {
      o.loops = std::atoi(v);
    } else if (a == "--calls") {
      o.callsPerSecond = std::atof(v);
    } else if (a == "--records") {
      o.recordsPerSecond = std::atof(v);
    } else if (a == "--server") {
      if (!parseServer(v, o)) return false;
    } else if (a == "--flood") {
      o.floodPerSecond = std::atof(v);
    } else {
      return false;
    }
  }
  return o.rooms >= 1 && o.rooms <= 20'000 && o.seconds > 0 && o.seconds <= 600 && o.threads >= 1 &&
         o.threads <= 64 && o.loops >= 1 && o.loops <= 64 && o.callsPerSecond >= 0 &&
         o.recordsPerSecond >= 0 && o.floodPerSecond >= 0 && (o.floodPerSecond == 0 || o.serverHost.empty());
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(
        stderr,
        "usage: bench-netservice [--rooms N] [--seconds S] [--threads T] [--loops L] [--calls C] [--records "
        "R]\n"
        "                        [--server HOST:PORT] [--flood F]\n"
        "  --server HOST:PORT  drive a running eleven-server instead of an in-process one (it must\n"
        "                      allow 2N connections and 32 handshakes per client thread at once from\n"
        "                      this address: maxConnectionsPerAddress, maxPendingPerAddress)\n"
        "  --flood F           F hostile datagrams a second from 127.0.0.2 (empty, oversized,\n"
        "                      unacknowledged connects) at the in-process server during the run\n");
    return 2;
  }
  spdlog::set_level(spdlog::level::warn);
  const int users = 2 * o.rooms;

  // Every client holds a socket: raise the descriptor limit as far as allowed.
  rlimit lim{};
  getrlimit(RLIMIT_NOFILE, &lim);
  lim.rlim_cur = lim.rlim_max;
  setrlimit(RLIMIT_NOFILE, &lim);
  if (lim.rlim_cur < static_cast<rlim_t>(users + 64)) {
    std::fprintf(stderr, "descriptor limit %lu too low for %d clients\n",
                 static_cast<unsigned long>(lim.rlim_cur), users);
    return 1;
  }

  server::ServerConfig config;
  config.port = 0;
  config.usersPerHost = 1000;
  config.peersPerHost = 1100;
  const int usersPerLoop = (users + o.loops - 1) / o.loops;
  config.hostCount = (usersPerLoop + config.usersPerHost - 1) / config.usersPerHost;
  // With several loops newcomers greet on the first loop's greeting host before they are
  // spread: it sees a share of all of them at once.
  if (o.loops > 1) config.peersPerHost = std::min(4095, std::max(config.peersPerHost, users / 4 + 200));
  config.maxConnectionsPerAddress = users + 16;  // every client comes from this address
  config.maxPendingPerAddress = users + 16;
  config.statsInterval = 0;
  config.threads = o.loops;
  // The in-process server, unless a running one is named.
  std::unique_ptr<server::ServerGroup> srv;
  std::atomic<bool> stopServer{false};
  std::thread serverThread;
  struct StopServer {
    std::atomic<bool>& flag;
    std::thread& thread;
    ~StopServer() {
      flag = true;
      if (thread.joinable()) thread.join();
    }
  } stopAtEnd{stopServer, serverThread};
  const bool remote = !o.serverHost.empty();
  if (!remote) {
    srv = std::make_unique<server::ServerGroup>(config);
    std::string error;
    if (!srv->start(error)) {
      std::fprintf(stderr, "cannot start the server: %s\n", error.c_str());
      return 1;
    }
    serverThread = std::thread([&] { srv->run(stopServer); });
  }

  const int threads = std::min(o.threads, o.rooms);
  std::vector<Worker> workers(static_cast<std::size_t>(threads));
  std::vector<int> firstRoom(workers.size());
  for (int r = 0, t = 0; r < o.rooms; ++r, t = (t + 1) % threads) {
    for (int k = 0; k < 2; ++k) {
      ClientSettings s;
      if (remote) s.serverHost = o.serverHost;
      s.serverPort = remote ? o.serverPort : srv->port();
      s.userName = "bench";
      s.connectTimeout = 20;
      auto client = std::make_unique<RoomClient>(s);
      client->setAutoJoinLobby(false);  // as the game's matchmaking window does
      workers[static_cast<std::size_t>(t)].members.push_back(Member{std::move(client), {}, 0});
    }
  }
  int roomBase = 0;
  for (std::size_t t = 0; t < workers.size(); ++t) {
    firstRoom[t] = roomBase;
    roomBase += static_cast<int>(workers[t].members.size() / 2);
  }

  const double setupDeadline = steady() + 10.0 + users / 500.0;
  {
    std::vector<std::thread> pool;
    for (std::size_t t = 0; t < workers.size(); ++t) {
      pool.emplace_back([&, t] { setUp(workers[t], firstRoom[t], setupDeadline); });
    }
    for (auto& th : pool) th.join();
  }
  int ready = 0;
  for (auto& w : workers) ready += w.ready;

  const double start = steady();
  const double warmUp = std::min(1.0, o.seconds / 3);
  const double measureFrom = start + warmUp;
  const double end = start + warmUp + o.seconds;
  // A remote server's figures are not at hand: its users are counted by the clients, its CPU
  // share is not measured.
  std::vector<const server::ServerSnapshot*> loops;
  if (!remote)
    for (std::size_t l = 0; l < srv->loopCount(); ++l) loops.push_back(&srv->loop(l).snapshot());
  const bool snap = !loops.empty();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  std::vector<double> cpu0(loops.size()), cpu1(loops.size());
  std::vector<std::uint64_t> heldBy(loops.size());
  std::uint64_t held = 0;
  Flooder flood;
  if (o.floodPerSecond > 0 && !flood.start(srv->port(), o.floodPerSecond)) {
    std::fprintf(stderr, "cannot bind 127.0.0.2 for the flood\n");
    return 1;
  }
  {
    std::vector<std::thread> pool;
    for (auto& w : workers) pool.emplace_back([&] { play(w, o, start, measureFrom, end); });
    std::this_thread::sleep_until(std::chrono::steady_clock::now() +
                                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(measureFrom - steady())));
    for (std::size_t l = 0; l < loops.size(); ++l) cpu0[l] = loops[l]->cpuSeconds.load();
    std::this_thread::sleep_until(std::chrono::steady_clock::now() +
                                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(end - steady() - 0.06)));
    for (std::size_t l = 0; l < loops.size(); ++l) {
      cpu1[l] = loops[l]->cpuSeconds.load();
      heldBy[l] = loops[l]->users.load();
      held += heldBy[l];
    }
    for (auto& th : pool) th.join();
  }
  if (!snap)
    for (auto& w : workers) held += static_cast<std::uint64_t>(w.held);

  std::vector<double> calls, records;
  std::uint64_t bytes = 0;
  int failures = 0;
  for (auto& w : workers) {
    calls.insert(calls.end(), w.callLatency.begin(), w.callLatency.end());
    records.insert(records.end(), w.recordLatency.begin(), w.recordLatency.end());
    bytes += w.bytes;
    failures += w.failures;
  }
  const double measured = end - measureFrom;
  auto share = [&](std::size_t l) { return (cpu1[l] - cpu0[l]) / std::max(1e-9, measured - 0.06); };
  double cpuShare = 0;
  for (std::size_t l = 0; l < loops.size(); ++l) cpuShare += share(l);
  std::printf("bench-netservice: %d rooms, %d clients, %.1f s measured, %d client threads\n", o.rooms, users,
              measured, threads);
  std::printf("  users held by the server     %llu (rooms ready %d of %d)\n",
              static_cast<unsigned long long>(held), ready / 2, o.rooms);
  if (snap) {
    std::printf("  server CPU                   %.1f %% of one core, %.1f us per room per second\n",
                cpuShare * 100, cpuShare * 1e6 / o.rooms);
    if (loops.size() > 1) {
      for (std::size_t l = 0; l < loops.size(); ++l) {
        std::printf("    loop %-2zu                    %llu users, %.1f %% of one core\n", l,
                    static_cast<unsigned long long>(heldBy[l]), share(l) * 100);
      }
    }
  } else {
    std::printf("  server CPU                   not measured (the server at %s:%u)\n", o.serverHost.c_str(),
                static_cast<unsigned>(o.serverPort));
  }
  std::printf("  bytes per client per second  %.0f (UDP, sent + received)\n",
              static_cast<double>(bytes) / users / measured);
  std::printf("  records relayed              %zu, latency median %.3f ms, p99 %.3f ms\n", records.size(),
              percentile(records, 0.5) * 1e3, percentile(records, 0.99) * 1e3);
  std::printf("  remote calls relayed         %zu, latency median %.3f ms, p99 %.3f ms\n", calls.size(),
              percentile(calls, 0.5) * 1e3, percentile(calls, 0.99) * 1e3);
  std::printf("  disconnects during the run   %d\n", failures);
  if (o.floodPerSecond > 0) {
    flood.stop = true;
    std::printf("  flood from 127.0.0.2         %.0f datagrams/s (empty, oversized, half-open)\n",
                static_cast<double>(flood.sent.load()) / (end - start));
  }
  int lost[16] = {};
  for (auto& w : workers)
    for (int i = 0; i < 16; ++i) lost[i] += w.lost[i];
  for (int i = 0; i < 16; ++i) {
    if (lost[i] > 0) {
      std::printf(
          "  connections lost (%s)  %d\n",
          platform::net::protocol::toString(static_cast<platform::net::protocol::DisconnectReason>(i)),
          lost[i]);
    }
  }
  if (snap)
    std::printf("  (latency: sender's write to receiver's poll on loopback, client polling included)\n");
  else
    std::printf(
        "  (latency: sender's write to receiver's poll through the server, client polling included)\n");
  return 0;
}
