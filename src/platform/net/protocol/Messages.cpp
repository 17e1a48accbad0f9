/*
 * Turns room-service messages into bytes and back, for both directions of the connection. A
 * message is one type byte followed by its fields with no tags or names, so each decoder has to
 * read exactly the order and widths its encoder wrote. Senders call an encode function, and for
 * variable-length messages a header function first and then the elements themselves. Receivers
 * enter through decodeClientMessage or decodeServerMessage, which pick a body decoder by type and
 * accept the message only if it is used up to its last byte. A false result may leave the output
 * partly overwritten, so it is usable only after true.
 */
#include "platform/net/protocol/Messages.h"

namespace platform::net::protocol {

// There is no default case, so a compiler that checks enum switches can point out an enumerator
// without a text. The return after the switch serves values outside the enum, which do occur: the
// decoders cast the code byte from the wire without a range check.
const char* toString(ErrorCode code) {
  switch (code) {
    case ErrorCode::None:
      return "no error";
    case ErrorCode::NotInRoom:
      return "not in a room";
    case ErrorCode::AlreadyInRoom:
      return "already in a room";
    case ErrorCode::NameTaken:
      return "room name already used";
    case ErrorCode::RoomNotFound:
      return "no room of that name";
    case ErrorCode::RoomFull:
      return "room full";
    case ErrorCode::NoMatch:
      return "no open room";
    case ErrorCode::InvalidName:
      return "invalid name";
    case ErrorCode::NotMaster:
      return "only the master may do this";
    case ErrorCode::InvalidId:
      return "network id not usable by this client";
    case ErrorCode::IdInUse:
      return "network id already in use";
    case ErrorCode::NotOwner:
      return "object not owned by this client";
    case ErrorCode::TooManyObjects:
      return "too many objects in the room";
    case ErrorCode::TooManyRooms:
      return "too many rooms";
    case ErrorCode::InvalidArgument:
      return "invalid argument";
    case ErrorCode::NotInLobby:
      return "not in the lobby";
    case ErrorCode::DirectoryUnavailable:
      return "the room directory cannot be reached";
  }
  return "unknown error";
}

namespace {

void type(Writer& w, MsgType t) { w.u8(static_cast<std::uint8_t>(t)); }

// Moves the reader past count encoded values without storing them, which is how callers find where
// a run of variable-length values ends. A count of zero reads nothing and succeeds.
bool skipValues(Reader& r, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!r.skipValue()) return false;
  }
  return true;
}

}  // namespace

void encode(Writer& w, const Hello& m) {
  type(w, MsgType::Hello);
  w.u32(m.magic);
  w.u16(m.version);
  w.text(m.appId, kMaxAppIdLength);
  w.text(m.gameVersion, kMaxVersionLength);
  w.text(m.userName, kMaxNameLength);
}

void encode(Writer& w, const TimeRequest& m) {
  type(w, MsgType::TimeRequest);
  w.f64(m.clientTime);
}

// For messages that are only a type byte, such as JoinLobby or LeftRoom. The decoders read no body
// for these types, so anything appended after the byte makes the whole message invalid.
void encodeEmpty(Writer& w, MsgType t) { type(w, t); }

void encode(Writer& w, const CreateRoom& m) {
  type(w, MsgType::CreateRoom);
  w.text(m.name, kMaxNameLength);
  w.u8(m.maxPlayers);
}

void encode(Writer& w, const JoinRoom& m) {
  type(w, MsgType::JoinRoom);
  w.text(m.name, kMaxNameLength);
}

void encode(Writer& w, const LoadScene& m) {
  type(w, MsgType::LoadScene);
  w.text(m.scene, kMaxNameLength);
}

namespace {
// Shared by the client's request and the server's relay, which differ only in what precedes these
// fields. One decodeBody overload reads both, so a field added here must be added there too.
void instantiateBody(Writer& w, const Instantiate& m) {
  w.text(m.templateName, kMaxNameLength);
  w.i32(m.id);
  w.vec3(m.position);
  w.quat(m.rotation);
  w.u8(m.group);
}
}  // namespace

void encode(Writer& w, const Instantiate& m) {
  type(w, MsgType::Instantiate);
  instantiateBody(w, m);
}

