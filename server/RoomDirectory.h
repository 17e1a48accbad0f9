#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// A room as the lobby lists it.
struct ListedRoom {
  std::string name;
  std::uint8_t players = 0;
  std::uint8_t maxPlayers = 0;
  bool operator==(const ListedRoom&) const = default;
};

// Where a room of another server is: the address its clients connect to.
struct RoomLocation {
  std::string host;
  std::uint16_t port = 0;
};

struct RemoteRoom {
  ListedRoom room;
  RoomLocation at;
};

enum class NameClaim { Claimed, Taken, Unavailable };

// The lobby shared by several servers. RoomServer calls it from its loop; the calls that
// run on every lobby update only swap in-memory data (the exchange with the shared store
// happens on a thread of its own), and the few that must ask the store (a chosen room
// name, a room looked up by name) wait a bounded, short time.
class RoomDirectory {
 public:
  virtual ~RoomDirectory() = default;

  // This server's joinable rooms of one realm, replacing what was published before.
  virtual void publishRooms(const std::string& realm, std::vector<ListedRoom> rooms) = 0;
  // The realm has no users here any more.
  virtual void forgetRealm(const std::string& realm) = 0;
  virtual void publishLoad(std::size_t users) = 0;

  // Joinable rooms of the realm on the other servers, as last fetched.
  virtual std::vector<RemoteRoom> remoteRooms(const std::string& realm) const = 0;
  // The same, asked of the shared store now (a user found nothing in the last fetch and is
  // about to wait in a room of his own; one who just did the same elsewhere must be found).
  virtual std::vector<RemoteRoom> freshRemoteRooms(const std::string& realm) { return remoteRooms(realm); }
  // The server holding the named room, when another server holds it.
  virtual std::optional<RoomLocation> findRoom(const std::string& realm, std::string_view name) = 0;

  // Room names chosen by users are unique across servers: a name is claimed before the room
  // is made and released with the room.
  virtual NameClaim claimName(const std::string& realm, std::string_view name) = 0;
  virtual void releaseName(const std::string& realm, std::string_view name) = 0;

  // A short text unique to this server, put into the names it makes up for rooms.
  virtual const std::string& serverTag() const = 0;
  virtual bool reachable() const = 0;
};

}  // namespace server
