#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/net/protocol/Limits.h"
#include "platform/net/protocol/Messages.h"
#include "platform/net/protocol/Value.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace platform::net {

using protocol::RpcTarget;
using protocol::Value;

// The project's service settings (deployment settings, not code).
struct ClientSettings {
  std::string serverHost = "127.0.0.1";
  std::uint16_t serverPort = 47777;
  std::string appId = "eleven";
  std::string userName;
  double connectTimeout = 5.0;  // seconds until a connect attempt is reported failed
  int peerTimeoutMs = 10'000;   // an unresponsive server is reported as a timeout after this
  int serializationRate = 10;   // periodic records per second
};

enum class ClientState {
  Initial,  // never connected
  Connecting,
  Connected,
  Disconnected,
};

enum class EventType {
  ConnectedToServer,  // the connection to the service is ready (before any lobby join)
  ConnectFailed,      // the connect attempt failed; `reason` and `text` say why
  Disconnected,       // an established connection ended; `reason` says why
  JoinedLobby,
  LeftLobby,
  RoomListUpdated,   // roomList() holds the new list
  CreatedRoom,       // followed by JoinedRoom
  CreateRoomFailed,  // `error` says why (NameTaken, ...)
  JoinRoomFailed,
  JoinRandomFailed,
  JoinedRoom,
  LeftRoom,
  UserEntered,         // `actor`, `text` = user name
  UserLeft,            // `actor`
  MasterSwitched,      // `actor` = new master
  SceneLoadRequested,  // automatic scene sync: load scene `text`
  ObjectInstantiated,  // `actor` creator, `objectId`, `text` template, `position`, `rotation`, `group`
  RpcReceived,         // `actor` sender, `objectId`, `text` name, `target`, `args`
  StreamRecord,        // `actor` sender, `objectId`, `time` sender's network time, `args` values
  ObjectIdChanged,     // `objectId` old id, `newObjectId` new id (owner derived from it)
  OperationFailed,     // any other refused operation: `failedOp`, `error`
};
const char* toString(EventType type);

// One thing that happened, delivered between frames by poll(). Only the fields that the
// event's type names are meaningful.
struct Event {
  EventType type = EventType::ConnectedToServer;
  std::int32_t actor = 0;
  std::int32_t objectId = 0;
  std::int32_t newObjectId = 0;
  std::string text;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  std::uint8_t group = 0;
  RpcTarget target = RpcTarget::Others;
  std::vector<Value> args;
  double time = 0;
  protocol::DisconnectReason reason = protocol::DisconnectReason::None;
  protocol::ErrorCode error = protocol::ErrorCode::None;
  protocol::MsgType failedOp = protocol::MsgType::Hello;
};

struct RoomInfo {
  std::string name;
  int playerCount = 0;
  int maxPlayers = 0;
  bool open = true;
};

struct User {
  std::int32_t actor = 0;
  std::string name;
};

// Client of the room service. Not thread-safe: it lives on the game's main thread, which
// calls service() once per frame and then drains poll(). Operations return false when they
// cannot be sent in the current state (nothing is sent then); their outcome arrives as events.
class RoomClient {
 public:
  explicit RoomClient(ClientSettings settings = {});
  ~RoomClient();
  RoomClient(const RoomClient&) = delete;
  RoomClient& operator=(const RoomClient&) = delete;

  // ---- connection
  bool connect(std::string_view gameVersion);
  void disconnect();
  void service();
  bool poll(Event& out);

  ClientState state() const { return state_; }
  bool isConnected() const { return state_ == ClientState::Connected; }
  bool isConnecting() const { return state_ == ClientState::Connecting; }
  const ClientSettings& settings() const { return settings_; }
  std::string serverAddress() const;
  const std::string& gameVersion() const { return gameVersion_; }

  // ---- lobby
  void setAutoJoinLobby(bool on) { autoJoinLobby_ = on; }
  bool autoJoinLobby() const { return autoJoinLobby_; }
  bool joinLobby();
  bool leaveLobby();
  bool inLobby() const { return inLobby_; }
  const std::vector<RoomInfo>& roomList() const { return roomList_; }