void encodeInstantiated(Writer& w, std::int32_t sender, const Instantiate& m) {
  encodeRelayHeader(w, MsgType::Instantiated, sender);
  instantiateBody(w, m);
}

// Writes everything but the arguments; the caller appends exactly argCount encoded values. With
// argCount 2 and three values appended, the decoder skips two, finds bytes left over and rejects
// the call.
void encodeRpcHeader(Writer& w, std::int32_t objectId, RpcTarget target, std::string_view name,
                     std::uint8_t argCount) {
  type(w, MsgType::Rpc);
  w.i32(objectId);
  w.u8(static_cast<std::uint8_t>(target));
  w.text(name, kMaxNameLength);
  w.u8(argCount);
}

// Starts a batch whose number of records is not known yet. A zero holds the place of the count,
// and its offset is returned for patchStreamCount. In an empty buffer that offset is 9: one type
// byte and eight for the time.
std::size_t encodeStreamHeader(Writer& w, double time) {
  type(w, MsgType::StreamBatch);
  w.f64(time);
  const std::size_t countOffset = w.size();
  w.u8(0);
  return countOffset;
}

// Takes an offset rather than a pointer because records appended since the header may have made
// the buffer reallocate. The count must equal the records appended, or the decoder runs short or
// finds bytes left over.
void patchStreamCount(Writer& w, std::size_t countOffset, std::uint8_t count) {
  w.buffer()[countOffset] = count;
}

void encode(Writer& w, const TransferObject& m) {
  type(w, MsgType::TransferObject);
  w.i32(m.id);
  w.i32(m.newId);
}

void encode(Writer& w, const Welcome& m) {
  type(w, MsgType::Welcome);
  w.u16(m.version);
  w.f64(m.serverTime);
}

void encode(Writer& w, const Redirect& m) {
  type(w, MsgType::Redirect);
  w.u16(m.port);
}

void encode(Writer& w, const MoveToRoom& m) {
  type(w, MsgType::MoveToRoom);
  w.text(m.host, kMaxHostLength);
  w.u16(m.port);
  w.text(m.room, kMaxNameLength);
}

void encode(Writer& w, const TimeReply& m) {
  type(w, MsgType::TimeReply);
  w.f64(m.clientTime);
  w.f64(m.serverTime);
}

// The caller follows this with count room entries. A count above kMaxListedRooms is refused by
// decodeRoomList, so a longer list has to be cut before the header is written.
void encodeRoomListHeader(Writer& w, std::uint16_t count) {
  type(w, MsgType::RoomList);
  w.u16(count);
}

// Unlike the other encode overloads this writes no type byte, since an entry is an element of a
// RoomList and not a message of its own.
void encode(Writer& w, const RoomEntry& m) {
  w.text(m.name, kMaxNameLength);
  w.u8(m.players);
  w.u8(m.maxPlayers);
  w.boolean(m.open);
}

// Must be followed by userCount calls of encodeUser. The decoder refuses more than
// kMaxPlayersPerRoom users.
void encodeJoinedRoomHeader(Writer& w, const JoinedRoom& m) {
  type(w, MsgType::JoinedRoom);
  w.text(m.name, kMaxNameLength);
  w.boolean(m.created);
  w.i32(m.localActor);
  w.i32(m.master);
  w.u8(m.maxPlayers);
  w.text(m.scene, kMaxNameLength);
  w.u8(m.userCount);
}

void encodeUser(Writer& w, const UserEntry& m) {
  w.i32(m.actor);
  w.text(m.name, kMaxNameLength);
}

void encode(Writer& w, const OperationFailed& m) {
  type(w, MsgType::OperationFailed);
  w.u8(static_cast<std::uint8_t>(m.op));
  w.u8(static_cast<std::uint8_t>(m.code));
  w.text(m.message, kMaxTextLength);
}

void encode(Writer& w, const UserEntered& m) {
  type(w, MsgType::UserEntered);
  w.i32(m.actor);
  w.text(m.name, kMaxNameLength);
}

void encodeActor(Writer& w, MsgType t, std::int32_t actor) {
  type(w, t);
  w.i32(actor);
}

