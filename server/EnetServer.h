#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/RoomServer.h"
#include "server/ServerConfig.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;

namespace server {

// Figures the server publishes for other threads (benchmarks, the embedded handle).
struct ServerSnapshot {
  std::atomic<std::uint64_t> users{0};
  std::atomic<std::uint64_t> peakUsers{0};
  std::atomic<std::uint64_t> rooms{0};
  std::atomic<std::uint64_t> messagesIn{0};
  std::atomic<std::uint64_t> messagesOut{0};
  std::atomic<std::uint64_t> bytesIn{0};
  std::atomic<std::uint64_t> bytesOut{0};
  std::atomic<std::uint64_t> kicked{0};
  std::atomic<std::uint64_t> droppedDatagrams{0};   // empty or oversized, dropped unread
  std::atomic<std::uint64_t> droppedUnreliable{0};  // not queued for a client past its cap
  std::atomic<double> cpuSeconds{0};                // CPU time of the thread running the loop
};

// The service over ENet: one or more hosts on consecutive ports, all serviced by one loop on
// one thread and sharing one RoomServer (one lobby and room list).
class EnetServer final : public Transport {
 public:
  explicit EnetServer(const ServerConfig& config);
  ~EnetServer() override;
  EnetServer(const EnetServer&) = delete;
  EnetServer& operator=(const EnetServer&) = delete;

  // Binds every host. With port 0 the first port is picked by the system.
  bool start(std::string& error);
  // Runs the loop until `stop` becomes true, then disconnects everyone.
  void run(const std::atomic<bool>& stop);
  // One loop step: waits up to maxWaitMs for traffic, handles it, sends what is queued.
  void step(int maxWaitMs);
  void shutdown();

  std::uint16_t port() const { return ports_.empty() ? 0 : ports_.front(); }
  const std::vector<std::uint16_t>& ports() const { return ports_; }
  const ServerSnapshot& snapshot() const { return snapshot_; }
  RoomServer& core() { return *core_; }

  void send(ConnId to, protocol::Channel channel, std::span<const std::uint8_t> bytes) override;
  void broadcast(std::span<const ConnId> to, protocol::Channel channel,
                 std::span<const std::uint8_t> bytes) override;
  void disconnect(ConnId who, protocol::DisconnectReason reason) override;

 private:
  double now() const;
  void publish();
  void handleEvent(std::size_t host, ENetEvent& event, double t);
  static int interceptDatagram(ENetHost* host, ENetEvent* event);
  bool admitConnect(std::size_t host);
  void expireHandshakes(double t);
  void checkQueues(double t);

  static thread_local EnetServer* current_;  // the server whose step runs on this thread

  ServerConfig config_;
  std::vector<ENetHost*> hosts_;
  std::vector<std::uint16_t> ports_;
  std::vector<ENetPeer*> peers_;  // by ConnId
  std::unique_ptr<RoomServer> core_;
  ServerSnapshot snapshot_;
  double startTime_ = 0;
  double lastPublish_ = 0;
  double lastStep_ = 0;
  double lastFullService_ = -1;
  std::vector<std::uint8_t> dirty_;  // hosts with queued sends, by host index
  std::vector<double> handshakeUntil_;
  double stepTime_ = 0;
  std::uint64_t dropped_ = 0;
  std::uint64_t droppedUnreliable_ = 0;
  std::vector<double> pendingSince_;                         // by ConnId: when its handshake was seen, or 0
  std::unordered_map<std::uint32_t, int> pendingByAddress_;  // handshakes under way, per IP
  double lastHandshakeScan_ = 0;
  std::vector<std::uint8_t> overQueue_;  // by ConnId: past a queue cap, unreliable data is dropped
  std::vector<double> overSince_;        // by ConnId: when it went past, or 0
  bool shutDown_ = false;
};

}  // namespace server
