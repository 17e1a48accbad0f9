#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/net/protocol/Messages.h"
#include "server/ObjectTable.h"
#include "server/RoomDirectory.h"
#include "server/ServerConfig.h"

namespace server {

namespace protocol = platform::net::protocol;

// A connection slot, assigned by the transport (dense, below RoomServer's capacity).
using ConnId = std::uint32_t;

// What the room logic needs from the network underneath it.
class Transport {
 public:
  virtual ~Transport() = default;
  virtual void send(ConnId to, protocol::Channel channel, std::span<const std::uint8_t> bytes) = 0;
  // The same bytes to several connections (one packet shared by all of them).
  virtual void broadcast(std::span<const ConnId> to, protocol::Channel channel,
                         std::span<const std::uint8_t> bytes) {
    for (ConnId c : to) send(c, channel, bytes);
  }
  // Ends a connection. The transport reports it back through RoomServer::onDisconnect.
  virtual void disconnect(ConnId who, protocol::DisconnectReason reason) = 0;
};

struct ServerCounters {
  std::uint64_t messagesIn = 0;
  std::uint64_t messagesOut = 0;
  std::uint64_t bytesIn = 0;
  std::uint64_t bytesOut = 0;
  std::uint64_t rejected = 0;  // messages answered with an error or dropped
  std::uint64_t kicked = 0;    // connections ended by the server
};

// The lobby and room logic of the service, independent of ENet. Single-threaded: every call
// comes from the server loop. No call allocates on the relay paths (remote calls, records).
class RoomServer {
 public:
  RoomServer(const ServerConfig& config, Transport& transport, std::size_t connectionCapacity);

  // Ports of the hosts, in host order (for redirects).
  void setHostPorts(std::vector<std::uint16_t> ports) { hostPorts_ = std::move(ports); }
  // The lobby shared with other servers; null (the default) when this server works alone.
  // Set before the loop runs; it must outlive this object.
  void setDirectory(RoomDirectory* directory) { directory_ = directory; }
  // The ports of every loop of this process: newcomers greeting on this loop's first host
  // (which then holds nobody) are sent to them in turn. A client that comes to join a room
  // on another loop connects to that loop's port and is never sent on.
  void setSpread(std::vector<std::uint16_t> loopPorts) { spreadPorts_ = std::move(loopPorts); }

  void onConnect(ConnId id, std::uint32_t addressKey, int host, double now);
  void onReceive(ConnId id, std::span<const std::uint8_t> bytes, double now);
  void onDisconnect(ConnId id);
  // Ends a connection for a reason the transport found (it leaves its room at once).
  void drop(ConnId id, protocol::DisconnectReason reason);
  // Periodic work: greeting timeouts, room-list updates, the stats line.
  void tick(double now);

  std::size_t roomCount() const { return roomCount_; }
  std::size_t realmCount() const { return realmIndex_.size(); }
  std::size_t userCount() const { return userCount_; }
  std::size_t connectionCount() const { return connectionCount_; }
  const ServerCounters& counters() const { return counters_; }

 private:
  struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using NameMap = std::unordered_map<std::string, int, StringHash, std::equal_to<>>;

  struct Connection {
    bool active = false;
    bool ready = false;    // greeted and accepted
    bool closing = false;  // being disconnected by the server
    std::uint32_t address = 0;
    int host = 0;
    double connectedAt = 0;
    double tokens = 0;
    double lastRefill = 0;
    int realm = -1;
    int room = -1;
    std::int32_t actor = 0;
    int lobbyPos = -1;
    double lastListSent = -1e9;
    std::string name;
  };

  struct Room {
    bool active = false;
    int realm = -1;
    std::string name;
    std::uint8_t maxPlayers = 2;
    std::vector<ConnId> members;
    std::int32_t master = 0;
    std::int32_t nextActor = 1;
    std::string scene;
    ObjectTable objects;  // id -> interest group
    // How each networked object of the room was created (under its id of now), so that a
    // user who joins later gets the objects already there.
    struct Created {
      std::int32_t creator = 0;
      std::string templateName;
      protocol::Instantiate at;  // without its template name, kept above
    };
    std::vector<Created> created;
    int listPos = -1;
    int joinablePos = -1;
    bool claimedName = false;  // its name is claimed in the shared directory
  };