void encode(Writer& w, const Error& m) {
  type(w, MsgType::Error);
  w.u8(static_cast<std::uint8_t>(m.code));
  w.text(m.message, kMaxTextLength);
}

void encodeSceneLoad(Writer& w, std::string_view scene) {
  type(w, MsgType::SceneLoad);
  w.text(scene, kMaxNameLength);
}

// Relayed messages are the type, the sender's actor number and then the same body as the client's
// request. The caller appends that body; the receiving side reads it with the decoder used for
// requests.
void encodeRelayHeader(Writer& w, MsgType t, std::int32_t sender) {
  type(w, t);
  w.i32(sender);
}

bool decodeBody(Reader& r, Hello& m) {
  if (!(r.u32(m.magic) && r.u16(m.version) && r.text(m.appId, kMaxAppIdLength) &&
        r.text(m.gameVersion, kMaxVersionLength) && r.text(m.userName, kMaxNameLength)))
    return false;
  // Checked before the names, so bytes that are not a Hello are dropped early. The version is only
  // stored: a Hello with another version number still decodes, and the caller sees the number.
  if (m.magic != kHelloMagic) return r.fail();
  // The user name is checked by the server, which answers a bad one with a reason.
  if (!isValidName(m.appId, kMaxAppIdLength, true) || !isValidName(m.gameVersion, kMaxVersionLength, true))
    return r.fail();
  return true;
}

// An empty name passes here, unlike in JoinRoom, because it asks the service to pick a unique one.
bool decodeBody(Reader& r, CreateRoom& m) {
  // The room name is checked by the server, which answers a bad one with InvalidName.
  return r.text(m.name, kMaxNameLength) && r.u8(m.maxPlayers);
}

bool decodeBody(Reader& r, JoinRoom& m) {
  if (!r.text(m.name, kMaxNameLength)) return false;
  // A join has to name a room, so an empty name counts as a malformed message and not as an
  // operation to be refused with an error code.
  if (m.name.empty()) return r.fail();
  return true;  // the server checks the text and answers a bad one with InvalidName
}

static bool decodeBody(Reader& r, LoadScene& m) {
  if (!r.text(m.scene, kMaxNameLength)) return false;
  if (!isValidName(m.scene, kMaxNameLength)) return r.fail();
  return true;
}

bool decodeBody(Reader& r, Instantiate& m) {
  if (!(r.text(m.templateName, kMaxNameLength) && r.i32(m.id) && r.vec3(m.position) && r.quat(m.rotation) &&
        r.u8(m.group)))
    return false;
  if (!isValidName(m.templateName, kMaxNameLength)) return r.fail();
  return true;
}

bool decodeBody(Reader& r, Rpc& m) {
  std::uint8_t target = 0;
  if (!(r.i32(m.objectId) && r.u8(target) && r.text(m.name, kMaxNameLength) && r.u8(m.argCount)))
    return false;
  // The target is tested while it is still a plain number, so the cast below yields only 0 or 1.
  // The argument count is limited before any argument is walked.
  if (target > 1 || m.argCount > kMaxArgs || !isValidName(m.name, kMaxNameLength)) return r.fail();
  m.target = static_cast<RpcTarget>(target);
  // The arguments stay encoded: skipping them checks that all are present, and the slice then
  // covers exactly their bytes. With no arguments it is empty.
  const std::size_t from = r.position();
  if (!skipValues(r, m.argCount)) return false;
  m.args = r.slice(from, r.position());
  return true;
}

bool decodeBody(Reader& r, StreamBatch& m) {
  if (!(r.f64(m.time) && r.u8(m.recordCount))) return false;
  // This has to come before the loop, because recordCount bounds the indices written into ids and
  // ends.
  if (m.recordCount > kMaxStreamRecords) return r.fail();
  const std::size_t from = r.position();
  for (std::size_t i = 0; i < m.recordCount; ++i) {
    std::uint8_t count = 0;
    if (!(r.i32(m.ids[i]) && r.u8(count))) return false;
    if (count > kMaxRecordValues) return r.fail();
    if (!skipValues(r, count)) return false;
    // Ends are cumulative and relative to the first record, so record i spans ends[i - 1] (0 for
    // the first) to ends[i], its id and value count included. Two records without values take 5
    // bytes each and give ends 5 and 10.
    m.ends[i] = static_cast<std::uint32_t>(r.position() - from);
  }
  m.records = r.slice(from, r.position());
  return true;
}

