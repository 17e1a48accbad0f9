/*
 * Runs the client end of the room protocol over one ENet connection. service() drains the network,
 * decodes each packet into incoming_ and passes it to the handler for its kind, which updates
 * connection, lobby, room and clock state and queues events that poll() hands out later. Requests
 * go the other way: a method checks the state, encodes into the shared out_ buffer and calls
 * sendOut(), and the server's answer arrives as a later message. Streamed records gather in batch_
 * and leave at the next service() or when the batch is full. Nothing here locks, so calls on a
 * client must not overlap between threads.
 */
#include "platform/net/RoomClient.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

#include <enet/enet.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

namespace platform::net {

using namespace protocol;

namespace {

// The constructor comes through here because ENet must be initialised before a host is created;
// call_once lets several clients share that one initialisation.
void initEnetOnce() {
  static std::once_flag once;
  std::call_once(once, [] { enet_initialize(); });
}

// The case numbers are positions in the Value variant, so reordering its alternatives means
// changing them here too. A NaN or infinity in one component rejects the whole value; alternatives
// not listed pass.
bool finite(const Value& v) {
  switch (v.index()) {
    case 2:
      return std::isfinite(std::get<2>(v));
    case 3:
      return std::isfinite(std::get<3>(v));
    case 5: {
      const auto& x = std::get<5>(v);
      return std::isfinite(x.x) && std::isfinite(x.y) && std::isfinite(x.z);
    }
    case 6: {
      const auto& q = std::get<6>(v);
      return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
    }
    default:
      return true;
  }
}

// An empty list passes, so a remote call without arguments is accepted.
bool allFinite(std::span<const Value> values) { return std::all_of(values.begin(), values.end(), finite); }

bool finiteVec(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finiteQuat(const glm::quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Limits redirects_ and moves_ alike: with 3, the fourth is turned down.
constexpr int kMaxRedirects = 3;
// Seconds between time requests, before the random spread of sendTimeRequest() is applied.
constexpr double kTimeSyncInterval = 1.0;
constexpr double kTimeSyncSlowInterval = 10.0;
constexpr int kSettlingSamples = 20;
// Requests sent right after a Welcome, one per service() call, without waiting for the interval.
constexpr int kTimeSyncBurst = 6;
constexpr double kRttAgingPerSecond = 0.0005;  // lets a newer sample replace an old best one

Event makeEvent(EventType type, std::int32_t actor = 0, std::string text = {}) {
  Event e;
  e.type = type;
  e.actor = actor;
  e.text = std::move(text);
  return e;
}

}  // namespace

// The switch has no default, so compilers can warn when a new enumerator lacks a name; a value
// outside the enumeration falls through to "unknown".
const char* toString(EventType type) {
  switch (type) {
    case EventType::ConnectedToServer:
      return "ConnectedToServer";
    case EventType::ConnectFailed:
      return "ConnectFailed";
    case EventType::Disconnected:
      return "Disconnected";
    case EventType::JoinedLobby:
      return "JoinedLobby";
    case EventType::LeftLobby:
      return "LeftLobby";
    case EventType::RoomListUpdated:
      return "RoomListUpdated";
    case EventType::CreatedRoom:
      return "CreatedRoom";
    case EventType::CreateRoomFailed:
      return "CreateRoomFailed";
    case EventType::JoinRoomFailed:
      return "JoinRoomFailed";
    case EventType::JoinRandomFailed:
      return "JoinRandomFailed";
    case EventType::JoinedRoom:
      return "JoinedRoom";
    case EventType::LeftRoom:
      return "LeftRoom";
    case EventType::UserEntered:
      return "UserEntered";
    case EventType::UserLeft:
      return "UserLeft";
    case EventType::MasterSwitched:
      return "MasterSwitched";
    case EventType::SceneLoadRequested:
      return "SceneLoadRequested";
    case EventType::ObjectInstantiated:
      return "ObjectInstantiated";
    case EventType::RpcReceived:
      return "RpcReceived";
    case EventType::StreamRecord:
      return "StreamRecord";
    case EventType::ObjectIdChanged:
      return "ObjectIdChanged";
    case EventType::OperationFailed:
      return "OperationFailed";
  }
  return "unknown";
}

RoomClient::RoomClient(ClientSettings settings)
    : settings_(std::move(settings)), spreadRandom_(static_cast<std::uint_fast32_t>(std::random_device{}())) {
  initEnetOnce();
  // Both buffers are reused from message to message; reserving the largest size sendOut() accepts
  // spares reallocations while encoding.
  out_.reserve(kMaxClientMessageSize);
  batch_.reserve(kMaxClientMessageSize);
}

RoomClient::~RoomClient() {
  if (peer_) {
    // ENet merely queues the notice, so the flush has to come before the host is destroyed. No
    // acknowledgement is awaited.
    enet_peer_disconnect(peer_, static_cast<enet_uint32>(DisconnectReason::ClientLeft));
    enet_host_flush(host_);
  }
  if (host_) enet_host_destroy(host_);
}

// Seconds on a steady clock, which wall-clock changes do not disturb. Its zero point is arbitrary,
// so just differences, or sums with timeOffset_, mean anything.
double RoomClient::localTime() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The offset is re-estimated by onWelcome() and onTimeReply(), so this time can jump slightly,
// backwards as well, when a better sample arrives.
double RoomClient::networkTime() const { return localTime() + timeOffset_; }

// The host is kept across reconnects, moves and redirects, so the totals span all of them; they
// are 0 until the first connection attempt creates it.
std::uint64_t RoomClient::bytesSent() const { return host_ ? host_->totalSentData : 0; }
std::uint64_t RoomClient::bytesReceived() const { return host_ ? host_->totalReceivedData : 0; }
int RoomClient::socketHandle() const { return host_ ? static_cast<int>(host_->socket) : -1; }

// Gives the configured address until the first attempt, then the one in use, which a redirect or
// move may have changed.
std::string RoomClient::serverAddress() const {
  return fmt::format("{}:{}", currentHost_.empty() ? settings_.serverHost : currentHost_,
                     currentPort_ ? currentPort_ : settings_.serverPort);
}

// Starts a connection to currentHost_, which the caller sets first. True means the attempt has
// begun; whether the server answers shows up in service().
bool RoomClient::openPeer(std::uint16_t port) {
  if (!host_) {
    host_ = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    if (!host_) return false;
  }
  ENetAddress address{};
  if (enet_address_set_host(&address, currentHost_.c_str()) != 0) return false;
  address.port = port;
  // The host was created with a single peer slot, so an earlier peer has to be released before
  // this call or ENet finds no free slot and returns null.
  peer_ = enet_host_connect(host_, &address, kChannelCount, 0);
  if (!peer_) return false;
  // The configured time-out becomes ENet's upper bound and half of it the lower one: 10000 ms
  // gives 5000 to 10000, while 100 ms is raised to 500 and gives 250 to 500.
  const auto timeout = static_cast<enet_uint32>(std::max(500, settings_.peerTimeoutMs));
  enet_peer_timeout(peer_, 0, timeout / 2, timeout);

  currentPort_ = port;
  return true;
}

// Refused while a connection is being made or is up, or when the version text is invalid. Success
// leaves the state at Connecting; it becomes Connected when the server's Welcome arrives.
bool RoomClient::connect(std::string_view gameVersion) {
  if (state_ == ClientState::Connecting || state_ == ClientState::Connected) return false;
  if (!isValidName(gameVersion, kMaxVersionLength, true)) return false;
  gameVersion_.assign(gameVersion);
  resetConnection();
  redirects_ = 0;
  moves_ = 0;
  currentHost_ = settings_.serverHost;
  connectStarted_ = localTime();
  if (!openPeer(settings_.serverPort)) {
    state_ = ClientState::Disconnected;
    Event e;
    e.type = EventType::ConnectFailed;
    e.text = fmt::format("cannot reach {}:{}", settings_.serverHost, settings_.serverPort);
    push(std::move(e));
    return true;  // the request was made; its failure is reported as an event
  }
  state_ = ClientState::Connecting;
  return true;
}

// Drops the connection silently: enet_peer_reset sends nothing, so a caller that wants to say
// goodbye does so first. state_ and the queued events are left alone, so the caller sets the state
// afterwards. Records still in batch_ are discarded, and move_ is cleared, so a move in progress
// must be stored again after this call.
void RoomClient::resetConnection() {
  if (peer_) enet_peer_reset(peer_);
  peer_ = nullptr;
  welcomed_ = false;
  move_.reset();
  inLobby_ = false;
  lobbyWanted_ = false;
  roomList_.clear();
  resetRoom();
  timeSamples_ = 0;
  bestRtt_ = 1e9;
  burstLeft_ = 0;
  batch_.clear();
  batchCount_ = 0;
}

// Used on leaving and again on joining, so that users, scene and object ids of one room do not
// carry over into the next. It also ends a pending room request.
void RoomClient::resetRoom() {
  inRoom_ = false;
  roomRequestPending_ = false;
  roomName_.clear();
  roomMaxPlayers_ = 0;
  localActor_ = 0;
  masterActor_ = 0;
  users_.clear();
  roomScene_.clear();
  usedIds_.clear();
  nextIdSuffix_ = 1;
}

void RoomClient::disconnect() {
  if (state_ != ClientState::Connecting && state_ != ClientState::Connected) return;
  if (peer_) {
    enet_peer_disconnect(peer_, static_cast<enet_uint32>(DisconnectReason::ClientLeft));
    // Sends the notice now, because resetConnection() then resets the peer and drops what is still
    // queued. The reset also means ENet reports no disconnect, so the event is queued here.
    enet_host_flush(host_);
  }
  resetConnection();
  state_ = ClientState::Disconnected;
  Event e;
  e.type = EventType::Disconnected;
  e.reason = DisconnectReason::ClientLeft;
  e.text = toString(DisconnectReason::ClientLeft);
  push(std::move(e));
}

// A failed trip to another server leads back to the one before, unnoticed by the game. The
// returning flag allows that once: if the way back fails too, the loss is reported.
void RoomClient::handleDisconnect(DisconnectReason reason) {
  if (move_ && !move_->returning && state_ == ClientState::Connecting) {
    returnFromMove();
    return;
  }
  // A client on its way to another server was connected as far as the game knows.
  const bool wasConnected = state_ == ClientState::Connected || move_.has_value();
  // Must follow the line above, since the reset clears move_, on which wasConnected depends.
  resetConnection();
  state_ = ClientState::Disconnected;
  Event e;
  e.type = wasConnected ? EventType::Disconnected : EventType::ConnectFailed;
  e.reason = reason;
  e.text = toString(reason);
  push(std::move(e));
}

// Sends whatever out_ holds. ENet copies the bytes into the packet, so out_ can be refilled at
// once. True means queued, not delivered.
bool RoomClient::sendOut(Channel channel) {
  if (!peer_ || out_.size() > kMaxClientMessageSize) return false;
  const enet_uint32 flags = channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
  ENetPacket* packet = enet_packet_create(out_.data(), out_.size(), flags);
  if (!packet) return false;
  if (enet_peer_send(peer_, static_cast<enet_uint8>(channel), packet) < 0) {
    // ENet owns the packet after a successful send; after a failed one it is still ours to free.
    enet_packet_destroy(packet);
    return false;
  }
  return true;
}

void RoomClient::sendTimeRequest() {
  out_.clear();
  Writer w(out_);
  // The send time travels in the message and comes back in the reply, so the round trip can be
  // measured without remembering which request was answered.
  encode(w, TimeRequest{localTime()});
  sendOut(Channel::Unreliable);  // a lost sample needs no resend; the next one comes anyway
  lastTimeRequest_ = localTime();
  // Stretches or shrinks the next wait by up to a quarter, 0.75 to 1.25 s for the 1 s interval, so
  // clients that started together drift out of step.
  timeRequestSpread_ = std::uniform_real_distribution<double>(0.75, 1.25)(spreadRandom_);
}

// Meant to run once per frame: it sends waiting records, handles what has arrived, then checks the
// timers. serializationDue_ is cleared on entry, so it holds just until the next call and has to
// be looked at in between.
void RoomClient::service() {
  serializationDue_ = false;
  if (!host_) return;
  if (state_ == ClientState::Connected) flushRecords();

  ENetEvent event;
  // A wait of 0 makes ENet return at once when nothing is left, so the loop drains the queue
  // without blocking the frame.
  while (host_ && enet_host_service(host_, &event, 0) > 0) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        // No loss-avoidance throttle: it drops periodic records whenever jitter looks like
        // congestion.
        enet_peer_throttle_configure(event.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, 0, 0);
        // Pings at a quarter of the time-out, at most 2000 ms apart: a time-out of 4000 gives
        // 1000, one of 10000 gives 2000. Several pings thus fit in before an idle link counts as
        // dead.
        enet_peer_ping_interval(
            event.peer, std::min<enet_uint32>(2000, static_cast<enet_uint32>(settings_.peerTimeoutMs / 4)));
        // The transport is up but the session is not: the state stays Connecting until the server
        // answers this Hello with a Welcome.
        out_.clear();
        Writer w(out_);
        Hello hello;
        hello.appId = settings_.appId;
        hello.gameVersion = gameVersion_;
        hello.userName = settings_.userName;
        encode(w, hello);
        sendOut();
        break;
      }
      case ENET_EVENT_TYPE_RECEIVE:
        handleMessage({event.packet->data, event.packet->dataLength});
        // Freed as soon as the handler returns, so names and texts that must last are copied into
        // strings by the handlers.
        enet_packet_destroy(event.packet);
        break;
      case ENET_EVENT_TYPE_DISCONNECT: {
        if (event.peer != peer_) break;  // an old peer from before a redirect
        peer_ = nullptr;
        auto reason = static_cast<DisconnectReason>(event.data);
        // ENet gives no code when a peer times out, so zero is reported as Timeout.
        if (event.data == 0) reason = DisconnectReason::Timeout;
        if (state_ == ClientState::Connecting || state_ == ClientState::Connected) handleDisconnect(reason);
        break;
      }
      case ENET_EVENT_TYPE_NONE:
        break;
    }
    // A handler may have dropped the peer. Reading goes on just when a new attempt is under way.
    if (!peer_ && state_ != ClientState::Connecting) break;
  }

