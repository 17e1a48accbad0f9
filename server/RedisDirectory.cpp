#include "server/RedisDirectory.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>

#include <fmt/format.h>
#include <hiredis/hiredis.h>
#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "platform/net/protocol/Limits.h"

namespace server {

namespace protocol = platform::net::protocol;

namespace {

constexpr std::string_view kPrefix = "eleven:";
constexpr std::size_t kMaxRoomsPerRealm = protocol::kMaxListedRooms;  // per server, published and read

// A name a user chose is held for a long time and renewed rarely; whether its room still
// exists is told by its server's entry in the sorted set of live servers, so a dead server's
// names are free at once: the claim takes a name whose holder is no longer live.
constexpr double kNameLifetime = 600;  // seconds
constexpr double kNameRenewal = kNameLifetime / 3;
constexpr const char* kClaimScript =
    "local v = redis.call('GET', KEYS[1]) "
    "if v and v ~= ARGV[1] then "
    "  local live = redis.call('ZSCORE', KEYS[2], v) "
    "  local t = redis.call('TIME') "
    "  if live and tonumber(live) > tonumber(t[1]) + tonumber(t[2]) / 1000000 then return 0 end "
    "end "
    "redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2]) "
    "return 1";
// Renews a claim this server holds, or takes it again when the store lost it (a restart).
constexpr const char* kRenewScript =
    "local v = redis.call('GET', KEYS[1]) "
    "if v == ARGV[1] then return redis.call('PEXPIRE', KEYS[1], ARGV[2]) end "
    "if not v then redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2]) return 1 end "
    "return 0";
// Deletes a claim only while it is still this server's.
constexpr const char* kReleaseScript =
    "if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) end return 0";

double steadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct ReplyDeleter {
  void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

std::string key(std::string_view a) { return fmt::format("{}{}", kPrefix, a); }
std::string nameKey(std::string_view realm, std::string_view name) {
  return fmt::format("{}name:{}:{}", kPrefix, realm, name);
}

bool validName(std::string_view name) {
  if (name.empty() || name.size() > protocol::kMaxNameLength) return false;
  for (unsigned char ch : name) {
    if (ch < 0x20 || ch == 0x7F) return false;
  }
  return true;
}

// The member ids in a reply listing the directory's members, this server's own left out.
std::vector<std::string> otherMembers(const redisReply* list, std::string_view self) {
  std::vector<std::string> ids;
  if (!list || list->type != REDIS_REPLY_ARRAY) return ids;
  for (std::size_t i = 0; i < list->elements; ++i) {
    const redisReply* e = list->element[i];
    if (e->type == REDIS_REPLY_STRING && std::string_view(e->str, e->len) != self)
      ids.emplace_back(e->str, e->len);
  }
  return ids;
}

// Another server's entry, checked field by field: a bad entry is skipped, never trusted.
bool readEntry(std::string_view text, RoomLocation& at,
               std::map<std::string, std::vector<ListedRoom>>& realms) {
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return false;
  const auto host = j.find("host");
  const auto port = j.find("port");
  const auto rs = j.find("realms");
  if (host == j.end() || !host->is_string() || port == j.end() || !port->is_number_unsigned() ||
      rs == j.end() || !rs->is_object())
    return false;
  const auto& h = host->get_ref<const std::string&>();
  const auto p = port->get<std::uint64_t>();
  if (h.empty() || h.size() > protocol::kMaxHostLength || p == 0 || p > 65535) return false;
  at.host = h;
  at.port = static_cast<std::uint16_t>(p);
  for (auto it = rs->begin(); it != rs->end(); ++it) {
    if (!it->is_array()) continue;
    auto& rooms = realms[it.key()];
    for (const auto& r : *it) {
      if (rooms.size() >= kMaxRoomsPerRealm) break;
      if (!r.is_array() || r.size() != 3 || !r[0].is_string() || !r[1].is_number_unsigned() ||
          !r[2].is_number_unsigned())
        continue;
      const auto& name = r[0].get_ref<const std::string&>();
      const auto players = r[1].get<std::uint64_t>();
      const auto max = r[2].get<std::uint64_t>();
      if (!validName(name) || max < 1 || max > protocol::kMaxPlayersPerRoom || players >= max) continue;
      rooms.push_back(ListedRoom{name, static_cast<std::uint8_t>(players), static_cast<std::uint8_t>(max)});
    }
  }
  return true;
}

}  // namespace

bool parseRedisUrl(std::string_view url, RedisAddress& out, std::string& error) {
  constexpr std::string_view scheme = "redis://";
  if (url.substr(0, scheme.size()) != scheme) {
    error = fmt::format("directory '{}': expected redis://HOST:PORT", url);
    return false;
  }
  std::string_view rest = url.substr(scheme.size());
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  if (rest.find('@') != std::string_view::npos || rest.find('/') != std::string_view::npos) {
    error = "directory: only redis://HOST:PORT is accepted (a password goes in ELEVEN_DIRECTORY_PASSWORD)";
    return false;
  }
  std::string_view host = rest;
  RedisAddress a;
  if (const auto colon = rest.rfind(':'); colon != std::string_view::npos) {
    host = rest.substr(0, colon);
    const std::string_view port = rest.substr(colon + 1);
    int value = 0;
    for (char ch : port) {
      if (ch < '0' || ch > '9' || value > 65535) {
        value = -1;
        break;
      }
      value = value * 10 + (ch - '0');
    }
    if (port.empty() || value < 1 || value > 65535) {
      error = fmt::format("directory '{}': bad port", url);
      return false;
    }
    a.port = static_cast<std::uint16_t>(value);
  }
  if (host.empty() || host.size() > protocol::kMaxHostLength) {
    error = fmt::format("directory '{}': no host", url);
    return false;
  }
  a.host.assign(host);
  out = std::move(a);
  return true;
}

std::unique_ptr<RedisDirectory> startDirectory(const ServerConfig& config, std::uint16_t port,
                                               std::string& error) {
  RedisDirectorySettings s;
  if (!parseRedisUrl(config.directory, s.redis, error)) return nullptr;
  if (const char* password = std::getenv("ELEVEN_DIRECTORY_PASSWORD")) s.password = password;
  s.self.host = config.publicAddress.empty() ? config.bindAddress : config.publicAddress;
  s.self.port = port;
  s.interval = config.directoryInterval;
  s.expiry = config.directoryExpiry;
  auto directory = std::make_unique<RedisDirectory>(std::move(s));
  if (!directory->start(error)) return nullptr;
  return directory;
}

struct RedisDirectory::Context {
  explicit Context(const RedisDirectorySettings& s) : settings(s) {}
  ~Context() { drop(); }