bool decodeBody(Reader& r, TransferObject& m) { return r.i32(m.id) && r.i32(m.newId); }

bool decodeBody(Reader& r, Welcome& m) { return r.u16(m.version) && r.f64(m.serverTime); }

bool decodeBody(Reader& r, Redirect& m) { return r.u16(m.port); }

bool decodeBody(Reader& r, MoveToRoom& m) {
  return r.text(m.host, kMaxHostLength) && r.u16(m.port) && r.text(m.room, kMaxNameLength);
}

bool decodeBody(Reader& r, TimeReply& m) { return r.f64(m.clientTime) && r.f64(m.serverTime); }

// The user entries are walked once only to find where they end and are kept as a slice;
// decodeUsers reads them again into a list. The scene is not checked as a name here, so a room
// without one can be reported as empty text.
bool decodeBody(Reader& r, JoinedRoom& m) {
  if (!(r.text(m.name, kMaxNameLength) && r.boolean(m.created) && r.i32(m.localActor) && r.i32(m.master) &&
        r.u8(m.maxPlayers) && r.text(m.scene, kMaxNameLength) && r.u8(m.userCount)))
    return false;
  if (m.userCount > kMaxPlayersPerRoom) return r.fail();
  const std::size_t from = r.position();
  for (std::size_t i = 0; i < m.userCount; ++i) {
    std::int32_t actor = 0;
    std::string_view name;
    if (!(r.i32(actor) && r.text(name, kMaxNameLength))) return false;
  }
  m.users = r.slice(from, r.position());
  return true;
}

// Both bytes are cast unchecked, so op and code may hold values this build has no enumerator for.
// Code that switches on them needs a fallback.
bool decodeBody(Reader& r, OperationFailed& m) {
  std::uint8_t op = 0, code = 0;
  if (!(r.u8(op) && r.u8(code) && r.text(m.message, kMaxTextLength))) return false;
  m.op = static_cast<MsgType>(op);
  m.code = static_cast<ErrorCode>(code);
  return true;
}

bool decodeBody(Reader& r, UserEntered& m) { return r.i32(m.actor) && r.text(m.name, kMaxNameLength); }

bool decodeBody(Reader& r, ActorOnly& m) { return r.i32(m.actor); }

bool decodeBody(Reader& r, Error& m) {
  std::uint8_t code = 0;
  if (!(r.u8(code) && r.text(m.message, kMaxTextLength))) return false;
  m.code = static_cast<ErrorCode>(code);
  return true;
}

bool decodeRoomList(Reader& r, std::vector<RoomEntry>& out) {
  std::uint16_t count = 0;
  if (!r.u16(count)) return false;
  // Refused before the list is cleared, so an excessive count leaves the old entries in place. A
  // failure further on leaves only the entries read so far.
  if (count > kMaxListedRooms) return r.fail();
  out.clear();
  for (std::size_t i = 0; i < count; ++i) {
    RoomEntry e;
    if (!(r.text(e.name, kMaxNameLength) && r.u8(e.players) && r.u8(e.maxPlayers) && r.boolean(e.open)))
      return false;
    out.push_back(e);
  }
  return true;
}

bool decodeUsers(std::span<const std::uint8_t> users, std::uint8_t count, std::vector<UserEntry>& out) {
  Reader r(users);
  out.clear();
  for (std::size_t i = 0; i < count; ++i) {
    UserEntry e;
    if (!(r.i32(e.actor) && r.text(e.name, kMaxNameLength))) return false;
    out.push_back(e);
  }
  // The slice must hold exactly count users; leftover bytes mean that count and data disagree.
  return r.atEnd();
}