  const double now = localTime();
  // Also catches a server that accepts the connection but sends no Welcome. Redirects do not
  // restart connectStarted_, so they share one allowance, while a move and the way back each get a
  // fresh one.
  if (state_ == ClientState::Connecting && now - connectStarted_ > settings_.connectTimeout) {
    handleDisconnect(DisconnectReason::Timeout);
  }
  if (state_ == ClientState::Connected) {
    // Quick samples while the estimate settles, then rarely: clocks drift by parts per million.
    const double interval = timeSamples_ < kSettlingSamples ? kTimeSyncInterval : kTimeSyncSlowInterval;
    if (burstLeft_ > 0 || now - lastTimeRequest_ >= interval * timeRequestSpread_) {
      if (burstLeft_ > 0) --burstLeft_;
      sendTimeRequest();
    }
    if (inRoom_ && settings_.serializationRate > 0) {
      const double period = 1.0 / settings_.serializationRate;
      if (now - lastSerialization_ >= period) {
        serializationDue_ = true;
        // Advancing by whole periods keeps the average rate. At 10 per second, last 5.00 and now
        // 5.13 give 5.10, so the next is due at 5.20 and not 5.23. After a gap of two periods or
        // more, as at 5.25, it restarts from now, so missed turns are not made up in a burst.
        lastSerialization_ = now - lastSerialization_ < 2 * period ? lastSerialization_ + period : now;
      }
    }
  }
  // Lets what the handlers and timers queued leave in this call instead of the next.
  if (host_) enet_host_flush(host_);
}