  struct Realm {  // one application identity and game version; exists while it has users
    std::string key;
    int users = 0;
    NameMap roomsByName;
    std::vector<int> rooms;
    std::vector<int> joinable;
    std::vector<ConnId> lobby;
    bool listDirty = false;
    double lastListSent = -1e9;
    std::uint64_t nameCounter = 0;
  };

  void handle(ConnId id, Connection& c, const protocol::ClientMessage& m, std::span<const std::uint8_t> bytes,
              double now);
  void handleHello(ConnId id, Connection& c, const protocol::Hello& m, double now);
  void createRoom(ConnId id, Connection& c, const protocol::CreateRoom& m);
  void joinRoom(ConnId id, Connection& c, int roomIndex, bool created);
  void joinByName(ConnId id, Connection& c, std::string_view name);
  void joinRandom(ConnId id, Connection& c);
  void leaveRoom(ConnId id, Connection& c, bool notifyLeaver);
  void loadScene(ConnId id, Connection& c, const protocol::LoadScene& m);
  void instantiate(ConnId id, Connection& c, const protocol::Instantiate& m,
                   std::span<const std::uint8_t> body);
  void relayRpc(ConnId id, Connection& c, const protocol::Rpc& m, std::span<const std::uint8_t> body);
  void relayStream(ConnId id, Connection& c, const protocol::StreamBatch& m);
  void transfer(ConnId id, Connection& c, const protocol::TransferObject& m,
                std::span<const std::uint8_t> body);
  void joinLobby(ConnId id, Connection& c, double now);
  void leaveLobby(ConnId id, Connection& c);
  void sendRoomList(int realm, std::span<const ConnId> to);
  void moveTo(ConnId id, const RoomLocation& at, std::string_view room);
  void publishToDirectory(double now);
  void publishRealm(const Realm& realm);
  void releaseRealm(Connection& c);

  void kick(ConnId id, Connection& c, protocol::DisconnectReason reason);
  void fail(ConnId id, protocol::MsgType op, protocol::ErrorCode code);
  void sendTo(ConnId id, protocol::Channel channel = protocol::Channel::Reliable);
  void sendToOthers(const Room& room, ConnId except, protocol::Channel channel);
  void sendToAll(const Room& room, protocol::Channel channel);
  void updateJoinable(int roomIndex);
  void destroyRoom(int roomIndex);
  std::string uniqueRoomName(Realm& realm);
  bool mayUseObject(const Room& room, const Connection& c, std::int32_t id) const;

  ServerConfig config_;
  Transport& transport_;
  std::vector<Connection> connections_;
  std::vector<Room> rooms_;
  std::vector<int> freeRooms_;
  std::vector<Realm> realms_;
  std::vector<int> freeRealms_;
  std::vector<int> liveRealms_;  // indices of the realms in use, walked by tick
  NameMap realmIndex_;
  std::unordered_map<std::uint32_t, int> perAddress_;
  std::vector<int> hostUsers_;
  std::vector<std::uint16_t> hostPorts_;
  RoomDirectory* directory_ = nullptr;
  std::vector<std::uint16_t> spreadPorts_;
  std::uint64_t spreadNext_ = 0;
  double lastDirectoryPublish_ = -1e9;
  std::size_t remotePick_ = 0;
  std::vector<std::uint8_t> out_;   // the message being encoded, reused
  std::vector<ConnId> recipients_;  // reused
  std::string realmKey_;            // reused
  std::size_t roomCount_ = 0;
  std::size_t userCount_ = 0;
  std::size_t connectionCount_ = 0;
  std::size_t pendingCount_ = 0;  // connected but not greeted yet
  double lastPendingCheck_ = 0;
  ServerCounters counters_;
  ServerCounters lastStats_;
  double lastStatsTime_ = -1;
};

}  // namespace server
