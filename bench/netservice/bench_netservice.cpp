// Load benchmark of the room service: N rooms of two clients, each room streaming 22 objects
// at 10 records a second and exchanging remote calls, against an in-process server on
// loopback or, with --server, a running one on any machine.
//   bench-netservice [--rooms N] [--seconds S] [--warm-up W] [--threads T] [--loops L] [--calls C] [--records
//   R]
//                    [--procs P] [--prefix NAME] [--server HOST:PORT [--server-pid PID]] [--flood F]
// (L loops of the in-process server, as eleven-server --threads L; P client processes of T
// threads each)
// (C remote calls per client per second, R records per object per second; 0 for none;
// F datagrams per second from 127.0.0.2 during the run: empty, oversized and connect
// requests never acknowledged, in turn)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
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
  double warmUp = -1;  // seconds played before measuring; below 0: a third of the run, at most 1
  int threads = 2;
  int loops = 1;                   // server loops (eleven-server --threads) of the in-process server
  double callsPerSecond = 4.0;     // per client
  double recordsPerSecond = 10.0;  // per object
  std::string serverHost;          // empty: an in-process server
  std::uint16_t serverPort = 0;
  double floodPerSecond = 0;  // hostile datagrams from another address
  int serverPid = 0;          // the running server's process, when it is on this machine
  int procs = 1;              // client processes
  std::string prefix = "bench";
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

// Latencies, kept as a histogram so that many client threads and processes can be added up:
// 1 µs steps below 1 ms, then 64 steps per doubling (1.6 % apart).
struct Histogram {
  static constexpr int kLinear = 1024;
  static constexpr int kSteps = 64;
  static constexpr int kDoublings = 22;  // up to 2^32 µs
  static constexpr int kBuckets = kLinear + kDoublings * kSteps;
  std::array<std::uint64_t, kBuckets> counts{};
  std::uint64_t total = 0;

  static int bucket(double seconds) {
    const double us = std::max(0.0, seconds * 1e6);
    if (us < kLinear) return static_cast<int>(us);
    const auto v = static_cast<std::uint64_t>(std::min(us, 4e9));
    const int e = 63 - __builtin_clzll(v);  // 10 and up
    const int step = static_cast<int>((v >> (e - 6)) & (kSteps - 1));
    return std::min(kLinear + (e - 10) * kSteps + step, kBuckets - 1);
  }
  // The middle of a bucket, in seconds.
  static double middle(int b) {
    if (b < kLinear) return (b + 0.5) * 1e-6;
    const int e = (b - kLinear) / kSteps + 10;
    const int step = (b - kLinear) % kSteps;
    return (std::ldexp(1.0 + step / 64.0, e) + std::ldexp(0.5, e - 6)) * 1e-6;
  }
  void add(double seconds) {
    ++counts[static_cast<std::size_t>(bucket(seconds))];
    ++total;
  }
  void merge(const Histogram& o) {
    for (std::size_t i = 0; i < counts.size(); ++i) counts[i] += o.counts[i];
    total += o.total;
  }
  double percentile(double p) const {
    if (total == 0) return 0;
    const auto rank = static_cast<std::uint64_t>(p * static_cast<double>(total - 1));
    std::uint64_t seen = 0;
    for (int b = 0; b < kBuckets; ++b) {
      seen += counts[static_cast<std::size_t>(b)];
      if (seen > rank) return middle(b);
    }
    return middle(kBuckets - 1);
  }
};

// What a set of clients measured; plain data, so that a client process can hand it over
// through a pipe as it is.
struct Totals {
  int ready = 0;  // clients in a full room with their objects made
  int held = 0;   // clients still connected at the end
  int failures = 0;
  int lost[16] = {};  // connections lost, by reason
  std::uint64_t bytes = 0;
  Histogram calls, records;