// False means either an empty queue or a paused client; while paused, events stay queued in order.
// service() keeps updating the state meanwhile, so users, master and scene can be ahead of the
// event being read.
bool RoomClient::poll(Event& out) {
  if (paused_ || events_.empty()) return false;
  out = std::move(events_.front());
  events_.pop_front();
  return true;
}

void RoomClient::handleMessage(std::span<const std::uint8_t> bytes) {
  // One message object is reused for all decoding, so the reference given to a handler holds good
  // until the next packet.
  ServerMessage& m = incoming_;
  if (!decodeServerMessage(bytes, m)) {
    spdlog::warn("room client: malformed message from the server ({} bytes), disconnecting", bytes.size());
    if (peer_) enet_peer_disconnect(peer_, static_cast<enet_uint32>(DisconnectReason::ProtocolError));
    // Cleared before handleDisconnect() so that its reset does not wipe out the notice just
    // queued. ENet's later event for this peer no longer matches peer_ and is skipped.
    peer_ = nullptr;
    handleDisconnect(DisconnectReason::ProtocolError);
    return;
  }

  // One handler per message kind, as the server has; each ignores a message that does not
  // fit the client's state.
  switch (m.type) {
    case MsgType::Welcome:
      return onWelcome(m);
    case MsgType::Redirect:
      return onRedirect(m);
    case MsgType::MoveToRoom:
      return onMoveToRoom(m);
    case MsgType::TimeReply:
      return onTimeReply(m);
    case MsgType::JoinedLobby:
      return onJoinedLobby(m);
    case MsgType::LeftLobby:
      return onLeftLobby(m);
    case MsgType::RoomList:
      return onRoomList(m);
    case MsgType::JoinedRoom:
      return onJoinedRoom(m);
    case MsgType::OperationFailed:
      return onOperationFailed(m);
    case MsgType::LeftRoom:
      return onLeftRoom(m);
    case MsgType::UserEntered:
      return onUserEntered(m);
    case MsgType::UserLeft:
      return onUserLeft(m);
    case MsgType::MasterSwitched:
      return onMasterSwitched(m);
    case MsgType::SceneLoad:
      return onSceneLoad(m);
    case MsgType::Instantiated:
      return onInstantiated(m);
    case MsgType::RpcRelay:
      return onRpcRelay(m);
    case MsgType::StreamRelay:
      return onStreamRelay(m);
    case MsgType::ObjectIdChanged:
      return onObjectIdChanged(m);
    case MsgType::Error:
      return onError(m);
    // A kind without a handler is ignored and the connection stays up.
    default:
      return;
  }
}