// Accepts only the types a client may send; a server message such as Welcome falls to the default
// case and is rejected.
bool decodeClientMessage(std::span<const std::uint8_t> in, ClientMessage& out) {
  if (in.empty() || in.size() > kMaxClientMessageSize) return false;
  Reader r(in);
  std::uint8_t t = 0;
  // The result can be ignored because the size test above guarantees at least one byte.
  r.u8(t);
  out.type = static_cast<MsgType>(t);
  // Index of the first byte after the type, where the body starts within the input.
  out.bodyOffset = 1;
  bool ok = false;
  switch (out.type) {
    case MsgType::Hello:
      ok = decodeBody(r, out.hello);
      break;
    case MsgType::TimeRequest:
      ok = r.f64(out.time.clientTime);
      break;
    case MsgType::JoinLobby:
    case MsgType::LeaveLobby:
    case MsgType::JoinRandom:
    case MsgType::LeaveRoom:
      ok = true;
      break;
    case MsgType::CreateRoom:
      ok = decodeBody(r, out.createRoom);
      break;
    case MsgType::JoinRoom:
      ok = decodeBody(r, out.joinRoom);
      break;
    case MsgType::LoadScene:
      ok = decodeBody(r, out.loadScene);
      break;
    case MsgType::Instantiate:
      ok = decodeBody(r, out.instantiate);
      break;
    case MsgType::Rpc:
      ok = decodeBody(r, out.rpc);
      break;
    case MsgType::StreamBatch:
      ok = decodeBody(r, out.stream);
      break;
    case MsgType::TransferObject:
      ok = decodeBody(r, out.transfer);
      break;
    default:
      return false;
  }
  // Requiring the end of input catches a layout mismatch that happens to parse: a TimeRequest with
  // one extra byte reads its time correctly and is still refused.
  return ok && r.atEnd();
}

// Same scheme as decodeClientMessage with a larger size limit, since room lists and relays can
// outgrow a client message. The client reuses one ServerMessage, so fields belonging to other
// types may still hold earlier data; only those of the current type count.
bool decodeServerMessage(std::span<const std::uint8_t> in, ServerMessage& out) {
  if (in.empty() || in.size() > kMaxServerMessageSize) return false;
  Reader r(in);
  std::uint8_t t = 0;
  r.u8(t);
  out.type = static_cast<MsgType>(t);
  bool ok = false;
  switch (out.type) {
    case MsgType::Welcome:
      ok = decodeBody(r, out.welcome);
      break;
    case MsgType::Redirect:
      ok = decodeBody(r, out.redirect);
      break;
    case MsgType::MoveToRoom:
      ok = decodeBody(r, out.moveToRoom);
      break;
    case MsgType::TimeReply:
      ok = decodeBody(r, out.timeReply);
      break;
    case MsgType::JoinedLobby:
    case MsgType::LeftLobby:
    case MsgType::LeftRoom:
      ok = true;
      break;
    case MsgType::RoomList:
      ok = decodeRoomList(r, out.rooms);
      break;
    case MsgType::JoinedRoom:
      // The order matters: decodeUsers works on the slice and count that decodeBody has just
      // filled in.
      ok = decodeBody(r, out.joinedRoom) &&
           decodeUsers(out.joinedRoom.users, out.joinedRoom.userCount, out.users);
      break;
    case MsgType::OperationFailed:
      ok = decodeBody(r, out.failed);
      break;
    case MsgType::UserEntered:
      ok = decodeBody(r, out.userEntered);
      break;
    case MsgType::UserLeft:
    case MsgType::MasterSwitched:
      ok = decodeBody(r, out.actor);
      break;
    case MsgType::SceneLoad:
      ok = r.text(out.scene, kMaxNameLength);
      break;
    case MsgType::Instantiated:
      // The sender precedes the body in this and the other relayed types, matching
      // encodeRelayHeader.
      ok = r.i32(out.sender) && decodeBody(r, out.instantiate);
      break;
    case MsgType::RpcRelay:
      ok = r.i32(out.sender) && decodeBody(r, out.rpc);
      break;
    case MsgType::StreamRelay:
      ok = r.i32(out.sender) && decodeBody(r, out.stream);
      break;
    case MsgType::ObjectIdChanged:
      ok = r.i32(out.sender) && decodeBody(r, out.transfer);
      break;
    case MsgType::Error:
      ok = decodeBody(r, out.error);
      break;
    default:
      return false;
  }
  return ok && r.atEnd();
}

}  // namespace platform::net::protocol