  void add(const Totals& o) {
    ready += o.ready;
    held += o.held;
    failures += o.failures;
    for (int i = 0; i < 16; ++i) lost[i] += o.lost[i];
    bytes += o.bytes;
    calls.merge(o.calls);
    records.merge(o.records);
  }
};

struct Member {
  std::unique_ptr<RoomClient> client;
  std::vector<std::int32_t> objects;
  double nextCall = 0;
  double nextRecord = 0;  // each client writes on its own phase, as real phones do
  bool refused = false;   // a create or join was refused
};

struct Worker {
  std::vector<Member> members;  // pairs: 2i creates room i, 2i+1 joins it
  int firstRoom = 0;
  Totals totals;
};

void drain(Member& m, Totals& t, bool measuring) {
  m.client->service();
  Event e;
  while (m.client->poll(e)) {
    if (e.type == EventType::Disconnected || e.type == EventType::ConnectFailed) {
      ++t.lost[static_cast<int>(e.reason) % 16];
    }
    if (e.type == EventType::CreateRoomFailed || e.type == EventType::JoinRoomFailed) m.refused = true;
    if (!measuring) continue;
    if (e.type == EventType::RpcReceived && e.args.size() == 2) {
      t.calls.add(steady() - std::get<double>(e.args[1]));
    } else if (e.type == EventType::StreamRecord && e.args.size() == 4) {
      t.records.add(steady() - std::get<double>(e.args[3]));
    } else if (e.type == EventType::Disconnected || e.type == EventType::ConnectFailed) {
      ++t.failures;
    }
  }
}