// Ends a connection attempt in one of three ways: back from a failed move, it reports the join as
// failed; arrived at the room's server, it sends the join; otherwise it announces the connection.
void RoomClient::onWelcome(const ServerMessage& m) {
  if (state_ != ClientState::Connecting) return;
  welcomed_ = true;
  state_ = ClientState::Connected;
  burstLeft_ = kTimeSyncBurst;
  lastSerialization_ = localTime();
  // Ignores the time the message spent on the way; the first accepted time reply replaces it.
  if (timeSamples_ == 0) timeOffset_ = m.welcome.serverTime - localTime();  // rough until synced
  if (move_ && move_->returning) {
    // Back where it came from: the join failed, the connection did not.
    Event e =
        makeEvent(move_->op == MsgType::JoinRandom ? EventType::JoinRandomFailed : EventType::JoinRoomFailed);
    e.failedOp = move_->op;
    e.error = ErrorCode::RoomNotFound;
    e.text = toString(e.error);
    // Read before move_ is cleared. The new connection starts outside the lobby, so a client that
    // was there has to ask again.
    const bool lobby = move_->fromLobby;
    move_.reset();
    roomRequestPending_ = false;
    push(std::move(e));
    if (lobby) joinLobby();
    return;
  }
  if (move_) {
    // Arrived at the server that holds the room: the game sees only the join's outcome.
    out_.clear();
    Writer w(out_);
    encode(w, JoinRoom{move_->room});
    // Stays set until the join is answered and keeps other room and lobby requests out meanwhile.
    roomRequestPending_ = sendOut();
    if (!roomRequestPending_) handleDisconnect(DisconnectReason::ProtocolError);
    return;
  }
  push(makeEvent(EventType::ConnectedToServer));
  if (autoJoinLobby_) joinLobby();
}

