/*
 * Fills a ServerConfig from a JSON file and decides whether a configuration can be run at all.
 * Loading opens and parses the file, copies each key into its field, then hands the whole struct
 * to validateConfig, which callers may also use by themselves after changing fields. Settings the
 * file leaves out keep the values the caller put there. Both functions report failure by returning
 * false with a message in `error`.
 */
#include "server/ServerConfig.h"

#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace server {

// `config` is written in place, one key at a time, so after a false return it may already hold
// some of the file's values and must not be used as if it were untouched.
bool loadConfigFile(const std::string& path, ServerConfig& config, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = fmt::format("cannot open config file '{}'", path);
    return false;
  }
  // The last argument turns parse exceptions off: a syntax error gives a discarded value, which
  // the next test catches. The null is the unused parser callback.
  nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
  // Valid JSON such as an array or a bare number has no keys to read, so it is refused here too.
  if (json.is_discarded() || !json.is_object()) {
    error = fmt::format("config file '{}' is not a JSON object", path);
    return false;
  }
  // Declared outside the try block so that the handler can name the key whose conversion threw.
  std::string key;
  try {
    for (auto it = json.begin(); it != json.end(); ++it) {
      key = it.key();
      const auto& v = it.value();
      // get<T>() throws when the JSON type does not fit, for example text where a number is
      // wanted, and the handler below turns that into a message.
      if (key == "bind")
        config.bindAddress = v.get<std::string>();
      else if (key == "port")
        config.port = v.get<std::uint16_t>();
      else if (key == "hosts")
        config.hostCount = v.get<int>();
      else if (key == "threads")
        config.threads = v.get<int>();
      else if (key == "peersPerHost")
        config.peersPerHost = v.get<int>();
      else if (key == "usersPerHost")
        config.usersPerHost = v.get<int>();
      else if (key == "maxConnectionsPerAddress")
        config.maxConnectionsPerAddress = v.get<int>();
      else if (key == "maxPendingPerAddress")
        config.maxPendingPerAddress = v.get<int>();
      else if (key == "pendingConnectTimeout")
        config.pendingConnectTimeout = v.get<double>();
      else if (key == "messageRate")
        config.messageRate = v.get<double>();
      else if (key == "messageBurst")
        config.messageBurst = v.get<double>();
      else if (key == "helloTimeout")
        config.helloTimeout = v.get<double>();
      else if (key == "maxRooms")
        config.maxRooms = v.get<int>();
      else if (key == "maxRealms")
        config.maxRealms = v.get<int>();
      else if (key == "maxObjectsPerRoom")
        config.maxObjectsPerRoom = v.get<int>();
      else if (key == "lobbyUpdateInterval")
        config.lobbyUpdateInterval = v.get<double>();
      else if (key == "statsInterval")
        config.statsInterval = v.get<double>();
      else if (key == "peerTimeoutMs")
        config.peerTimeoutMs = v.get<int>();
      else if (key == "directory")
        config.directory = v.get<std::string>();
      else if (key == "publicAddress")
        config.publicAddress = v.get<std::string>();
      else if (key == "directoryInterval")
        config.directoryInterval = v.get<double>();
      else if (key == "directoryExpiry")
        config.directoryExpiry = v.get<double>();
      else if (key == "peerQueueBytes")
        config.peerQueueBytes = v.get<int>();
      else if (key == "peerQueuePackets")
        config.peerQueuePackets = v.get<int>();
      else if (key == "peerQueueGrace")
        config.peerQueueGrace = v.get<double>();
      else {
        // Refusing an unknown key means a misspelt setting stops the load and does not quietly
        // leave the default in force.
        error = fmt::format("config file '{}': unknown key '{}'", path, key);
        return false;
      }
    }
  } catch (const nlohmann::json::exception& e) {
    error = fmt::format("config file '{}': key '{}': {}", path, key, e.what());
    return false;
  }
  // Ranges are checked once all keys are in, because some rules compare two fields and the file
  // may give them in either order.
  return validateConfig(config, error);
}

bool validateConfig(const ServerConfig& c, std::string& error) {
  // The first broken rule sets the message, and later rules may rely on earlier ones. The port
  // rule computes the last port used: 47777 with 4 threads of 6 hosts gives 47777 + 24 + 1 - 1 =
  // 47801, the extra one being the greeting host. Port 0 skips it, as the system then picks the
  // ports. Tests written as !(x > 0) also refuse NaN, which x <= 0 would let through.
  if (c.hostCount < 1 || c.hostCount > 64)
    error = "hosts must be 1..64";
  else if (c.peersPerHost < 1 || c.peersPerHost > 4095)
    error = "peersPerHost must be 1..4095";
  else if (c.usersPerHost < 1 || c.usersPerHost > c.peersPerHost)
    error = "usersPerHost must be 1..peersPerHost";
  else if (c.threads < 1 || c.threads > 256)
    error = "threads must be 1..256";
  else if (c.port != 0 && static_cast<int>(c.port) + c.threads * c.hostCount + (c.threads > 1) - 1 > 65535)
    error = "port range exceeds 65535";
  else if (c.maxConnectionsPerAddress < 1)
    error = "maxConnectionsPerAddress must be at least 1";
  else if (c.maxPendingPerAddress < 1)
    error = "maxPendingPerAddress must be at least 1";
  else if (!(c.pendingConnectTimeout > 0))
    error = "pendingConnectTimeout must be positive";
  else if (!(c.messageRate > 0) || !(c.messageBurst >= 1))
    error = "message rate and burst must be positive";
  else if (!(c.helloTimeout > 0))
    error = "helloTimeout must be positive";
  else if (c.maxRooms < 1 || c.maxObjectsPerRoom < 1 || c.maxRealms < 1)
    error = "room, realm and object limits must be positive";
  else if (c.lobbyUpdateInterval < 0 || c.statsInterval < 0)
    error = "intervals must not be negative";
  else if (c.peerTimeoutMs < 500)
    error = "peerTimeoutMs must be at least 500";
  else if (!(c.directoryInterval > 0) || !(c.directoryExpiry >= 2 * c.directoryInterval))
    error = "directoryInterval must be positive and directoryExpiry at least twice as long";
  else if (!c.directory.empty() && c.publicAddress.empty() &&
           (c.bindAddress == "0.0.0.0" || c.bindAddress == "::" || c.bindAddress.empty()))
    error = "a server bound to every address needs --public-address to join a directory";
  else if (c.peerQueueBytes < 16 * 1024 || c.peerQueuePackets < 16)
    error = "peerQueueBytes must be at least 16384 and peerQueuePackets at least 16";
  else if (!(c.peerQueueGrace >= 0))
    error = "peerQueueGrace must not be negative";
  else
    return true;
  return false;
}

}  // namespace server
