#include "server/RoomServer.h"

#include <algorithm>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

namespace server {

using namespace platform::net::protocol;

RoomServer::RoomServer(const ServerConfig& config, Transport& transport, std::size_t connectionCapacity)
    : config_(config),
      transport_(transport),
      connections_(connectionCapacity),
      hostUsers_(static_cast<std::size_t>(std::max(1, config.hostCount)), 0) {
  out_.reserve(kMaxServerMessageSize);
  recipients_.reserve(kMaxPlayersPerRoom);
  perAddress_.reserve(1024);
}

void RoomServer::onConnect(ConnId id, std::uint32_t addressKey, int host, double now) {
  if (id >= connections_.size()) {
    transport_.disconnect(id, DisconnectReason::ServerFull);
    return;
  }
  Connection& c = connections_[id];
  c = Connection{};
  c.active = true;
  c.address = addressKey;
  c.host = host;
  c.connectedAt = now;
  c.tokens = config_.messageBurst;
  c.lastRefill = now;
  ++connectionCount_;
  ++pendingCount_;
  if (++perAddress_[addressKey] > config_.maxConnectionsPerAddress) {
    kick(id, c, DisconnectReason::TooManyConnections);
  }
}

void RoomServer::onDisconnect(ConnId id) {
  if (id >= connections_.size() || !connections_[id].active) return;
  Connection& c = connections_[id];
  if (!c.closing) {
    leaveRoom(id, c, false);
    leaveLobby(id, c);
  }
  if (c.ready) {
    --userCount_;
    --hostUsers_[c.host];
  } else if (!c.closing) {
    --pendingCount_;
  }
  releaseRealm(c);
  auto it = perAddress_.find(c.address);
  if (it != perAddress_.end() && --it->second <= 0) perAddress_.erase(it);
  --connectionCount_;
  c = Connection{};
}

void RoomServer::drop(ConnId id, DisconnectReason reason) {
  if (id >= connections_.size() || !connections_[id].active) return;
  kick(id, connections_[id], reason);
}

// A realm goes away with its last user (its rooms went with their last members).
void RoomServer::releaseRealm(Connection& c) {
  if (c.realm < 0) return;
  const int index = c.realm;
  c.realm = -1;
  Realm& realm = realms_[index];
  if (--realm.users > 0) return;
  if (directory_) directory_->forgetRealm(realm.key);
  realmIndex_.erase(realm.key);
  realm = Realm{};
  liveRealms_.erase(std::find(liveRealms_.begin(), liveRealms_.end(), index));
  freeRealms_.push_back(index);
}

void RoomServer::kick(ConnId id, Connection& c, DisconnectReason reason) {
  if (c.closing) return;
  leaveRoom(id, c, false);
  leaveLobby(id, c);
  if (!c.ready) --pendingCount_;
  c.closing = true;
  ++counters_.kicked;
  transport_.disconnect(id, reason);
}

void RoomServer::onReceive(ConnId id, std::span<const std::uint8_t> bytes, double now) {
  if (id >= connections_.size()) return;
  Connection& c = connections_[id];
  if (!c.active || c.closing) return;
  ++counters_.messagesIn;
  counters_.bytesIn += bytes.size();

  c.tokens = std::min(config_.messageBurst, c.tokens + (now - c.lastRefill) * config_.messageRate);
  c.lastRefill = now;
  if (c.tokens < 1.0) {
    spdlog::warn("client {}: message rate exceeded, disconnecting", id);
    kick(id, c, DisconnectReason::RateLimited);
    return;
  }
  c.tokens -= 1.0;

  ClientMessage m;
  if (!decodeClientMessage(bytes, m)) {
    spdlog::warn("client {}: malformed message ({} bytes), disconnecting", id, bytes.size());
    kick(id, c, DisconnectReason::ProtocolError);
    return;
  }
  handle(id, c, m, bytes, now);
}

void RoomServer::handle(ConnId id, Connection& c, const ClientMessage& m, std::span<const std::uint8_t> bytes,
                        double now) {
  if (!c.ready) {
    if (m.type != MsgType::Hello) {
      kick(id, c, DisconnectReason::ProtocolError);
      return;
    }
    handleHello(id, c, m.hello, now);
    return;
  }
  const auto body = bytes.subspan(m.bodyOffset);
  switch (m.type) {
    case MsgType::Hello:
      kick(id, c, DisconnectReason::ProtocolError);
      return;
    case MsgType::TimeRequest: {
      out_.clear();
      Writer w(out_);
      encode(w, TimeReply{m.time.clientTime, now});
      sendTo(id, Channel::Unreliable);
      return;
    }
    case MsgType::JoinLobby:
      joinLobby(id, c, now);
      return;
    case MsgType::LeaveLobby:
      if (c.lobbyPos < 0) {
        fail(id, MsgType::LeaveLobby, ErrorCode::NotInLobby);
        return;
      }
      leaveLobby(id, c);
      out_.clear();
      {
        Writer w(out_);
        encodeEmpty(w, MsgType::LeftLobby);
      }
      sendTo(id);
      return;
    case MsgType::CreateRoom:
      createRoom(id, c, m.createRoom);
      return;
    case MsgType::JoinRoom:
      joinByName(id, c, m.joinRoom.name);
      return;
    case MsgType::JoinRandom:
      joinRandom(id, c);
      return;
    case MsgType::LeaveRoom:
      if (c.room < 0) {
        fail(id, MsgType::LeaveRoom, ErrorCode::NotInRoom);
        return;
      }
      leaveRoom(id, c, true);
      return;
    case MsgType::LoadScene:
      loadScene(id, c, m.loadScene);
      return;
    case MsgType::Instantiate:
      instantiate(id, c, m.instantiate, body);
      return;
    case MsgType::Rpc:
      relayRpc(id, c, m.rpc, body);
      return;
    case MsgType::StreamBatch:
      relayStream(id, c, m.stream);
      return;
    case MsgType::TransferObject:
      transfer(id, c, m.transfer, body);
      return;
    default:
      kick(id, c, DisconnectReason::ProtocolError);
      return;
  }
}

void RoomServer::handleHello(ConnId id, Connection& c, const Hello& m, double now) {
  if (m.version != kProtocolVersion) {
    kick(id, c, DisconnectReason::VersionMismatch);
    return;
  }
  if (!isValidName(m.userName, kMaxNameLength, true)) {
    kick(id, c, DisconnectReason::InvalidUserName);
    return;
  }
  if (!spreadPorts_.empty() && c.host == 0) {
    // The greeting host holds nobody: it sends each newcomer to the loops in turn.
    out_.clear();
    Writer w(out_);
    // In an order that follows no pattern of arrivals (users who arrive in pairs would
    // otherwise all create their rooms on the same loops).
    std::uint64_t z = ++spreadNext_ * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    encode(w, Redirect{spreadPorts_[(z >> 32) % spreadPorts_.size()]});
    sendTo(id);
    kick(id, c, DisconnectReason::Redirect);
    return;
  }
  if (hostUsers_[c.host] >= config_.usersPerHost) {
    // The greeting host, where there is one, holds nobody.
    for (std::size_t h = spreadPorts_.empty() ? 0 : 1; h < hostUsers_.size() && h < hostPorts_.size(); ++h) {
      if (hostUsers_[h] < config_.usersPerHost) {
        out_.clear();
        Writer w(out_);
        encode(w, Redirect{hostPorts_[h]});
        sendTo(id);
        kick(id, c, DisconnectReason::Redirect);
        return;
      }
    }
    kick(id, c, DisconnectReason::ServerFull);
    return;
  }
  realmKey_.assign(m.appId);
  realmKey_.push_back('\n');
  realmKey_.append(m.gameVersion);
  auto it = realmIndex_.find(std::string_view(realmKey_));
  if (it == realmIndex_.end()) {
    if (static_cast<int>(realmIndex_.size()) >= config_.maxRealms) {
      spdlog::warn("client {}: {} realms in use, refusing a new one", id, realmIndex_.size());
      kick(id, c, DisconnectReason::ServerFull);
      return;
    }
    int index;
    if (!freeRealms_.empty()) {
      index = freeRealms_.back();
      freeRealms_.pop_back();
    } else {
      index = static_cast<int>(realms_.size());
      realms_.emplace_back();
    }
    realms_[index] = Realm{};
    realms_[index].key = realmKey_;
    liveRealms_.push_back(index);
    it = realmIndex_.emplace(realmKey_, index).first;
  }
  c.realm = it->second;
  ++realms_[c.realm].users;
  c.name.assign(m.userName);
  c.ready = true;
  --pendingCount_;
  ++userCount_;
  ++hostUsers_[c.host];
  out_.clear();
  Writer w(out_);
  encode(w, Welcome{kProtocolVersion, now});
  sendTo(id);
}

void RoomServer::fail(ConnId id, MsgType op, ErrorCode code) {
  ++counters_.rejected;
  out_.clear();
  Writer w(out_);
  encode(w, OperationFailed{op, code, toString(code)});
  sendTo(id);
}

void RoomServer::sendTo(ConnId id, Channel channel) {
  ++counters_.messagesOut;
  counters_.bytesOut += out_.size();
  transport_.send(id, channel, out_);
}

void RoomServer::sendToOthers(const Room& room, ConnId except, Channel channel) {
  recipients_.clear();
  for (ConnId m : room.members) {
    if (m != except) recipients_.push_back(m);
  }
  if (recipients_.empty()) return;
  counters_.messagesOut += recipients_.size();
  counters_.bytesOut += out_.size() * recipients_.size();
  transport_.broadcast(recipients_, channel, out_);
}

void RoomServer::sendToAll(const Room& room, Channel channel) {
  sendToOthers(room, static_cast<ConnId>(-1), channel);
}

std::string RoomServer::uniqueRoomName(Realm& realm) {
  for (;;) {
    // With a shared lobby the server's tag keeps made-up names apart from other servers'.
    std::string name = directory_
                           ? fmt::format("Room-{}-{:06X}", directory_->serverTag(), ++realm.nameCounter)
                           : fmt::format("Room-{:06X}", ++realm.nameCounter);
    if (realm.roomsByName.find(std::string_view(name)) == realm.roomsByName.end()) return name;
  }
}

void RoomServer::updateJoinable(int roomIndex) {
  Room& r = rooms_[roomIndex];
  Realm& realm = realms_[r.realm];
  const bool joinable = r.active && r.members.size() < r.maxPlayers && r.nextActor < kMaxActorNumber;
  if (joinable && r.joinablePos < 0) {
    r.joinablePos = static_cast<int>(realm.joinable.size());
    realm.joinable.push_back(roomIndex);
  } else if (!joinable && r.joinablePos >= 0) {
    const int last = realm.joinable.back();
    realm.joinable[r.joinablePos] = last;
    rooms_[last].joinablePos = r.joinablePos;
    realm.joinable.pop_back();
    r.joinablePos = -1;
  }
  realm.listDirty = true;
  // The other servers see a room open or fill at once: two users looking for a match at the
  // same moment on two loops must find each other.
  if (directory_) publishRealm(realm);
}

void RoomServer::publishRealm(const Realm& realm) {
  std::vector<ListedRoom> rooms;
  rooms.reserve(std::min(realm.joinable.size(), kMaxListedRooms));
  for (int i : realm.joinable) {
    if (rooms.size() == kMaxListedRooms) break;
    const Room& r = rooms_[i];
    if (!r.active) continue;
    rooms.push_back(ListedRoom{r.name, static_cast<std::uint8_t>(r.members.size()), r.maxPlayers});
  }
  directory_->publishRooms(realm.key, std::move(rooms));
}

void RoomServer::createRoom(ConnId id, Connection& c, const CreateRoom& m) {
  if (c.room >= 0) {
    fail(id, MsgType::CreateRoom, ErrorCode::AlreadyInRoom);
    return;
  }
  if (m.maxPlayers < 1 || m.maxPlayers > kMaxPlayersPerRoom) {
    fail(id, MsgType::CreateRoom, ErrorCode::InvalidArgument);
    return;
  }
  if (static_cast<int>(roomCount_) >= config_.maxRooms) {
    fail(id, MsgType::CreateRoom, ErrorCode::TooManyRooms);
    return;
  }
  if (!isValidName(m.name, kMaxNameLength, true)) {
    fail(id, MsgType::CreateRoom, ErrorCode::InvalidName);
    return;
  }
  Realm& realm = realms_[c.realm];
  std::string name;
  if (m.name.empty()) {
    name = uniqueRoomName(realm);
  } else {
    if (realm.roomsByName.find(m.name) != realm.roomsByName.end()) {
      fail(id, MsgType::CreateRoom, ErrorCode::NameTaken);
      return;
    }
    if (directory_) {
      switch (directory_->claimName(realm.key, m.name)) {
        case NameClaim::Claimed:
          break;
        case NameClaim::Taken:
          fail(id, MsgType::CreateRoom, ErrorCode::NameTaken);
          return;
        case NameClaim::Unavailable:
          fail(id, MsgType::CreateRoom, ErrorCode::DirectoryUnavailable);
          return;
      }
    }
    name.assign(m.name);
  }
  int index;
  if (!freeRooms_.empty()) {
    index = freeRooms_.back();
    freeRooms_.pop_back();
  } else {
    index = static_cast<int>(rooms_.size());
    rooms_.emplace_back();
  }
  Room& r = rooms_[index];
  r.active = true;
  r.realm = c.realm;
  r.name = name;
  r.maxPlayers = m.maxPlayers;
  r.members.clear();
  r.members.reserve(m.maxPlayers);
  r.master = 0;
  r.nextActor = 1;
  r.scene.clear();
  r.objects.clear();
  r.created.clear();
  r.listPos = static_cast<int>(realm.rooms.size());
  r.joinablePos = -1;
  r.claimedName = directory_ && !m.name.empty();
  realm.rooms.push_back(index);
  realm.roomsByName.emplace(std::move(name), index);
  ++roomCount_;
  joinRoom(id, c, index, true);
}

void RoomServer::joinRoom(ConnId id, Connection& c, int roomIndex, bool created) {
  Room& r = rooms_[roomIndex];
  leaveLobby(id, c);
  c.room = roomIndex;
  c.actor = r.nextActor++;
  r.members.push_back(id);
  if (r.master == 0) r.master = c.actor;
  updateJoinable(roomIndex);

  out_.clear();
  Writer w(out_);
  JoinedRoom j;
  j.name = r.name;
  j.created = created;
  j.localActor = c.actor;
  j.master = r.master;
  j.maxPlayers = r.maxPlayers;
  j.scene = r.scene;
  j.userCount = static_cast<std::uint8_t>(r.members.size());
  encodeJoinedRoomHeader(w, j);
  for (ConnId m : r.members) encodeUser(w, UserEntry{connections_[m].actor, connections_[m].name});
  sendTo(id);
  // The objects already in the room, as their creators made them, under their ids of now.
  for (const Room::Created& o : r.created) {
    out_.clear();
    Writer ow(out_);
    protocol::Instantiate at = o.at;
    at.templateName = o.templateName;
    encodeInstantiated(ow, o.creator, at);
    sendTo(id);
  }

  out_.clear();
  Writer e(out_);
  encode(e, UserEntered{c.actor, c.name});
  sendToOthers(r, id, Channel::Reliable);
}

void RoomServer::joinByName(ConnId id, Connection& c, std::string_view name) {
  if (c.room >= 0) {
    fail(id, MsgType::JoinRoom, ErrorCode::AlreadyInRoom);
    return;
  }
  if (!isValidName(name, kMaxNameLength)) {
    fail(id, MsgType::JoinRoom, ErrorCode::InvalidName);
    return;
  }
  Realm& realm = realms_[c.realm];
  auto it = realm.roomsByName.find(name);
  if (it == realm.roomsByName.end()) {
    if (directory_) {
      if (auto at = directory_->findRoom(realm.key, name)) {
        moveTo(id, *at, name);
        return;
      }
      if (!directory_->reachable()) {
        fail(id, MsgType::JoinRoom, ErrorCode::DirectoryUnavailable);
        return;
      }
    }
    fail(id, MsgType::JoinRoom, ErrorCode::RoomNotFound);
    return;
  }
  if (rooms_[it->second].joinablePos < 0) {
    fail(id, MsgType::JoinRoom, ErrorCode::RoomFull);
    return;
  }
  joinRoom(id, c, it->second, false);
}

void RoomServer::joinRandom(ConnId id, Connection& c) {
  if (c.room >= 0) {
    fail(id, MsgType::JoinRandom, ErrorCode::AlreadyInRoom);
    return;
  }
  Realm& realm = realms_[c.realm];
  if (realm.joinable.empty()) {
    if (directory_) {
      // Rooms here first; then any server's, taken in turn so that newcomers spread out.
      auto remote = directory_->remoteRooms(realm.key);
      if (remote.empty()) remote = directory_->freshRemoteRooms(realm.key);
      if (!remote.empty()) {
        const RemoteRoom& r = remote[remotePick_++ % remote.size()];
        moveTo(id, r.at, r.room.name);
        return;
      }
      if (!directory_->reachable()) {
        fail(id, MsgType::JoinRandom, ErrorCode::DirectoryUnavailable);
        return;
      }
    }
    fail(id, MsgType::JoinRandom, ErrorCode::NoMatch);
    return;
  }
  // The oldest open room first, so waiting users are matched before new rooms fill.
  joinRoom(id, c, realm.joinable.front(), false);
}

void RoomServer::leaveRoom(ConnId id, Connection& c, bool notifyLeaver) {
  if (c.room < 0) return;
  const int roomIndex = c.room;
  Room& r = rooms_[roomIndex];
  const std::int32_t actor = c.actor;
  c.room = -1;
  c.actor = 0;
  auto pos = std::find(r.members.begin(), r.members.end(), id);
  if (pos != r.members.end()) r.members.erase(pos);
  r.objects.eraseIf([actor](std::int32_t id) { return ownerOfId(id) == actor; });
  std::erase_if(r.created, [actor](const Room::Created& o) { return ownerOfId(o.at.id) == actor; });
  if (notifyLeaver) {
    out_.clear();
    Writer w(out_);
    encodeEmpty(w, MsgType::LeftRoom);
    sendTo(id);
  }
  if (r.members.empty()) {
    destroyRoom(roomIndex);
    return;
  }
  out_.clear();
  {
    Writer w(out_);
    encodeActor(w, MsgType::UserLeft, actor);
  }
  sendToAll(r, Channel::Reliable);
  if (r.master == actor) {
    std::int32_t next = 0;
    for (ConnId m : r.members) {
      const std::int32_t a = connections_[m].actor;
      if (next == 0 || a < next) next = a;
    }
    r.master = next;
    out_.clear();
    {
      Writer w(out_);
      encodeActor(w, MsgType::MasterSwitched, next);
    }
    sendToAll(r, Channel::Reliable);
  }
  updateJoinable(roomIndex);
}

void RoomServer::destroyRoom(int roomIndex) {
  Room& r = rooms_[roomIndex];
  Realm& realm = realms_[r.realm];
  r.active = false;
  updateJoinable(roomIndex);
  if (r.claimedName && directory_) directory_->releaseName(realm.key, r.name);
  r.claimedName = false;
  realm.roomsByName.erase(r.name);
  const int last = realm.rooms.back();
  realm.rooms[r.listPos] = last;
  rooms_[last].listPos = r.listPos;
  realm.rooms.pop_back();
  r.listPos = -1;
  r.objects.clear();
  r.created.clear();
  r.members.clear();
  realm.listDirty = true;
  freeRooms_.push_back(roomIndex);
  --roomCount_;
}

void RoomServer::loadScene(ConnId id, Connection& c, const LoadScene& m) {
  if (c.room < 0) {
    fail(id, MsgType::LoadScene, ErrorCode::NotInRoom);
    return;
  }
  Room& r = rooms_[c.room];
  if (r.master != c.actor) {
    fail(id, MsgType::LoadScene, ErrorCode::NotMaster);
    return;
  }
  r.scene.assign(m.scene);
  out_.clear();
  Writer w(out_);
  encodeSceneLoad(w, r.scene);
  sendToOthers(r, id, Channel::Reliable);
}

void RoomServer::instantiate(ConnId id, Connection& c, const Instantiate& m,
                             std::span<const std::uint8_t> body) {
  if (c.room < 0) {
    fail(id, MsgType::Instantiate, ErrorCode::NotInRoom);
    return;
  }
  Room& r = rooms_[c.room];
  if (ownerOfId(m.id) != c.actor || m.id % kIdsPerActor == 0) {
    fail(id, MsgType::Instantiate, ErrorCode::InvalidId);
    return;
  }
  if (r.objects.contains(m.id)) {
    fail(id, MsgType::Instantiate, ErrorCode::IdInUse);
    return;
  }
  if (static_cast<int>(r.objects.size()) >= config_.maxObjectsPerRoom) {
    fail(id, MsgType::Instantiate, ErrorCode::TooManyObjects);
    return;
  }
  r.objects.insert(m.id, m.group);
  r.created.push_back({c.actor, std::string(m.templateName), m});
  r.created.back().at.templateName = {};  // it viewed the message; the copy above is kept
  out_.clear();
  Writer w(out_);
  encodeRelayHeader(w, MsgType::Instantiated, c.actor);
  w.bytes(body);
  sendToOthers(r, id, Channel::Reliable);
}

bool RoomServer::mayUseObject(const Room& room, const Connection& c, std::int32_t id) const {
  if (id <= 0) return false;
  if (id < kIdsPerActor) return room.master == c.actor;  // room objects follow the master
  return ownerOfId(id) == c.actor && room.objects.contains(id);
}

void RoomServer::relayRpc(ConnId id, Connection& c, const Rpc& m, std::span<const std::uint8_t> body) {
  if (c.room < 0) {
    fail(id, MsgType::Rpc, ErrorCode::NotInRoom);
    return;
  }
  Room& r = rooms_[c.room];
  // Any member may call on any object of the room; the id must name one that can exist here.
  if (m.objectId <= 0 || ownerOfId(m.objectId) >= r.nextActor) {
    fail(id, MsgType::Rpc, ErrorCode::InvalidId);
    return;
  }
  out_.clear();
  Writer w(out_);
  encodeRelayHeader(w, MsgType::RpcRelay, c.actor);
  w.bytes(body);
  sendToOthers(r, id, Channel::Reliable);
}

void RoomServer::relayStream(ConnId id, Connection& c, const StreamBatch& m) {
  if (c.room < 0) {
    ++counters_.rejected;
    return;
  }
  Room& r = rooms_[c.room];
  out_.clear();
  Writer w(out_);
  encodeRelayHeader(w, MsgType::StreamRelay, c.actor);
  w.f64(m.time);
  const std::size_t countPos = w.size();
  w.u8(0);
  // The decoder has checked the records and marked where each ends; the usual batch is all
  // the sender's own and goes on in one piece.
  std::uint8_t kept = 0;
  std::size_t runFrom = 0;  // the records kept since the last one dropped
  for (std::size_t i = 0; i < m.recordCount; ++i) {
    const std::size_t from = i == 0 ? 0 : m.ends[i - 1];
    if (mayUseObject(r, c, m.ids[i])) {
      ++kept;
      continue;
    }
    ++counters_.rejected;  // records for objects the sender does not own are dropped
    w.bytes(m.records.subspan(runFrom, from - runFrom));
    runFrom = m.ends[i];
  }
  w.bytes(m.records.subspan(runFrom));
  if (kept == 0) return;
  out_[countPos] = kept;
  sendToOthers(r, id, Channel::Unreliable);
}

void RoomServer::transfer(ConnId id, Connection& c, const TransferObject& m,
                          std::span<const std::uint8_t> body) {
  if (c.room < 0) {
    fail(id, MsgType::TransferObject, ErrorCode::NotInRoom);
    return;
  }
  Room& r = rooms_[c.room];
  // Only an object that was created moves: a room id never instantiated is no object, and
  // moving one would add an object past the room's limit inside another member's range.
  if (!r.objects.contains(m.id)) {
    fail(id, MsgType::TransferObject, ErrorCode::InvalidId);
    return;
  }
  if (!mayUseObject(r, c, m.id)) {
    fail(id, MsgType::TransferObject, ErrorCode::NotOwner);
    return;
  }
  const std::int32_t newOwner = ownerOfId(m.newId);
  bool member = false;
  for (ConnId x : r.members) member = member || connections_[x].actor == newOwner;
  if (!member || m.newId % kIdsPerActor == 0 || m.newId <= 0) {
    fail(id, MsgType::TransferObject, ErrorCode::InvalidId);
    return;
  }
  if (m.newId != m.id && r.objects.contains(m.newId)) {
    fail(id, MsgType::TransferObject, ErrorCode::IdInUse);
    return;
  }
  std::uint8_t group = 0;
  r.objects.erase(m.id, &group);
  r.objects.insert(m.newId, group);
  for (Room::Created& o : r.created)
    if (o.at.id == m.id) o.at.id = m.newId;
  out_.clear();
  Writer w(out_);
  encodeRelayHeader(w, MsgType::ObjectIdChanged, c.actor);
  w.bytes(body);
  sendToAll(r, Channel::Reliable);
}

void RoomServer::joinLobby(ConnId id, Connection& c, double now) {
  if (c.room >= 0) {
    fail(id, MsgType::JoinLobby, ErrorCode::AlreadyInRoom);
    return;
  }
  Realm& realm = realms_[c.realm];
  if (c.lobbyPos < 0) {
    c.lobbyPos = static_cast<int>(realm.lobby.size());
    realm.lobby.push_back(id);
  }
  out_.clear();
  {
    Writer w(out_);
    encodeEmpty(w, MsgType::JoinedLobby);
  }
  sendTo(id);
  // A full list answers a one-byte request: at most one per update interval per client, the
  // next periodic update covers the rest.
  if (now - c.lastListSent >= config_.lobbyUpdateInterval) {
    c.lastListSent = now;
    const ConnId one[] = {id};
    sendRoomList(c.realm, one);
  } else {
    realm.listDirty = true;
  }
}

void RoomServer::leaveLobby(ConnId, Connection& c) {
  if (c.lobbyPos < 0 || c.realm < 0) return;
  Realm& realm = realms_[c.realm];
  const ConnId last = realm.lobby.back();
  realm.lobby[c.lobbyPos] = last;
  connections_[last].lobbyPos = c.lobbyPos;
  realm.lobby.pop_back();
  c.lobbyPos = -1;
}

void RoomServer::sendRoomList(int realmIndex, std::span<const ConnId> to) {
  Realm& realm = realms_[realmIndex];
  // Joinable rooms of the other servers follow this server's joinable ones.
  std::vector<RemoteRoom> remote;
  if (directory_) remote = directory_->remoteRooms(realm.key);
  out_.clear();
  Writer w(out_);
  const std::size_t listed = std::min(realm.rooms.size() + remote.size(), kMaxListedRooms);
  encodeRoomListHeader(w, static_cast<std::uint16_t>(listed));
  std::size_t written = 0;
  auto entry = [&](const Room& r) {
    encode(w,
           RoomEntry{r.name, static_cast<std::uint8_t>(r.members.size()), r.maxPlayers, r.joinablePos >= 0});
    ++written;
  };
  // Rooms that can be joined come first so a long list never hides them behind full ones.
  for (int i : realm.joinable) {
    if (written == listed) break;
    entry(rooms_[i]);
  }
  for (const RemoteRoom& r : remote) {
    if (written == listed) break;
    encode(w, RoomEntry{r.room.name, r.room.players, r.room.maxPlayers, true});
    ++written;
  }
  for (int i : realm.rooms) {
    if (written == listed) break;
    if (rooms_[i].joinablePos < 0) entry(rooms_[i]);
  }
  counters_.messagesOut += to.size();
  counters_.bytesOut += out_.size() * to.size();
  transport_.broadcast(to, Channel::Reliable, out_);
}

void RoomServer::moveTo(ConnId id, const RoomLocation& at, std::string_view room) {
  out_.clear();
  Writer w(out_);
  encode(w, MoveToRoom{at.host, at.port, room});
  sendTo(id);
}

void RoomServer::publishToDirectory(double now) {
  if (!directory_ || now - lastDirectoryPublish_ < config_.lobbyUpdateInterval) return;
  lastDirectoryPublish_ = now;
  for (const int index : liveRealms_) {
    Realm& realm = realms_[index];
    publishRealm(realm);
    // Other servers' rooms come and go without a change here: lobbies get them anyway.
    if (!realm.lobby.empty()) realm.listDirty = true;
  }
  directory_->publishLoad(userCount_);
}

void RoomServer::tick(double now) {
  publishToDirectory(now);
  for (const int i : liveRealms_) {
    Realm& realm = realms_[i];
    if (realm.listDirty && now - realm.lastListSent >= config_.lobbyUpdateInterval) {
      realm.listDirty = false;
      realm.lastListSent = now;
      if (!realm.lobby.empty()) sendRoomList(i, realm.lobby);
    }
  }
  if (pendingCount_ > 0 && now - lastPendingCheck_ >= 0.25) {
    lastPendingCheck_ = now;
    for (ConnId id = 0; id < connections_.size(); ++id) {
      Connection& c = connections_[id];
      if (c.active && !c.ready && !c.closing && now - c.connectedAt > config_.helloTimeout) {
        kick(id, c, DisconnectReason::HelloTimeout);
      }
    }
  }
  if (config_.statsInterval > 0) {
    if (lastStatsTime_ < 0) {
      lastStatsTime_ = now;
      lastStats_ = counters_;
    } else if (now - lastStatsTime_ >= config_.statsInterval) {
      const double dt = now - lastStatsTime_;
      spdlog::info(
          "stats: rooms {} users {} connections {} | msgs/s in {:.0f} out {:.0f} | bytes/s in {:.0f} "
          "out {:.0f} | rejected {} kicked {}",
          roomCount_, userCount_, connectionCount_, (counters_.messagesIn - lastStats_.messagesIn) / dt,
          (counters_.messagesOut - lastStats_.messagesOut) / dt,
          (counters_.bytesIn - lastStats_.bytesIn) / dt, (counters_.bytesOut - lastStats_.bytesOut) / dt,
          counters_.rejected - lastStats_.rejected, counters_.kicked - lastStats_.kicked);
      lastStats_ = counters_;
      lastStatsTime_ = now;
    }
  }
}

}  // namespace server