void RoomClient::onMoveToRoom(const ServerMessage& m) {
  const protocol::MoveToRoom& to = m.moveToRoom;
  // A move makes sense just as the answer to a room request; one arriving at another moment is
  // dropped.
  if (state_ != ClientState::Connected || inRoom_ || !roomRequestPending_) return;
  if (++moves_ > kMaxRedirects || to.port == 0 || !isValidName(to.room, kMaxNameLength)) {
    spdlog::warn("room client: the server sent us to another server once too often or wrongly; giving up");
    Event e = makeEvent(pendingOp_ == MsgType::JoinRandom ? EventType::JoinRandomFailed
                                                          : EventType::JoinRoomFailed);
    e.failedOp = pendingOp_;
    e.error = ErrorCode::RoomNotFound;
    e.text = toString(e.error);
    roomRequestPending_ = false;
    push(std::move(e));
    return;
  }
  // An empty host means another port on the current machine.
  const std::string host = to.host.empty() ? currentHost_ : std::string(to.host);
  spdlog::debug("room client: room {} is on {}:{}; moving there", to.room, host, to.port);
  // Everything needed for the way back is gathered before resetConnection() wipes the lobby flags.
  Move move{std::string(to.room), pendingOp_};
  move.fromHost = currentHost_;
  move.fromPort = currentPort_;
  move.fromLobby = inLobby_ || lobbyWanted_;
  // The immediate form frees the host's only peer slot for openPeer() and raises no disconnect
  // event.
  if (peer_) enet_peer_disconnect_now(peer_, static_cast<enet_uint32>(DisconnectReason::Redirect));
  peer_ = nullptr;
  resetConnection();
  // Stored after the reset, which would have cleared it.
  move_ = std::move(move);
  currentHost_ = host;
  redirects_ = 0;
  connectStarted_ = localTime();
  state_ = ClientState::Connecting;
  // With the state at Connecting and a move that is not yet returning, this leads straight to
  // returnFromMove().
  if (!openPeer(to.port)) handleDisconnect(DisconnectReason::Redirect);
}

// The server that holds the room did not answer: back to the one the client came from.
void RoomClient::returnFromMove() {
  Move move = std::move(*move_);
  // Tells onWelcome() to report the failed join and handleDisconnect() not to try a second way
  // back.
  move.returning = true;
  spdlog::warn("room client: the server holding room {} cannot be reached; back to {}:{}", move.room,
               move.fromHost, move.fromPort);
  resetConnection();
  currentHost_ = move.fromHost;
  const std::uint16_t port = move.fromPort;
  move_ = std::move(move);
  redirects_ = 0;
  connectStarted_ = localTime();
  state_ = ClientState::Connecting;
  if (!openPeer(port)) handleDisconnect(DisconnectReason::Redirect);
}

// Valid before the Welcome: the same host is tried on another port. A redirect beyond the limit is
// ignored.
void RoomClient::onRedirect(const ServerMessage& m) {
  if (state_ != ClientState::Connecting || ++redirects_ > kMaxRedirects) return;
  if (peer_) enet_peer_disconnect_now(peer_, static_cast<enet_uint32>(DisconnectReason::Redirect));
  peer_ = nullptr;
  if (!openPeer(m.redirect.port)) handleDisconnect(DisconnectReason::Redirect);
}

void RoomClient::onTimeReply(const ServerMessage& m) {
  const double now = localTime();
  const double rtt = now - m.timeReply.clientTime;
  // A reply that seems to come from the future or took over 10 s is discarded and does not count
  // as a sample.
  if (rtt < 0 || rtt > 10) return;
  // The sample with the shortest round trip bounds the error best; older bests age so
  // that clock drift is followed.
  if (timeSamples_ > 0) bestRtt_ += kRttAgingPerSecond * (now - sampleWindowStart_);
  sampleWindowStart_ = now;
  if (timeSamples_ == 0 || rtt <= bestRtt_) {
    bestRtt_ = rtt;
    // Assumes both directions take equally long. Sent at 100.00, received at 100.08, server time
    // 500.05: the round trip is 0.08, the midpoint 100.04 and the offset 400.01.
    timeOffset_ = m.timeReply.serverTime - (m.timeReply.clientTime + rtt / 2);
  }
  ++timeSamples_;
}

void RoomClient::onJoinedLobby(const ServerMessage& /*m*/) {
  inLobby_ = true;
  push(makeEvent(EventType::JoinedLobby));
}

void RoomClient::onLeftLobby(const ServerMessage& /*m*/) {
  inLobby_ = false;
  push(makeEvent(EventType::LeftLobby));
}

// The received list replaces the old one as a whole, so rooms missing from it disappear.
void RoomClient::onRoomList(const ServerMessage& m) {
  roomList_.clear();
  for (const auto& e : m.rooms) {
    roomList_.push_back(RoomInfo{std::string(e.name), e.players, e.maxPlayers, e.open});
  }
  push(makeEvent(EventType::RoomListUpdated));
}