  // ---- rooms
  bool joinRandomRoom();
  // An empty name lets the service pick a unique one.
  bool createRoom(std::string_view name, int maxPlayers);
  bool joinRoom(std::string_view name);
  bool leaveRoom();
  bool inRoom() const { return inRoom_; }
  const std::string& roomName() const { return roomName_; }
  int maxPlayers() const { return roomMaxPlayers_; }
  std::int32_t localActor() const { return localActor_; }
  std::int32_t masterActor() const { return masterActor_; }
  bool isMaster() const { return inRoom_ && masterActor_ == localActor_; }
  int playerCount() const { return inRoom_ ? static_cast<int>(users_.size()) : 0; }
  const std::vector<User>& users() const { return users_; }
  std::vector<User> otherUsers() const;

  // ---- scenes
  void setAutomaticSceneSync(bool on) { autoSceneSync_ = on; }
  bool automaticSceneSync() const { return autoSceneSync_; }
  // The caller loads the scene itself; on the master the room records it, and members with
  // automatic scene sync get SceneLoadRequested (also on joining the room later).
  bool loadScene(std::string_view scene);
  const std::string& roomScene() const { return roomScene_; }

  // ---- incoming processing: while paused, events are held (none lost) and the connection
  // is still serviced; they are delivered in order after resuming.
  void setIncomingPaused(bool paused) { paused_ = paused; }
  bool incomingPaused() const { return paused_; }

  // ---- networked objects. Ids: actor * 1000 + n; the owner is always derived from the id.
  static std::int32_t ownerOf(std::int32_t objectId) { return protocol::ownerOfId(objectId); }
  // Room objects (ids below 1000) belong to the master.
  bool isMine(std::int32_t objectId) const;
  // A fresh id from the local range, 0 when none is left or not in a room.
  std::int32_t allocateObjectId();
  // Creates a template on the other clients; returns its id (0 when it cannot be sent).
  std::int32_t instantiate(std::string_view templateName, const glm::vec3& position,
                           const glm::quat& rotation, std::uint8_t group = 0);
  // Hands an owned object to the user whose range holds newId. Every member (this one too)
  // gets ObjectIdChanged when the service has applied it.
  bool transferObject(std::int32_t objectId, std::int32_t newId);

  // ---- remote calls: reliable and in sending order per sender. With All the call is also
  // queued for this client at once (ahead of anything received later).
  bool rpc(std::int32_t objectId, RpcTarget target, std::string_view name, std::span<const Value> args = {});
  bool rpc(std::int32_t objectId, RpcTarget target, std::string_view name,
           std::initializer_list<Value> args) {
    return rpc(objectId, target, name, std::span<const Value>(args.begin(), args.size()));
  }

  // ---- periodic serialisation. serializationDue() is true during the frame in which the
  // periodic rate asks for records; writeRecord() adds one object's record to this period's
  // batch, sent with the current network time at the next service() (or flushRecords()).
  bool serializationDue() const { return serializationDue_; }
  bool writeRecord(std::int32_t objectId, std::span<const Value> values);
  bool writeRecord(std::int32_t objectId, std::initializer_list<Value> values) {
    return writeRecord(objectId, std::span<const Value>(values.begin(), values.size()));
  }
  void flushRecords();

  // ---- network time, in seconds, equal on all clients of a server (the server's clock).
  double networkTime() const;
  bool timeSynchronised() const { return timeSamples_ > 0; }
  double roundTripTime() const { return bestRtt_; }

  // UDP bytes this client has sent and received (ENet headers included).
  std::uint64_t bytesSent() const;
  std::uint64_t bytesReceived() const;
  // The UDP socket the client receives on (-1 without a connection), for a caller that waits
  // on many clients at once; it changes when the client moves to another server or port.
  int socketHandle() const;