  const RedisDirectorySettings& settings;
  redisContext* c = nullptr;
  double lastAttempt = -1e9;
  std::string lastError;

  bool ensure() {
    if (c) return true;
    const double now = steadySeconds();
    if (now - lastAttempt < 1.0) return false;  // an unreachable store costs one try a second
    lastAttempt = now;
    timeval tv{};
    tv.tv_sec = settings.timeoutMs / 1000;
    tv.tv_usec = (settings.timeoutMs % 1000) * 1000;
    c = redisConnectWithTimeout(settings.redis.host.c_str(), settings.redis.port, tv);
    if (!c || c->err) {
      lastError = c ? c->errstr : "out of memory";
      drop();
      return false;
    }
    redisSetTimeout(c, tv);
    if (!settings.password.empty()) {
      Reply r = command({"AUTH", settings.password});
      if (!r || r->type == REDIS_REPLY_ERROR) {
        lastError = "the directory refused the password";
        drop();
        return false;
      }
    }
    return true;
  }

  void drop() {
    if (c) redisFree(c);
    c = nullptr;
  }

  void append(std::initializer_list<std::string_view> args) {
    std::vector<const char*> argv;
    std::vector<std::size_t> lens;
    for (auto a : args) {
      argv.push_back(a.data());
      lens.push_back(a.size());
    }
    redisAppendCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lens.data());
  }

  // Null when the connection failed (it is dropped then); an error reply is returned as is.
  Reply next() {
    void* raw = nullptr;
    if (redisGetReply(c, &raw) != REDIS_OK || !raw) {
      lastError = c->errstr;
      drop();
      return nullptr;
    }
    return Reply(static_cast<redisReply*>(raw));
  }