void RoomClient::onJoinedRoom(const ServerMessage& m) {
  const JoinedRoom& j = m.joinedRoom;
  move_.reset();
  // Has to precede the assignments below; it clears the previous room and the pending request.
  resetRoom();
  inLobby_ = false;
  inRoom_ = true;
  roomName_.assign(j.name);
  roomMaxPlayers_ = j.maxPlayers;
  localActor_ = j.localActor;
  masterActor_ = j.master;
  roomScene_.assign(j.scene);
  for (const auto& u : m.users) users_.push_back(User{u.actor, std::string(u.name)});
  lastSerialization_ = localTime();
  // The order is fixed: created, joined, then the scene to load, so listeners already know the
  // room when the scene request comes.
  if (j.created) push(makeEvent(EventType::CreatedRoom, 0, roomName_));
  push(makeEvent(EventType::JoinedRoom, localActor_, roomName_));
  if (autoSceneSync_ && !roomScene_.empty()) {
    push(makeEvent(EventType::SceneLoadRequested, 0, roomScene_));
  }
}

void RoomClient::onOperationFailed(const ServerMessage& m) {
  Event e = makeEvent(EventType::OperationFailed, 0, std::string(m.failed.message));
  e.failedOp = m.failed.op;
  e.error = m.failed.code;
  switch (m.failed.op) {
    case MsgType::CreateRoom:
      e.type = EventType::CreateRoomFailed;
      roomRequestPending_ = false;
      break;
    case MsgType::JoinRoom:
      e.type = EventType::JoinRoomFailed;
      if (move_ && move_->op == MsgType::JoinRandom) {
        // The game asked for any room; the one found elsewhere filled up on the way (the
        // lobby's copy of other servers' rooms is a moment old). Look again from here, once.
        if (!move_->retried) {
          move_->retried = true;
          out_.clear();
          Writer w(out_);
          encodeEmpty(w, MsgType::JoinRandom);
          // No event here: roomRequestPending_ stays set because the search is still running, and
          // its own answer ends it.
          if (sendOut()) return;
        }
        // Reported under the operation the game asked for, not the join that was sent on its
        // behalf.
        e.type = EventType::JoinRandomFailed;
        e.failedOp = MsgType::JoinRandom;
      }
      move_.reset();
      roomRequestPending_ = false;
      break;
    case MsgType::JoinRandom:
      e.type = EventType::JoinRandomFailed;
      move_.reset();
      roomRequestPending_ = false;
      break;
    // Other operations keep the general event type and leave a pending room request untouched.
    default:
      break;
  }
  push(std::move(e));
}

void RoomClient::onLeftRoom(const ServerMessage& /*m*/) {
  // joinLobby() refuses while inRoom_ is set, so the room is cleared first. lobbyWanted_ survives
  // a stay in a room, which brings a client that came from the lobby back to it.
  resetRoom();
  push(makeEvent(EventType::LeftRoom));
  if (autoJoinLobby_ || lobbyWanted_) joinLobby();
}

void RoomClient::onUserEntered(const ServerMessage& m) {
  if (!inRoom_) return;
  users_.push_back(User{m.userEntered.actor, std::string(m.userEntered.name)});
  push(makeEvent(EventType::UserEntered, m.userEntered.actor, std::string(m.userEntered.name)));
}

void RoomClient::onUserLeft(const ServerMessage& m) {
  if (!inRoom_) return;
  std::erase_if(users_, [&](const User& u) { return u.actor == m.actor.actor; });
  push(makeEvent(EventType::UserLeft, m.actor.actor));
}

void RoomClient::onMasterSwitched(const ServerMessage& m) {
  if (!inRoom_) return;
  masterActor_ = m.actor.actor;
  push(makeEvent(EventType::MasterSwitched, m.actor.actor));
}

void RoomClient::onSceneLoad(const ServerMessage& m) {
  if (!inRoom_) return;
  // Recorded even when automatic scene loading is off; just the event depends on that setting.
  roomScene_.assign(m.scene);
  if (autoSceneSync_) push(makeEvent(EventType::SceneLoadRequested, 0, roomScene_));
}

void RoomClient::onInstantiated(const ServerMessage& m) {
  if (!inRoom_) return;
  Event e = makeEvent(EventType::ObjectInstantiated, m.sender, std::string(m.instantiate.templateName));
  e.objectId = m.instantiate.id;
  e.position = m.instantiate.position;
  e.rotation = m.instantiate.rotation;
  e.group = m.instantiate.group;
  push(std::move(e));
}

void RoomClient::onRpcRelay(const ServerMessage& m) {
  if (!inRoom_) return;
  Event e = makeEvent(EventType::RpcReceived, m.sender, std::string(m.rpc.name));
  e.objectId = m.rpc.objectId;
  e.target = m.rpc.target;
  Reader args(m.rpc.args);  // already checked by the decoder
  e.args.resize(m.rpc.argCount);
  // Values have no index on the wire, so they must be read in the order they were written.
  for (auto& v : e.args) args.value(v);
  push(std::move(e));
}