 private:
  void handleMessage(std::span<const std::uint8_t> bytes);
  // The handlers of the server's messages, one per kind.
  void onWelcome(const protocol::ServerMessage& m);
  void onRedirect(const protocol::ServerMessage& m);
  void onTimeReply(const protocol::ServerMessage& m);
  void onJoinedLobby(const protocol::ServerMessage& m);
  void onLeftLobby(const protocol::ServerMessage& m);
  void onRoomList(const protocol::ServerMessage& m);
  void onJoinedRoom(const protocol::ServerMessage& m);
  void onOperationFailed(const protocol::ServerMessage& m);
  void onLeftRoom(const protocol::ServerMessage& m);
  void onUserEntered(const protocol::ServerMessage& m);
  void onUserLeft(const protocol::ServerMessage& m);
  void onMasterSwitched(const protocol::ServerMessage& m);
  void onSceneLoad(const protocol::ServerMessage& m);
  void onInstantiated(const protocol::ServerMessage& m);
  void onRpcRelay(const protocol::ServerMessage& m);
  void onStreamRelay(const protocol::ServerMessage& m);
  void onObjectIdChanged(const protocol::ServerMessage& m);
  void onError(const protocol::ServerMessage& m);
  void handleDisconnect(protocol::DisconnectReason reason);
  void push(Event e) { events_.push_back(std::move(e)); }
  bool sendOut(protocol::Channel channel = protocol::Channel::Reliable);
  void sendTimeRequest();
  void resetRoom();
  void resetConnection();
  bool openPeer(std::uint16_t port);
  void onMoveToRoom(const protocol::ServerMessage& m);
  double localTime() const;
  bool ready() const { return state_ == ClientState::Connected; }

  ClientSettings settings_;
  ClientState state_ = ClientState::Initial;
  std::string gameVersion_;
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  std::uint16_t currentPort_ = 0;
  std::string currentHost_;  // the server connected to; another one after a move
  // A room held by another server of the lobby: the client reconnects there and joins it.
  struct Move {
    std::string room;
    protocol::MsgType op = protocol::MsgType::JoinRoom;  // what the game asked for
    bool retried = false;                                // a random join looked again there
    // Where the client came from: it goes back there when the room's server cannot be
    // reached, and the game sees a failed join instead of a lost connection.
    std::string fromHost;
    std::uint16_t fromPort = 0;
    bool fromLobby = false;
    bool returning = false;
  };
  void returnFromMove();
  std::optional<Move> move_;
  int moves_ = 0;
  protocol::MsgType pendingOp_ = protocol::MsgType::JoinRoom;
  bool welcomed_ = false;
  double connectStarted_ = 0;
  int redirects_ = 0;

  std::deque<Event> events_;
  bool paused_ = false;

  bool autoJoinLobby_ = true;
  bool inLobby_ = false;
  bool lobbyWanted_ = false;
  std::vector<RoomInfo> roomList_;

  bool inRoom_ = false;
  bool roomRequestPending_ = false;
  std::string roomName_;
  int roomMaxPlayers_ = 0;
  std::int32_t localActor_ = 0;
  std::int32_t masterActor_ = 0;
  std::vector<User> users_;
  std::string roomScene_;
  bool autoSceneSync_ = false;
  std::unordered_set<std::int32_t> usedIds_;
  std::int32_t nextIdSuffix_ = 1;

  double timeOffset_ = 0;  // server time - local time
  double bestRtt_ = 1e9;
  int timeSamples_ = 0;
  double lastTimeRequest_ = -1e9;
  // Each wait between samples is the interval times 0.75..1.25, so that clients that connected
  // together (a server restart, a crowd at kick-off time) do not all ask at once.
  double timeRequestSpread_ = 1.0;
  std::minstd_rand spreadRandom_;
  int burstLeft_ = 0;
  double sampleWindowStart_ = 0;
  double windowBestRtt_ = 1e9;
  double windowOffset_ = 0;

  double lastSerialization_ = 0;
  bool serializationDue_ = false;
  protocol::ServerMessage incoming_;  // reused for every message
  std::vector<std::uint8_t> out_;
  std::vector<std::uint8_t> batch_;
  std::size_t batchCountPos_ = 0;
  std::uint8_t batchCount_ = 0;
  double batchTime_ = 0;
};

}  // namespace platform::net