// Connects, pairs up and creates the objects; bounded by `deadline`. A client whose
// connection failed connects again, and a refused create or join is asked again a moment
// later (a room may still be on its way to another loop's lobby).
void setUp(Worker& w, const std::string& prefix, double deadline) {
  // Connect in waves, as users arrive in practice.
  std::size_t next = 0;
  while (steady() < deadline) {
    int connecting = 0;
    bool allConnected = next == w.members.size();
    for (std::size_t i = 0; i < next; ++i) {
      auto& m = w.members[i];
      drain(m, w.totals, false);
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
  std::vector<double> askAfter(w.members.size(), 0);  // when to (re)send the create or join
  while (steady() < deadline) {
    const double now = steady();
    bool done = true;
    for (std::size_t i = 0; i < w.members.size(); ++i) {
      auto& m = w.members[i];
      drain(m, w.totals, false);
      if (m.refused) {
        m.refused = false;
        askAfter[i] = now + 0.1;
      }
      if (m.client->state() == platform::net::ClientState::Disconnected) m.client->connect("bench");
      if (m.client->isConnected() && !m.client->inRoom() && now >= askAfter[i]) {
        const auto& creator = w.members[i - i % 2].client;
        const std::string name = prefix + std::to_string(w.firstRoom + static_cast<int>(i / 2));
        if (i % 2 == 0 ? m.client->createRoom(name, 2) : creator->inRoom() && m.client->joinRoom(name))
          askAfter[i] = now + 5.0;  // the answer comes well before; asked again only if it is lost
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
    ++w.totals.ready;
  }
}

// Plays as phones do: a client is serviced when its socket has something, when it is due
// to send, and on a timer pass for ENet's resends and pings; a thread asks which of its
// clients' sockets have something in one call instead of servicing each in turn.
void play(Worker& w, const Options& o, double start, double measureFrom, double end) {
  constexpr double kTimerPass = 0.25;
  std::uint64_t bytesAtStart = 0;
  bool measuring = false;
  for (std::size_t i = 0; i < w.members.size(); ++i) {
    w.members[i].nextRecord = start + 0.1 * static_cast<double>((i * 37) % 100) / 100.0;
    w.members[i].nextCall = start + 0.25 * static_cast<double>((i * 53) % 100) / 100.0;
  }
  // The sockets are registered with epoll and looked at without waiting. (Registered, each
  // datagram sent to them runs epoll's callback, and on loopback that is paid inside the
  // server's send: about 5 % of its time. A poll() over every socket costs the clients more
  // than it saves the server.)
  const int ep = ::epoll_create1(EPOLL_CLOEXEC);
  std::vector<int> sockets(w.members.size(), -1);
  auto watch = [&](std::size_t i) {
    const int fd = w.members[i].client->socketHandle();
    if (fd == sockets[i]) return;
    if (sockets[i] >= 0) ::epoll_ctl(ep, EPOLL_CTL_DEL, sockets[i], nullptr);
    sockets[i] = fd;
    if (fd < 0) return;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = i;
    ::epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
  };
  for (std::size_t i = 0; i < w.members.size(); ++i) watch(i);
  std::vector<epoll_event> ready(256);
  double lastPass = steady();
  std::size_t cursor = 0;
  while (steady() < end) {
    double now = steady();
    if (!measuring && now >= measureFrom) {
      measuring = true;
      for (auto& m : w.members) bytesAtStart += m.client->bytesSent() + m.client->bytesReceived();
    }
    // The timer pass goes round the clients a slice at a time, each once per kTimerPass, so
    // that no client waits on a long pass over all the others.
    const auto slice = static_cast<std::size_t>(
        std::ceil(static_cast<double>(w.members.size()) * (now - lastPass) / kTimerPass));
    lastPass = now;
    for (std::size_t k = 0; k < std::min(slice, w.members.size()); ++k) {
      drain(w.members[cursor], w.totals, measuring);
      watch(cursor);
      cursor = (cursor + 1) % w.members.size();
    }
    for (auto& m : w.members) {
      if (!m.client->inRoom()) continue;
      bool sent = false;
      if (o.recordsPerSecond > 0 && now >= m.nextRecord) {
        m.nextRecord = std::max(m.nextRecord + 1.0 / o.recordsPerSecond, now);
        const float t = static_cast<float>(now - start);
        for (std::int32_t id : m.objects) {
          m.client->writeRecord(id, {Value(glm::vec3(std::sin(t + id), 0.0f, std::cos(t))),
                                     Value(glm::quat(1, 0, 0, 0)), Value(42), Value(steady())});
        }
        sent = true;
      }
      if (o.callsPerSecond > 0 && now >= m.nextCall) {
        m.nextCall = now + 1.0 / o.callsPerSecond;
        m.client->rpc(m.objects.empty() ? 1 : m.objects[0], RpcTarget::Others, "transOwner",
                      {Value(std::string("Player7")), Value(steady())});
        sent = true;
      }
      if (sent) drain(m, w.totals, measuring);  // sends what was written
    }
    // Without waiting, then a sleep: a thread blocked on the sockets would be woken by each
    // of the server's sends, again paid inside the server's send on loopback.
    int n = 0;
    do {
      n = ::epoll_wait(ep, ready.data(), static_cast<int>(ready.size()), 0);
      for (int k = 0; k < n; ++k)
        drain(w.members[ready[static_cast<std::size_t>(k)].data.u64], w.totals, measuring);
    } while (n == static_cast<int>(ready.size()));
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ::close(ep);
  std::uint64_t bytesAtEnd = 0;
  for (auto& m : w.members) {
    bytesAtEnd += m.client->bytesSent() + m.client->bytesReceived();
    w.totals.held += m.client->isConnected();
  }
  w.totals.bytes = bytesAtEnd - bytesAtStart;
}

// One process's clients: `rooms` rooms named PREFIX0, PREFIX1, ..., spread over `threads`
// threads that each poll their own clients.
class ClientSet {
 public:
  ClientSet(const Options& o, int rooms, std::string prefix, const std::string& host, std::uint16_t port)
      : o_(o), prefix_(std::move(prefix)) {
    const int threads = std::max(1, std::min(o.threads, rooms));
    workers_.resize(static_cast<std::size_t>(threads));
    for (int r = 0, t = 0; r < rooms; ++r, t = (t + 1) % threads) {
      for (int k = 0; k < 2; ++k) {
        ClientSettings s;
        if (!host.empty()) s.serverHost = host;
        s.serverPort = port;
        s.userName = "bench";
        s.connectTimeout = 20;
        auto client = std::make_unique<RoomClient>(s);
        client->setAutoJoinLobby(false);  // as the game's matchmaking window does
        workers_[static_cast<std::size_t>(t)].members.push_back(Member{std::move(client), {}, 0});
      }
    }
    int roomBase = 0;
    for (auto& w : workers_) {
      w.firstRoom = roomBase;
      roomBase += static_cast<int>(w.members.size() / 2);
    }
  }

  int threads() const { return static_cast<int>(workers_.size()); }

  // Returns the clients ready to play.
  int setUp(double deadline) {
    // A thread that is done keeps its clients serviced until the others are done too.
    std::atomic<std::size_t> busy{workers_.size()};
    std::vector<std::thread> pool;
    for (auto& w : workers_) {
      pool.emplace_back([&] {
        ::setUp(w, prefix_, deadline);
        --busy;
        while (busy.load() > 0) {
          for (auto& m : w.members) drain(m, w.totals, false);
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
      });
    }
    for (auto& th : pool) th.join();
    int ready = 0;
    for (auto& w : workers_) ready += w.totals.ready;
    return ready;
  }

  // Keeps the clients serviced (acknowledgements, pings) until `fd` has something to read:
  // a process that is ready first waits for the others without its clients timing out.
  void keepAliveUntilReadable(int fd) {
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 10) == 0) {
      for (auto& w : workers_)
        for (auto& m : w.members) drain(m, w.totals, false);
    }
  }

  Totals play(double start, double measureFrom, double end) {
    std::vector<std::thread> pool;
    for (auto& w : workers_) pool.emplace_back([&] { ::play(w, o_, start, measureFrom, end); });
    for (auto& th : pool) th.join();
    Totals all;
    for (auto& w : workers_) all.add(w.totals);
    return all;
  }

 private:
  const Options& o_;
  std::string prefix_;
  std::vector<Worker> workers_;
};

// The run's timetable, the same for every client process (steady time is the machine's).
struct Timetable {
  double start = 0;
  double measureFrom = 0;
  double end = 0;
  static Timetable from(double start, const Options& o) {
    const double warmUp = o.warmUp >= 0 ? o.warmUp : std::min(1.0, o.seconds / 3);
    return {start, start + warmUp, start + warmUp + o.seconds};
  }
};

bool writeAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool readAll(int fd, void* data, std::size_t size) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// A client process, forked before the parent has any thread or server.
struct ClientProcess {
  pid_t pid = -1;
  int toChild = -1;
  int fromChild = -1;
};

struct Go {
  std::uint16_t port = 0;
  double setupDeadline = 0;
};

// The child's side: wait for the server's port, set up, report, wait for the start, play,
// report.
int runClientProcess(const Options& o, int rooms, const std::string& prefix, int in, int out) {
  Go go;
  if (!readAll(in, &go, sizeof go)) return 1;
  ClientSet set(o, rooms, prefix, o.serverHost, go.port);
  const int ready = set.setUp(go.setupDeadline);
  double start = 0;
  if (!writeAll(out, &ready, sizeof ready)) return 1;
  set.keepAliveUntilReadable(in);
  if (!readAll(in, &start, sizeof start)) return 1;
  const Timetable tt = Timetable::from(start, o);
  const auto totals = std::make_unique<Totals>(set.play(tt.start, tt.measureFrom, tt.end));
  return writeAll(out, totals.get(), sizeof(Totals)) ? 0 : 1;
}

// CPU seconds of each thread of a process on this machine, by thread id, from /proc.
struct ThreadTime {
  std::string name;
  double seconds = 0;
};
std::map<int, ThreadTime> threadTimes(int pid) {
  std::map<int, ThreadTime> out;
  const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
  std::error_code ec;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream statFile(entry.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    const auto open = stat.find('(');
    const auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 0; i <= 12 && fields >> field; ++i) {  // fields 3..15 of proc(5)
      if (i == 11) utime = std::atof(field.c_str());
      if (i == 12) stime = std::atof(field.c_str());
    }
    out[std::atoi(entry.path().filename().c_str())] = {stat.substr(open + 1, close - open - 1),
                                                       (utime + stime) / tick};
  }
  return out;
}

// Each CPU's counters from /proc/stat (user, nice, system, idle, iowait, irq, softirq, ...).
std::map<int, std::vector<unsigned long long>> cpuCounters() {
  std::map<int, std::vector<unsigned long long>> out;
  std::ifstream stat("/proc/stat");
  std::string line;
  while (std::getline(stat, line)) {
    if (line.size() < 4 || line.compare(0, 3, "cpu") != 0 ||
        !std::isdigit(static_cast<unsigned char>(line[3])))
      continue;
    std::istringstream fields(line.substr(3));
    int cpu = 0;
    fields >> cpu;
    std::vector<unsigned long long> v;
    unsigned long long x = 0;
    while (fields >> x) v.push_back(x);
    if (v.size() >= 7) out[cpu] = std::move(v);
  }
  return out;
}

// The CPUs a process may run on, when that is fewer than the machine has (a server pinned
// with taskset): their busy share then counts the kernel's work done on them for the server
// (the softirq part of sending on loopback), which no thread's clock shows.
std::vector<int> pinnedCpus(int pid) {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(pid, sizeof set, &set) != 0) return {};
  std::vector<int> cpus;
  for (int i = 0; i < CPU_SETSIZE; ++i)
    if (CPU_ISSET(i, &set)) cpus.push_back(i);
  if (static_cast<long>(cpus.size()) >= ::sysconf(_SC_NPROCESSORS_ONLN)) return {};
  return cpus;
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

bool validPrefix(const std::string& p) {
  return !p.empty() && p.size() <= 40 && std::all_of(p.begin(), p.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_';
  });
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
    } else if (a == "--warm-up") {
      o.warmUp = std::atof(v);
      if (o.warmUp < 0 || o.warmUp > 600) return false;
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
    } else if (a == "--server-pid") {
      o.serverPid = std::atoi(v);
      if (o.serverPid <= 0) return false;
    } else if (a == "--procs") {
      o.procs = std::atoi(v);
    } else if (a == "--prefix") {
      o.prefix = v;
      if (!validPrefix(o.prefix)) return false;
    } else if (a == "--flood") {
      o.floodPerSecond = std::atof(v);
    } else {
      return false;
    }
  }
  const bool remote = !o.serverHost.empty();
  return o.rooms >= 1 && o.rooms <= 20'000 && o.seconds > 0 && o.seconds <= 600 && o.threads >= 1 &&
         o.threads <= 64 && o.loops >= 1 && o.loops <= 64 && o.procs >= 1 && o.procs <= 64 &&
         o.callsPerSecond >= 0 && o.recordsPerSecond >= 0 && o.floodPerSecond >= 0 &&
         (o.floodPerSecond == 0 || !remote) && (o.serverPid == 0 || remote);
}