// Splits one message into an event per record, all with the same sender and time. The layout, id,
// count, then values, must match what writeRecord() writes.
void RoomClient::onStreamRelay(const ServerMessage& m) {
  if (!inRoom_) return;
  Reader rec(m.stream.records);  // already checked by the decoder
  for (std::size_t i = 0; i < m.stream.recordCount; ++i) {
    Event e = makeEvent(EventType::StreamRecord, m.sender);
    e.time = m.stream.time;
    std::uint8_t count = 0;
    rec.i32(e.objectId);
    rec.u8(count);
    e.args.resize(count);
    for (auto& v : e.args) rec.value(v);
    push(std::move(e));
  }
}

void RoomClient::onObjectIdChanged(const ServerMessage& m) {
  if (!inRoom_) return;
  // usedIds_ covers this client's own range: an id given up becomes free again, and one taken over
  // is marked so that allocateObjectId() does not hand it out twice.
  if (ownerOf(m.transfer.id) == localActor_) usedIds_.erase(m.transfer.id);
  if (ownerOf(m.transfer.newId) == localActor_) usedIds_.insert(m.transfer.newId);
  Event e = makeEvent(EventType::ObjectIdChanged, m.sender);
  e.objectId = m.transfer.id;
  e.newObjectId = m.transfer.newId;
  push(std::move(e));
}

// Reports the error and changes no state; if the connection ends as well, that arrives separately.
void RoomClient::onError(const ServerMessage& m) {
  Event e = makeEvent(EventType::OperationFailed, 0, std::string(m.error.message));
  e.error = m.error.code;
  push(std::move(e));
}

bool RoomClient::joinLobby() {
  if (!ready() || inRoom_ || roomRequestPending_) return false;
  // Remembers the wish, not the fact: inLobby_ waits for the server's answer, while this flag lets
  // onLeftRoom() and a failed move ask again.
  lobbyWanted_ = true;
  out_.clear();
  Writer w(out_);
  encodeEmpty(w, MsgType::JoinLobby);
  return sendOut();
}

bool RoomClient::leaveLobby() {
  if (!ready() || !inLobby_) return false;
  // Without this the client would be put back into the lobby after its next room.
  lobbyWanted_ = false;
  out_.clear();
  Writer w(out_);
  encodeEmpty(w, MsgType::LeaveLobby);
  return sendOut();
}

bool RoomClient::joinRandomRoom() {
  if (!ready() || inRoom_ || roomRequestPending_) return false;
  out_.clear();
  Writer w(out_);
  encodeEmpty(w, MsgType::JoinRandom);
  // Kept for onMoveToRoom(), which needs to know whether a random or a named join is being moved.
  pendingOp_ = MsgType::JoinRandom;
  // If the send fails the flag stays false, so the caller may try again at once.
  roomRequestPending_ = sendOut();
  return roomRequestPending_;
}

bool RoomClient::createRoom(std::string_view name, int maxPlayers) {
  if (!ready() || inRoom_ || roomRequestPending_) return false;
  // The range check comes before the cast to one byte below, which would otherwise cut off a large
  // count.
  if (!isValidName(name, kMaxNameLength, true) || maxPlayers < 1 || maxPlayers > kMaxPlayersPerRoom)
    return false;
  out_.clear();
  Writer w(out_);
  encode(w, CreateRoom{name, static_cast<std::uint8_t>(maxPlayers)});
  pendingOp_ = MsgType::CreateRoom;
  roomRequestPending_ = sendOut();
  return roomRequestPending_;
}

bool RoomClient::joinRoom(std::string_view name) {
  if (!ready() || inRoom_ || roomRequestPending_ || !isValidName(name, kMaxNameLength)) return false;
  out_.clear();
  Writer w(out_);
  encode(w, JoinRoom{name});
  pendingOp_ = MsgType::JoinRoom;
  roomRequestPending_ = sendOut();
  return roomRequestPending_;
}

// The client stays in the room, and keeps receiving its events, until the server's LeftRoom
// arrives.
bool RoomClient::leaveRoom() {
  if (!ready() || !inRoom_) return false;
  out_.clear();
  Writer w(out_);
  encodeEmpty(w, MsgType::LeaveRoom);
  return sendOut();
}

std::vector<User> RoomClient::otherUsers() const {
  std::vector<User> others;
  for (const auto& u : users_) {
    if (u.actor != localActor_) others.push_back(u);
  }
  return others;
}

// True tells the caller to go ahead and load. Just the master's call is sent to the server;
// another member merely notes the scene locally. False means an invalid name or a failed send.
bool RoomClient::loadScene(std::string_view scene) {
  if (!isValidName(scene, kMaxNameLength)) return false;
  if (!ready() || !inRoom_) return true;  // not networked: the caller just loads it
  roomScene_.assign(scene);
  if (!isMaster()) return true;
  out_.clear();
  Writer w(out_);
  encode(w, LoadScene{scene});
  return sendOut();
}

