#pragma once
#include <cstddef>
#include <cstdint>

namespace platform::net::protocol {

// Bumped whenever the layout of any message changes; client and server must agree exactly.
inline constexpr std::uint16_t kProtocolVersion = 1;
inline constexpr std::uint32_t kHelloMagic = 0x4E564C45;  // "ELVN" little-endian

// Hard limits. Everything the server reads is checked against these before it is used.
inline constexpr std::size_t kMaxClientMessageSize = 1200;  // one unfragmented ENet packet
inline constexpr std::size_t kMaxServerMessageSize = 8192;
inline constexpr std::size_t kMaxArgs = 16;
inline constexpr std::size_t kMaxTextLength = 256;  // text values inside calls and records
inline constexpr std::size_t kMaxNameLength = 32;   // room, user, call, template and scene names
inline constexpr std::size_t kMaxAppIdLength = 64;
inline constexpr std::size_t kMaxVersionLength = 32;
inline constexpr std::size_t kMaxHostLength = 253;    // a DNS name or a numeric address
inline constexpr std::size_t kMaxStreamRecords = 64;  // records in one serialisation batch
inline constexpr std::size_t kMaxRecordValues = 16;   // values in one record
inline constexpr std::size_t kMaxListedRooms = 100;   // entries in one room-list message
inline constexpr int kMaxPlayersPerRoom = 16;

// Network ids: actor a owns ids a * kIdsPerActor + 1 ... a * kIdsPerActor + kIdsPerActor - 1.
// Ids below kIdsPerActor belong to the room (scene objects) and are driven by the master.
inline constexpr std::int32_t kIdsPerActor = 1000;
inline constexpr std::int32_t kMaxActorNumber = 2'000'000;

constexpr std::int32_t ownerOfId(std::int32_t id) { return id / kIdsPerActor; }

enum class Channel : std::uint8_t { Reliable = 0, Unreliable = 1 };
inline constexpr std::size_t kChannelCount = 2;

// Reasons carried in the ENet disconnect data.
enum class DisconnectReason : std::uint32_t {
  None = 0,
  ProtocolError = 1,
  VersionMismatch = 2,
  RateLimited = 3,
  TooManyConnections = 4,
  ServerFull = 5,
  HelloTimeout = 6,
  ServerShutdown = 7,
  Redirect = 8,
  ClientLeft = 9,
  Timeout = 10,          // no answer from the other side (reported by the client itself)
  QueueOverflow = 11,    // the client acknowledged too slowly and its outgoing queue overflowed
  InvalidUserName = 12,  // not valid UTF-8, or a control or bidirectional formatting character
};

const char* toString(DisconnectReason reason);

}  // namespace platform::net::protocol