void sleepUntil(double t) {
  const double d = t - steady();
  if (d > 0) std::this_thread::sleep_for(std::chrono::duration<double>(d));
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(
        stderr,
        "usage: bench-netservice [--rooms N] [--seconds S] [--warm-up W] [--threads T] [--loops L] [--calls "
        "C]\n"
        "                        [--records R]"
        " [--procs P] [--prefix NAME] [--server HOST:PORT [--server-pid PID]]\n"
        "                        [--flood F]\n"
        "  --warm-up W         play W seconds before measuring S seconds (default: S / 3, at most 1);\n"
        "                      a client asks the time every second for its first 20 s, then every 10 s\n"
        "  --procs P           run the clients in P processes of T threads each (the rooms split\n"
        "                      between them), so that they can take more cores than the server\n"
        "  --prefix NAME       the rooms are called NAME-N (default bench): two benches driving one\n"
        "                      server need different names, as room names are unique\n"
        "  --server HOST:PORT  drive a running eleven-server instead of an in-process one (it must\n"
        "                      allow 2N connections and 32 handshakes per client thread at once from\n"
        "                      this address: maxConnectionsPerAddress, maxPendingPerAddress)\n"
        "  --server-pid PID    that server's process on this machine: its CPU per thread is measured\n"
        "  --flood F           F hostile datagrams a second from 127.0.0.2 (empty, oversized,\n"
        "                      unacknowledged connects) at the in-process server during the run\n");
    return 2;
  }
  spdlog::set_level(spdlog::level::warn);
  const int users = 2 * o.rooms;
  const int procs = std::min(o.procs, o.rooms);
  auto roomsOf = [&](int k) { return o.rooms / procs + (k < o.rooms % procs ? 1 : 0); };
  auto prefixOf = [&](int k) {
    return procs > 1 ? o.prefix + "-" + std::to_string(k) + "-" : o.prefix + "-";
  };

  // Every client holds a socket: raise the descriptor limit as far as allowed.
  rlimit lim{};
  getrlimit(RLIMIT_NOFILE, &lim);
  lim.rlim_cur = lim.rlim_max;
  setrlimit(RLIMIT_NOFILE, &lim);
  if (lim.rlim_cur < static_cast<rlim_t>(2 * roomsOf(0) + 64)) {
    std::fprintf(stderr, "descriptor limit %lu too low for %d clients in a process\n",
                 static_cast<unsigned long>(lim.rlim_cur), 2 * roomsOf(0));
    return 1;
  }

  // The client processes come first, while this process has no thread and no socket.
  std::vector<ClientProcess> children;
  if (procs > 1) {
    std::fflush(nullptr);
    for (int k = 0; k < procs; ++k) {
      int down[2], up[2];
      if (::pipe(down) != 0 || ::pipe(up) != 0) {
        std::perror("pipe");
        return 1;
      }
      const pid_t pid = ::fork();
      if (pid < 0) {
        std::perror("fork");
        return 1;
      }
      if (pid == 0) {
        ::close(down[1]);
        ::close(up[0]);
        for (const auto& c : children) {
          ::close(c.toChild);
          ::close(c.fromChild);
        }
        const int rc = runClientProcess(o, roomsOf(k), prefixOf(k), down[0], up[1]);
        std::fflush(nullptr);
        ::_exit(rc);
      }
      ::close(down[0]);
      ::close(up[1]);
      children.push_back({pid, down[1], up[0]});
    }
  }
  struct Reap {
    std::vector<ClientProcess>& children;
    ~Reap() {
      for (auto& c : children) {
        ::close(c.toChild);
        ::close(c.fromChild);
        int status = 0;
        ::waitpid(c.pid, &status, 0);
      }
    }
  } reap{children};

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
  const std::uint16_t port = remote ? o.serverPort : srv->port();

  const Go go{port, steady() + 10.0 + users / 500.0};
  std::unique_ptr<ClientSet> local;
  int ready = 0;
  int clientThreads = 0;
  if (procs == 1) {
    local = std::make_unique<ClientSet>(o, o.rooms, prefixOf(0), o.serverHost, port);
    clientThreads = local->threads();
    ready = local->setUp(go.setupDeadline);
  } else {
    for (auto& c : children) {
      if (!writeAll(c.toChild, &go, sizeof go)) {
        std::fprintf(stderr, "a client process is gone\n");
        return 1;
      }
    }
    for (int k = 0; k < procs; ++k) {
      int n = 0;
      if (!readAll(children[static_cast<std::size_t>(k)].fromChild, &n, sizeof n)) {
        std::fprintf(stderr, "a client process failed while setting up\n");
        return 1;
      }
      ready += n;
      clientThreads += std::max(1, std::min(o.threads, roomsOf(k)));
    }
  }

  const Timetable tt = Timetable::from(steady() + 0.05, o);
  for (auto& c : children) {
    if (!writeAll(c.toChild, &tt.start, sizeof tt.start)) {
      std::fprintf(stderr, "a client process is gone\n");
      return 1;
    }
  }

  // The server's CPU over the measured span: each loop's own clock in process, or each
  // thread's from /proc for a server named by its process.
  struct CpuLine {
    std::string name;
    double share = 0;
    std::uint64_t users = 0;
    bool haveUsers = false;
  };
  std::vector<CpuLine> cpu;
  double unlisted = 0;  // the server's threads below 1 % of a core, in the total only
  struct CoreLine {
    int cpu = 0;
    double busy = 0;
    double softirq = 0;
  };
  std::vector<CoreLine> cores;  // the CPUs the server is pinned to
  bool cpuMeasured = false;
  std::uint64_t held = 0;
  const double measured = tt.end - tt.measureFrom;
  Flooder flood;
  if (o.floodPerSecond > 0 && !flood.start(port, o.floodPerSecond)) {
    std::fprintf(stderr, "cannot bind 127.0.0.2 for the flood\n");
    return 1;
  }
  auto totals = std::make_unique<Totals>();
  {
    std::thread localPlay;
    if (local) localPlay = std::thread([&] { *totals = local->play(tt.start, tt.measureFrom, tt.end); });
    const double from = tt.measureFrom, to = tt.end - 0.06;
    sleepUntil(from);
    if (srv) {
      std::vector<double> cpu0;
      for (std::size_t l = 0; l < srv->loopCount(); ++l)
        cpu0.push_back(srv->loop(l).snapshot().cpuSeconds.load());
      sleepUntil(to);
      for (std::size_t l = 0; l < srv->loopCount(); ++l) {
        const auto& s = srv->loop(l).snapshot();
        cpu.push_back({"loop " + std::to_string(l), (s.cpuSeconds.load() - cpu0[l]) / (to - from),
                       s.users.load(), true});
        held += s.users.load();
      }
      cpuMeasured = true;
    } else if (o.serverPid > 0) {
      const auto t0 = threadTimes(o.serverPid);
      const auto c0 = cpuCounters();
      const double w0 = steady();
      sleepUntil(to);
      const auto t1 = threadTimes(o.serverPid);
      const auto c1 = cpuCounters();
      for (int id : pinnedCpus(o.serverPid)) {
        const auto a = c0.find(id), b = c1.find(id);
        if (a == c0.end() || b == c1.end()) continue;
        unsigned long long total = 0, idle = 0, soft = 0;
        for (std::size_t k = 0; k < std::min(a->second.size(), b->second.size()); ++k) {
          const unsigned long long d = b->second[k] - a->second[k];
          total += d;
          if (k == 3 || k == 4) idle += d;
          if (k == 6) soft += d;
        }
        if (total > 0)
          cores.push_back({id, static_cast<double>(total - idle) / static_cast<double>(total),
                           static_cast<double>(soft) / static_cast<double>(total)});
      }
      const double span = steady() - w0;
      for (const auto& [tid, t] : t1) {
        const auto before = t0.find(tid);
        const double s = (t.seconds - (before == t0.end() ? 0 : before->second.seconds)) / span;
        if (s >= 0.01)
          cpu.push_back({t.name, s, 0, false});
        else
          unlisted += s;
      }
      cpuMeasured = !t0.empty() && !t1.empty();
    }
    if (localPlay.joinable()) localPlay.join();
  }
  for (auto& c : children) {
    auto part = std::make_unique<Totals>();
    if (!readAll(c.fromChild, part.get(), sizeof(Totals))) {
      std::fprintf(stderr, "a client process failed while playing\n");
      return 1;
    }
    totals->add(*part);
  }
  if (!srv) held = static_cast<std::uint64_t>(totals->held);

  double cpuShare = unlisted;
  for (const auto& c : cpu) cpuShare += c.share;
  std::printf("bench-netservice: %d rooms, %d clients, %.1f s measured, %d client threads in %d process%s\n",
              o.rooms, users, measured, clientThreads, procs, procs == 1 ? "" : "es");
  std::printf("  users held by the server     %llu (rooms ready %d of %d)\n",
              static_cast<unsigned long long>(held), ready / 2, o.rooms);
  if (cpuMeasured) {
    std::printf("  server CPU                   %.1f %% of one core, %.1f us per room per second\n",
                cpuShare * 100, cpuShare * 1e6 / o.rooms);
    std::printf("  users per core at this load  %.0f\n",
                static_cast<double>(held) / std::max(1e-9, cpuShare));
    if (cpu.size() > 1) {
      for (const auto& c : cpu) {
        if (c.haveUsers)
          std::printf("    %-26s %llu users, %.1f %% of one core\n", c.name.c_str(),
                      static_cast<unsigned long long>(c.users), c.share * 100);
        else
          std::printf("    %-26s %.1f %% of one core\n", ("thread " + c.name).c_str(), c.share * 100);
      }
    }
    if (!cores.empty()) {
      double busy = 0;
      std::printf("  server's CPUs busy           ");
      for (const auto& c : cores) {
        std::printf("%s%d: %.0f %% (softirq %.0f %%)", &c == &cores.front() ? "" : ", ", c.cpu, c.busy * 100,
                    c.softirq * 100);
        busy += c.busy;
      }
      std::printf("\n  users per busy CPU           %.0f (the kernel's work for the server included)\n",
                  static_cast<double>(held) / std::max(1e-9, busy));
    }
  } else if (o.serverPid > 0) {
    std::printf("  server CPU                   not measured (no process %d on this machine)\n", o.serverPid);
  } else {
    std::printf(
        "  server CPU                   not measured (the server at %s:%u; --server-pid measures it)\n",
        o.serverHost.c_str(), static_cast<unsigned>(o.serverPort));
  }
  std::printf("  bytes per client per second  %.0f (UDP, sent + received)\n",
              static_cast<double>(totals->bytes) / users / measured);
  std::printf("  records relayed              %llu, latency median %.3f ms, p99 %.3f ms\n",
              static_cast<unsigned long long>(totals->records.total), totals->records.percentile(0.5) * 1e3,
              totals->records.percentile(0.99) * 1e3);
  std::printf("  remote calls relayed         %llu, latency median %.3f ms, p99 %.3f ms\n",
              static_cast<unsigned long long>(totals->calls.total), totals->calls.percentile(0.5) * 1e3,
              totals->calls.percentile(0.99) * 1e3);
  std::printf("  disconnects during the run   %d\n", totals->failures);
  if (o.floodPerSecond > 0) {
    flood.stop = true;
    std::printf("  flood from 127.0.0.2         %.0f datagrams/s (empty, oversized, half-open)\n",
                static_cast<double>(flood.sent.load()) / (tt.end - tt.start));
  }
  for (int i = 0; i < 16; ++i) {
    if (totals->lost[i] > 0) {
      std::printf(
          "  connections lost (%s)  %d\n",
          platform::net::protocol::toString(static_cast<platform::net::protocol::DisconnectReason>(i)),
          totals->lost[i]);
    }
  }
  if (srv)
    std::printf("  (latency: sender's write to receiver's poll on loopback, client polling included)\n");
  else
    std::printf(
        "  (latency: sender's write to receiver's poll through the server, client polling included)\n");
  return 0;
}