// Ids from 1 to kIdsPerActor - 1 are room objects and belong to the master; higher ones belong to
// the actor they are derived from. Outside a room nothing is owned.
bool RoomClient::isMine(std::int32_t objectId) const {
  if (!inRoom_ || objectId <= 0) return false;
  if (objectId < kIdsPerActor) return isMaster();
  return ownerOf(objectId) == localActor_;
}

std::int32_t RoomClient::allocateObjectId() {
  if (!inRoom_ || localActor_ <= 0) return 0;
  for (int tries = 0; tries < kIdsPerActor - 1; ++tries) {
    const std::int32_t suffix = nextIdSuffix_;
    // Cycles through 1 to kIdsPerActor - 1 and skips 0. If kIdsPerActor were 1000, actor 3 would
    // start at 3001, and suffix 999 would be followed by 999 % 999 + 1 = 1. A freed id is thus not
    // reused until its turn comes round.
    nextIdSuffix_ = nextIdSuffix_ % (kIdsPerActor - 1) + 1;
    const std::int32_t id = localActor_ * kIdsPerActor + suffix;
    if (usedIds_.insert(id).second) return id;
  }
  // Every suffix is taken; 0 is not a valid id, and instantiate() passes it on as failure.
  return 0;
}

std::int32_t RoomClient::instantiate(std::string_view templateName, const glm::vec3& position,
                                     const glm::quat& rotation, std::uint8_t group) {
  if (!ready() || !inRoom_ || !isValidName(templateName, kMaxNameLength)) return 0;
  if (!finiteVec(position) || !finiteQuat(rotation)) return 0;
  const std::int32_t id = allocateObjectId();
  if (id == 0) return 0;
  out_.clear();
  Writer w(out_);
  encode(w, Instantiate{templateName, id, position, rotation, group});
  if (!sendOut()) {
    // Nobody has heard of the id, so it goes back into the pool.
    usedIds_.erase(id);
    return 0;
  }
  return id;
}

// usedIds_ is not touched here; it changes when the server confirms with ObjectIdChanged.
bool RoomClient::transferObject(std::int32_t objectId, std::int32_t newId) {
  if (!ready() || !inRoom_ || !isMine(objectId)) return false;
  out_.clear();
  Writer w(out_);
  encode(w, TransferObject{objectId, newId});
  return sendOut();
}

bool RoomClient::rpc(std::int32_t objectId, RpcTarget target, std::string_view name,
                     std::span<const Value> args) {
  if (!ready() || !inRoom_ || objectId <= 0) return false;
  if (!isValidName(name, kMaxNameLength) || args.size() > kMaxArgs || !allFinite(args)) return false;
  out_.clear();
  Writer w(out_);
  encodeRpcHeader(w, objectId, target, name, static_cast<std::uint8_t>(args.size()));
  for (const auto& v : args) w.value(v);
  if (!sendOut()) return false;
  // For All, the caller's own copy is queued here instead of waiting for a round trip. It goes
  // through the event queue, so handlers run from poll() and not inside this call, and a failed
  // send leaves no local effect.
  if (target == RpcTarget::All) {
    Event e;
    e.type = EventType::RpcReceived;
    e.actor = localActor_;
    e.objectId = objectId;
    e.target = target;
    e.text.assign(name);
    e.args.assign(args.begin(), args.end());
    push(std::move(e));
  }
  return true;
}

bool RoomClient::writeRecord(std::int32_t objectId, std::span<const Value> values) {
  if (!ready() || !inRoom_ || !isMine(objectId)) return false;
  if (values.size() > kMaxRecordValues || !allFinite(values)) return false;
  // The first pass tries the current batch. If the record does not fit, that batch is sent and the
  // second pass starts an empty one.
  for (int attempt = 0; attempt < 2; ++attempt) {
    Writer w(batch_);
    if (batchCount_ == 0) {
      batch_.clear();
      // All records of a batch share this time, taken when its first record is written.
      batchTime_ = networkTime();
      batchCountPos_ = encodeStreamHeader(w, batchTime_);
    }
    const std::size_t before = batch_.size();
    w.i32(objectId);
    w.u8(static_cast<std::uint8_t>(values.size()));
    for (const auto& v : values) w.value(v);
    if (batch_.size() <= kMaxClientMessageSize) {
      ++batchCount_;
      // Updating the count after each record keeps batch_ ready to send at any moment.
      patchStreamCount(w, batchCountPos_, batchCount_);
      if (batchCount_ == kMaxStreamRecords) flushRecords();
      return true;
    }
    // Cuts off the half-fitting record so that the earlier ones go out intact.
    batch_.resize(before);
    if (batchCount_ == 0) return false;  // one record alone is too large
    flushRecords();
  }
  return false;
}

void RoomClient::flushRecords() {
  if (batchCount_ == 0) return;
  // sendOut() reads out_, so the buffers trade places for the call, which avoids a copy, and then
  // trade back.
  std::swap(out_, batch_);
  if (ready()) sendOut(Channel::Unreliable);
  std::swap(out_, batch_);
  // Cleared whether or not the send worked: records are not retried, as newer ones follow.
  batch_.clear();
  batchCount_ = 0;
}

}  // namespace platform::net