  Reply command(std::initializer_list<std::string_view> args) {
    if (!c) return nullptr;
    append(args);
    return next();
  }
};

RedisDirectory::RedisDirectory(RedisDirectorySettings settings)
    : settings_(std::move(settings)),
      worker_(std::make_unique<Context>(settings_)),
      direct_(std::make_unique<Context>(settings_)) {
  id_ = fmt::format("{}:{}", settings_.self.host, settings_.self.port);
  std::random_device rd;
  tag_ = fmt::format("{:08X}", (static_cast<std::uint32_t>(rd()) ^ (static_cast<std::uint32_t>(rd()) << 1)));
}

RedisDirectory::~RedisDirectory() { stop(); }

bool RedisDirectory::start(std::string& error) {
  if (!exchange()) {
    error = fmt::format("cannot reach the room directory at redis://{}:{}: {}", settings_.redis.host,
                        settings_.redis.port, worker_->lastError);
    return false;
  }
  spdlog::info("room directory: redis://{}:{}, this server is {} (tag {})", settings_.redis.host,
               settings_.redis.port, id_, tag_);
  thread_ = std::thread([this] { run(); });
  return true;
}

void RedisDirectory::stop() {
  if (stopping_.exchange(true)) return;
  { std::lock_guard lock(wakeMutex_); }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  // A server that stops cleanly leaves the lobby at once instead of after the expiry.
  Context& ctx = *worker_;
  ctx.lastAttempt = -1e9;
  if (!ctx.ensure()) return;
  ctx.append({"DEL", key("server:" + id_)});
  ctx.append({"ZREM", key("servers"), id_});
  std::vector<std::pair<std::string, std::string>> names;
  {
    std::lock_guard lock(mutex_);
    names.assign(heldNames_.begin(), heldNames_.end());
    names.insert(names.end(), releasedNames_.begin(), releasedNames_.end());
  }
  for (const auto& [realm, name] : names)
    ctx.append({"EVAL", kReleaseScript, "1", nameKey(realm, name), id_});
  for (std::size_t i = 0; i < names.size() + 2; ++i) {
    if (!ctx.next()) break;
  }
}

void RedisDirectory::run() {
  double lastFetch = steadySeconds();
  while (!stopping_) {
    const double wait = std::max(0.0, lastFetch + settings_.interval - steadySeconds());
    {
      std::unique_lock lock(wakeMutex_);
      wake_.wait_for(lock, std::chrono::duration<double>(wait),
                     [this] { return stopping_.load() || published_dirty_; });
      published_dirty_ = false;
    }
    if (stopping_) break;
    // Other servers' rooms are read once an interval; this server's changes are sent as they
    // come, which costs the store one write each.
    const bool fetch = steadySeconds() - lastFetch >= settings_.interval;
    if (fetch) lastFetch = steadySeconds();
    exchange(fetch);
    // Changes coming thick and fast are sent together, at most every 20 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void RedisDirectory::setReachable(bool on) {
  const bool first = !everReached_ && on;
  if (on) everReached_ = true;
  if (reachable_.exchange(on) == on || first) return;
  if (on)
    spdlog::info("room directory reachable again");
  else
    spdlog::warn("room directory unreachable ({}): running rooms go on; lobby searches stay local",
                 worker_->lastError);
}

bool RedisDirectory::exchange(bool fetch) {
  const bool ok = exchangeOn(*worker_, fetch);
  if (!ok) {
    lastNameRenewal_ = -1e9;
    // What was fetched before goes stale: other servers' rooms may be gone by now.
    std::lock_guard lock(mutex_);
    remote_.clear();
    servers_.clear();
  }
  setReachable(ok);
  return ok;
}

bool RedisDirectory::exchangeOn(Context& ctx, bool fetch) {
  if (!ctx.ensure()) return false;
  Reply time = ctx.command({"TIME"});
  if (!time || time->type != REDIS_REPLY_ARRAY || time->elements != 2) {
    if (time) ctx.lastError = "unexpected answer to TIME";
    return false;
  }
  const double now =
      std::strtod(time->element[0]->str, nullptr) + std::strtod(time->element[1]->str, nullptr) * 1e-6;

  nlohmann::json entry;
  std::vector<std::pair<std::string, std::string>> held, released;
  // The held names are renewed rarely, and at once after the store was away (it may have
  // lost them), not with every change of this server's rooms.
  const bool renewNames = steadySeconds() - lastNameRenewal_ >= kNameRenewal;
  if (renewNames) lastNameRenewal_ = steadySeconds();
  {
    std::lock_guard lock(mutex_);
    entry["host"] = settings_.self.host;
    entry["port"] = settings_.self.port;
    entry["load"] = load_;
    nlohmann::json realms = nlohmann::json::object();
    for (const auto& [realm, rooms] : published_) {
      nlohmann::json list = nlohmann::json::array();
      for (const auto& r : rooms) {
        if (list.size() >= kMaxRoomsPerRealm) break;
        list.push_back({r.name, r.players, r.maxPlayers});
      }
      realms[realm] = std::move(list);
    }
    entry["realms"] = std::move(realms);
    if (renewNames) held.assign(heldNames_.begin(), heldNames_.end());
    released = releasedNames_;  // dropped from the list once the store has them
  }
  const std::string payload = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const std::string px = std::to_string(static_cast<long long>(std::ceil(settings_.expiry * 1000)));
  const std::string namePx = std::to_string(static_cast<long long>(kNameLifetime * 1000));
  const std::string until = fmt::format("{:.6f}", now + settings_.expiry);
  const std::string since = fmt::format("({:.6f}", now);
  const std::string serversKey = key("servers");

  ctx.append({"SET", key("server:" + id_), payload, "PX", px});
  ctx.append({"ZADD", serversKey, until, id_});
  ctx.append({"ZREMRANGEBYSCORE", serversKey, "-inf", fmt::format("{:.6f}", now)});
  for (const auto& [realm, name] : held)
    ctx.append({"EVAL", kRenewScript, "1", nameKey(realm, name), id_, namePx});
  for (const auto& [realm, name] : released)
    ctx.append({"EVAL", kReleaseScript, "1", nameKey(realm, name), id_});
  if (fetch) ctx.append({"ZRANGEBYSCORE", serversKey, since, "+inf"});
  const std::size_t replies = 3 + held.size() + released.size();
  for (std::size_t i = 0; i < replies; ++i) {
    Reply r = ctx.next();
    if (!r) return false;
    if (r->type == REDIS_REPLY_ERROR) spdlog::warn("room directory: {}", r->str);
    if (i >= 3 && i < 3 + held.size() && r->type == REDIS_REPLY_INTEGER && r->integer == 0) {
      const auto& [realm, name] = held[i - 3];
      spdlog::warn("room directory: the name {} was taken by another server while the directory was away",
                   name);
    }
  }
  {
    std::lock_guard lock(mutex_);
    for (const auto& claim : released) std::erase(releasedNames_, claim);
  }
  if (!fetch) return true;
  Reply live = ctx.next();
  if (!live) return false;
  const std::vector<std::string> ids = otherMembers(live.get(), id_);

  std::map<std::string, std::vector<RemoteRoom>> remote;
  std::map<std::string, RoomLocation> servers;
  if (!fetchEntries(ctx, ids, remote, servers)) return false;
  std::lock_guard lock(mutex_);
  remote_.swap(remote);
  servers_.swap(servers);
  return true;
}

bool RedisDirectory::fetchEntries(Context& ctx, const std::vector<std::string>& ids,
                                  std::map<std::string, std::vector<RemoteRoom>>& remote,
                                  std::map<std::string, RoomLocation>& servers) {
  if (!ids.empty()) {
    std::vector<const char*> argv{"MGET"};
    std::vector<std::size_t> lens{4};
    std::vector<std::string> keys;
    keys.reserve(ids.size());
    for (const auto& id : ids) keys.push_back(key("server:" + id));
    for (const auto& k : keys) {
      argv.push_back(k.data());
      lens.push_back(k.size());
    }
    redisAppendCommandArgv(ctx.c, static_cast<int>(argv.size()), argv.data(), lens.data());
    Reply entries = ctx.next();
    if (!entries) return false;
    if (entries->type == REDIS_REPLY_ARRAY) {
      for (std::size_t i = 0; i < entries->elements && i < ids.size(); ++i) {
        const redisReply* e = entries->element[i];
        if (e->type != REDIS_REPLY_STRING) continue;  // expired between the two requests
        RoomLocation at;
        std::map<std::string, std::vector<ListedRoom>> realms;
        if (!readEntry(std::string_view(e->str, e->len), at, realms)) {
          spdlog::warn("room directory: the entry of server {} cannot be read; skipped", ids[i]);
          continue;
        }
        servers[ids[i]] = at;
        for (auto& [realm, rooms] : realms) {
          auto& list = remote[realm];
          for (auto& r : rooms) list.push_back(RemoteRoom{std::move(r), at});
        }
      }
    }
  }
  return true;
}

void RedisDirectory::publishRooms(const std::string& realm, std::vector<ListedRoom> rooms) {
  {
    std::lock_guard lock(mutex_);
    auto& mine = published_[realm];
    if (mine == rooms) return;
    mine = std::move(rooms);
  }
  // A room that opens is told to the others soon, not at the next interval.
  {
    std::lock_guard lock(wakeMutex_);
    published_dirty_ = true;
  }
  wake_.notify_one();
}

std::vector<RemoteRoom> RedisDirectory::freshRemoteRooms(const std::string& realm) {
  if (!direct_->ensure()) return remoteRooms(realm);
  Reply live = direct_->command({"ZRANGE", key("servers"), "0", "-1"});
  if (!live || live->type != REDIS_REPLY_ARRAY) return remoteRooms(realm);
  // A dead server is still listed here, but its entry has expired: fetchEntries skips it.
  const std::vector<std::string> ids = otherMembers(live.get(), id_);
  std::map<std::string, std::vector<RemoteRoom>> remote;
  std::map<std::string, RoomLocation> servers;
  if (!fetchEntries(*direct_, ids, remote, servers)) return remoteRooms(realm);
  const auto it = remote.find(realm);
  return it == remote.end() ? std::vector<RemoteRoom>{} : it->second;
}

void RedisDirectory::forgetRealm(const std::string& realm) {
  std::lock_guard lock(mutex_);
  published_.erase(realm);
}

void RedisDirectory::publishLoad(std::size_t users) {
  std::lock_guard lock(mutex_);
  load_ = users;
}

std::vector<RemoteRoom> RedisDirectory::remoteRooms(const std::string& realm) const {
  std::lock_guard lock(mutex_);
  const auto it = remote_.find(realm);
  return it == remote_.end() ? std::vector<RemoteRoom>{} : it->second;
}

std::optional<RoomLocation> RedisDirectory::findRoom(const std::string& realm, std::string_view name) {
  {
    std::lock_guard lock(mutex_);
    if (const auto it = remote_.find(realm); it != remote_.end()) {
      for (const auto& r : it->second) {
        if (r.room.name == name) return r.at;
      }
    }
  }
  // A room a user named is found at once, before the next exchange lists it.
  if (!direct_->ensure()) return std::nullopt;
  Reply owner = direct_->command({"GET", nameKey(realm, name)});
  if (!owner || owner->type != REDIS_REPLY_STRING) return std::nullopt;
  const std::string id(owner->str, owner->len);
  if (id == id_) return std::nullopt;
  {
    std::lock_guard lock(mutex_);
    const auto it = servers_.find(id);
    if (it != servers_.end()) return it->second;
  }
  // A server that joined since the last exchange: read its entry now.
  Reply entry = direct_->command({"GET", key("server:" + id)});
  if (!entry || entry->type != REDIS_REPLY_STRING) return std::nullopt;
  RoomLocation at;
  std::map<std::string, std::vector<ListedRoom>> realms;
  if (!readEntry(std::string_view(entry->str, entry->len), at, realms)) return std::nullopt;
  return at;
}

NameClaim RedisDirectory::claimName(const std::string& realm, std::string_view name) {
  if (!direct_->ensure()) return NameClaim::Unavailable;
  const std::string px = std::to_string(static_cast<long long>(kNameLifetime * 1000));
  // Free, ours already (a room of that name closed here moments ago and its release is not
  // sent yet), or held by a server that is no longer live: ours now.
  Reply r = direct_->command({"EVAL", kClaimScript, "2", nameKey(realm, name), key("servers"), id_, px});
  if (!r || r->type == REDIS_REPLY_ERROR) {
    if (r) spdlog::warn("room directory: {}", r->str);
    return NameClaim::Unavailable;
  }
  if (r->type != REDIS_REPLY_INTEGER || r->integer != 1) return NameClaim::Taken;
  std::lock_guard lock(mutex_);
  const std::pair<std::string, std::string> claim{realm, std::string(name)};
  std::erase(releasedNames_, claim);
  heldNames_.insert(claim);
  return NameClaim::Claimed;
}

void RedisDirectory::releaseName(const std::string& realm, std::string_view name) {
  std::lock_guard lock(mutex_);
  auto it = heldNames_.find({realm, std::string(name)});
  if (it == heldNames_.end()) return;
  releasedNames_.push_back(*it);
  heldNames_.erase(it);
}

}  // namespace server
