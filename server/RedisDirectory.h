#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "server/RoomDirectory.h"
#include "server/ServerConfig.h"

struct redisContext;

namespace server {

struct RedisAddress {
  std::string host;
  std::uint16_t port = 6379;
};

// Reads "redis://HOST:PORT" (the port may be left out). A password is never part of the
// address; it comes from the environment (ELEVEN_DIRECTORY_PASSWORD).
bool parseRedisUrl(std::string_view url, RedisAddress& out, std::string& error);

struct RedisDirectorySettings {
  RedisAddress redis;
  std::string password;   // empty: no AUTH
  RoomLocation self;      // the address clients reach this server at
  double interval = 1.0;  // seconds between exchanges with the store
  double expiry = 5.0;    // seconds a server's entry outlives its last renewal
  int timeoutMs = 150;    // a request to the store that takes longer fails
};

// The shared lobby kept in Redis. Keys (prefix "eleven:"):
//   servers               sorted set: server id -> time its entry expires
//   server:<id>           JSON {host, port, load, realms: {realm: [[name, players, max], ...]}}, EX expiry
//   name:<realm>:<name>   id of the server holding a room a user named, EX expiry
// Each server renews its own keys every interval; a server that stops renewing drops out of
// every lobby within the expiry. Nothing here is read without checking it: another server's
// entry is data from the network like any other.
class RedisDirectory;
// The directory a server's settings name, joined for the server listening on `port`; null
// with the reason when the address is wrong or the store does not answer.
std::unique_ptr<RedisDirectory> startDirectory(const ServerConfig& config, std::uint16_t port,
                                               std::string& error);

class RedisDirectory final : public RoomDirectory {
 public:
  explicit RedisDirectory(RedisDirectorySettings settings);
  ~RedisDirectory() override;
  RedisDirectory(const RedisDirectory&) = delete;
  RedisDirectory& operator=(const RedisDirectory&) = delete;

  // Starts the exchange thread. Fails (with the reason) only when the first connection to
  // the store fails; later outages are survived and logged.
  bool start(std::string& error);
  void stop();

  void publishRooms(const std::string& realm, std::vector<ListedRoom> rooms) override;
  void forgetRealm(const std::string& realm) override;
  void publishLoad(std::size_t users) override;
  std::vector<RemoteRoom> remoteRooms(const std::string& realm) const override;
  std::vector<RemoteRoom> freshRemoteRooms(const std::string& realm) override;
  std::optional<RoomLocation> findRoom(const std::string& realm, std::string_view name) override;
  NameClaim claimName(const std::string& realm, std::string_view name) override;
  void releaseName(const std::string& realm, std::string_view name) override;
  const std::string& serverTag() const override { return tag_; }
  bool reachable() const override { return reachable_; }

  const std::string& serverId() const { return id_; }
  // Runs one exchange now (tests and the first start); false when the store did not answer.
  bool exchange(bool fetch = true);

 private:
  struct Context;  // a hiredis connection that reconnects at most once a second
  void run();
  bool exchangeOn(Context& ctx, bool fetch);
  // Reads the entries of `ids` into rooms by realm and live servers; false when the store failed.
  bool fetchEntries(Context& ctx, const std::vector<std::string>& ids,
                    std::map<std::string, std::vector<RemoteRoom>>& remote,
                    std::map<std::string, RoomLocation>& servers);
  void setReachable(bool on);

  RedisDirectorySettings settings_;
  std::string id_;   // host:port
  std::string tag_;  // short and random

  mutable std::mutex mutex_;  // guards the fields below, never held while the store is asked
  std::map<std::string, std::vector<ListedRoom>> published_;
  std::size_t load_ = 0;
  std::set<std::pair<std::string, std::string>> heldNames_;
  std::vector<std::pair<std::string, std::string>> releasedNames_;
  std::map<std::string, std::vector<RemoteRoom>> remote_;  // by realm
  std::map<std::string, RoomLocation> servers_;            // live servers by id

  std::unique_ptr<Context> worker_;  // used by the exchange thread
  std::unique_ptr<Context> direct_;  // used by the loop's own requests
  std::atomic<bool> reachable_{false};
  bool everReached_ = false;       // exchange thread only
  double lastNameRenewal_ = -1e9;  // exchange thread only: when the held names were last renewed
  std::atomic<bool> stopping_{false};
  bool published_dirty_ = false;  // guarded by wakeMutex_: this server's rooms changed
  std::mutex wakeMutex_;
  std::condition_variable wake_;
  std::thread thread_;
};

}  // namespace server
