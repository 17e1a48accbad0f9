#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/net/protocol/Limits.h"
#include "platform/net/protocol/Wire.h"

namespace platform::net::protocol {

// Every message is one byte of type followed by its body. A relayed message (Instantiated,
// RpcRelay, StreamRelay, ObjectIdChanged) is the sender's actor number followed by the body
// of the client message it relays, so the server forwards bodies without re-encoding them.
enum class MsgType : std::uint8_t {
  // client -> server
  Hello = 1,
  TimeRequest = 2,
  JoinLobby = 3,
  LeaveLobby = 4,
  CreateRoom = 5,
  JoinRoom = 6,
  JoinRandom = 7,
  LeaveRoom = 8,
  LoadScene = 9,
  Instantiate = 10,
  Rpc = 11,
  StreamBatch = 12,
  TransferObject = 13,
  // server -> client
  Welcome = 64,
  Redirect = 65,
  TimeReply = 66,
  JoinedLobby = 67,
  LeftLobby = 68,
  RoomList = 69,
  JoinedRoom = 70,
  OperationFailed = 71,
  LeftRoom = 72,
  UserEntered = 73,
  UserLeft = 74,
  MasterSwitched = 75,
  SceneLoad = 76,
  Instantiated = 77,
  RpcRelay = 78,
  StreamRelay = 79,
  ObjectIdChanged = 80,
  Error = 81,
  MoveToRoom = 82,
};

enum class ErrorCode : std::uint8_t {
  None = 0,
  NotInRoom,
  AlreadyInRoom,
  NameTaken,
  RoomNotFound,
  RoomFull,
  NoMatch,
  InvalidName,
  NotMaster,
  InvalidId,
  IdInUse,
  NotOwner,
  TooManyObjects,
  TooManyRooms,
  InvalidArgument,
  NotInLobby,
  DirectoryUnavailable,  // the rooms of other servers cannot be reached just now
};
const char* toString(ErrorCode code);

enum class RpcTarget : std::uint8_t { All = 0, Others = 1 };

struct Hello {
  std::uint32_t magic = kHelloMagic;
  std::uint16_t version = kProtocolVersion;
  std::string_view appId;
  std::string_view gameVersion;
  std::string_view userName;
};

struct TimeRequest {
  double clientTime = 0;
};

struct CreateRoom {
  std::string_view name;  // empty: the server picks a unique one
  std::uint8_t maxPlayers = 2;
};

struct JoinRoom {
  std::string_view name;
};

struct LoadScene {
  std::string_view scene;
};

struct Instantiate {
  std::string_view templateName;
  std::int32_t id = 0;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  std::uint8_t group = 0;
};

struct Rpc {
  std::int32_t objectId = 0;
  RpcTarget target = RpcTarget::Others;
  std::string_view name;
  std::uint8_t argCount = 0;
  std::span<const std::uint8_t> args;  // argCount encoded values, already checked
};

// One serialisation batch: records of the sender's objects written at one network time.
// Each record: i32 object id, u8 value count, values.
struct StreamBatch {
  double time = 0;
  std::uint8_t recordCount = 0;
  std::span<const std::uint8_t> records;  // already checked
  // Record i is records[ends[i - 1] (0 for the first) .. ends[i]), about object ids[i].
  std::array<std::int32_t, kMaxStreamRecords> ids{};
  std::array<std::uint32_t, kMaxStreamRecords> ends{};
};

struct TransferObject {
  std::int32_t id = 0;
  std::int32_t newId = 0;
};

struct Welcome {
  std::uint16_t version = kProtocolVersion;
  double serverTime = 0;
};

struct Redirect {
  std::uint16_t port = 0;
};

// The room asked for is held by another server of the same lobby: connect there and join it
// by this name. An empty host means the server that sent this.
struct MoveToRoom {
  std::string_view host;
  std::uint16_t port = 0;
  std::string_view room;
};

struct TimeReply {
  double clientTime = 0;
  double serverTime = 0;
};

struct RoomEntry {
  std::string_view name;
  std::uint8_t players = 0;
  std::uint8_t maxPlayers = 0;
  bool open = true;
};

struct UserEntry {
  std::int32_t actor = 0;
  std::string_view name;
};

struct JoinedRoom {
  std::string_view name;
  bool created = false;
  std::int32_t localActor = 0;
  std::int32_t master = 0;
  std::uint8_t maxPlayers = 0;
  std::string_view scene;
  std::uint8_t userCount = 0;
  std::span<const std::uint8_t> users;  // userCount entries of i32 actor, text name
};

struct OperationFailed {
  MsgType op = MsgType::Hello;
  ErrorCode code = ErrorCode::None;
  std::string_view message;
};

struct UserEntered {
  std::int32_t actor = 0;
  std::string_view name;
};

struct ActorOnly {  // UserLeft, MasterSwitched
  std::int32_t actor = 0;
};

struct Error {
  ErrorCode code = ErrorCode::None;
  std::string_view message;
};

// A decoded client message: `type` says which member is filled. Views point into the input.
struct ClientMessage {
  MsgType type = MsgType::Hello;
  Hello hello;
  TimeRequest time;
  CreateRoom createRoom;
  JoinRoom joinRoom;
  LoadScene loadScene;
  Instantiate instantiate;
  Rpc rpc;
  StreamBatch stream;
  TransferObject transfer;
  // Offset of the body (after the type byte) in the input, for relaying.
  std::size_t bodyOffset = 1;
};

// A decoded server message, as the client sees it. Views point into the input.
struct ServerMessage {
  MsgType type = MsgType::Welcome;
  Welcome welcome;
  Redirect redirect;
  MoveToRoom moveToRoom;
  TimeReply timeReply;
  std::vector<RoomEntry> rooms;  // RoomList
  JoinedRoom joinedRoom;
  std::vector<UserEntry> users;  // JoinedRoom
  OperationFailed failed;
  UserEntered userEntered;
  ActorOnly actor;          // UserLeft, MasterSwitched
  std::string_view scene;   // SceneLoad
  std::int32_t sender = 0;  // relayed messages
  Instantiate instantiate;
  Rpc rpc;
  StreamBatch stream;
  TransferObject transfer;
  Error error;
};

// Checks and decodes a message sent by the server, with the same strictness as the server
// applies to clients (every nested value, record and user entry included).
bool decodeServerMessage(std::span<const std::uint8_t> in, ServerMessage& out);

// Checks and decodes a message sent by a client. Returns false for anything malformed:
// unknown type, truncated or trailing bytes, over-long texts, invalid names, too many
// arguments or records, non-finite numbers, a message over kMaxClientMessageSize.
bool decodeClientMessage(std::span<const std::uint8_t> in, ClientMessage& out);

// Encoders (append to the writer; the caller clears the buffer first).
void encode(Writer& w, const Hello& m);
void encode(Writer& w, const TimeRequest& m);
void encodeEmpty(Writer& w, MsgType type);  // JoinLobby, LeaveLobby, JoinRandom, LeaveRoom, ...
void encode(Writer& w, const CreateRoom& m);
void encode(Writer& w, const JoinRoom& m);
void encode(Writer& w, const LoadScene& m);
void encode(Writer& w, const Instantiate& m);
// Writes an Rpc header; the caller then appends argCount values with w.value().
void encodeRpcHeader(Writer& w, std::int32_t objectId, RpcTarget target, std::string_view name,
                     std::uint8_t argCount);
// Writes a StreamBatch header; the count byte is patched by patchStreamCount.
std::size_t encodeStreamHeader(Writer& w, double time);
void patchStreamCount(Writer& w, std::size_t countOffset, std::uint8_t count);
void encode(Writer& w, const TransferObject& m);

void encode(Writer& w, const Welcome& m);
void encode(Writer& w, const Redirect& m);
void encode(Writer& w, const MoveToRoom& m);
void encode(Writer& w, const TimeReply& m);
void encode(Writer& w, const OperationFailed& m);
void encode(Writer& w, const UserEntered& m);
void encodeActor(Writer& w, MsgType type, std::int32_t actor);  // UserLeft, MasterSwitched
void encode(Writer& w, const Error& m);
void encodeSceneLoad(Writer& w, std::string_view scene);
// Room list: header with the entry count, then that many entries.
void encodeRoomListHeader(Writer& w, std::uint16_t count);
void encode(Writer& w, const RoomEntry& m);
// Joined room: header, then userCount entries written with encodeUser.
void encodeJoinedRoomHeader(Writer& w, const JoinedRoom& m);
void encodeUser(Writer& w, const UserEntry& m);
// Relay header: type, sender actor; the caller appends the client message body.
void encodeRelayHeader(Writer& w, MsgType type, std::int32_t sender);
// An Instantiated relay made by the server itself (the room's objects for a user who joins).
void encodeInstantiated(Writer& w, std::int32_t sender, const Instantiate& m);

// Body decoders shared by the client (server messages) and the server (client messages).
bool decodeBody(Reader& r, Hello& m);
bool decodeBody(Reader& r, CreateRoom& m);
bool decodeBody(Reader& r, JoinRoom& m);
bool decodeBody(Reader& r, Instantiate& m);
bool decodeBody(Reader& r, Rpc& m);
bool decodeBody(Reader& r, StreamBatch& m);
bool decodeBody(Reader& r, TransferObject& m);
bool decodeBody(Reader& r, Welcome& m);
bool decodeBody(Reader& r, Redirect& m);
bool decodeBody(Reader& r, MoveToRoom& m);
bool decodeBody(Reader& r, TimeReply& m);
bool decodeBody(Reader& r, JoinedRoom& m);
bool decodeBody(Reader& r, OperationFailed& m);
bool decodeBody(Reader& r, UserEntered& m);
bool decodeBody(Reader& r, ActorOnly& m);
bool decodeBody(Reader& r, Error& m);
bool decodeRoomList(Reader& r, std::vector<RoomEntry>& out);
bool decodeUsers(std::span<const std::uint8_t> users, std::uint8_t count, std::vector<UserEntry>& out);

}  // namespace platform::net::protocol
