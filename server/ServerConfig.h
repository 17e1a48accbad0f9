#pragma once
#include <cstdint>
#include <string>

namespace server {

// Everything a deployment can tune. The defaults suit one game server on one machine.
struct ServerConfig {
  std::string bindAddress = "127.0.0.1";
  std::uint16_t port = 47777;  // first port; further hosts use the ports after it
  int hostCount = 1;           // ENet hosts (each up to 4,095 peers) sharing one lobby
  int threads = 1;             // loops, each on a core of its own with `hostCount` hosts
  // ENet walks every peer slot of a host on each pass, so hosts are kept smaller than ENet's
  // limit and a large deployment uses more of them (10 hosts hold 10,000 users).
  int peersPerHost = 1100;             // ENet peer slots per host
  int usersPerHost = 1000;             // users held by a host before newcomers are redirected
  int maxConnectionsPerAddress = 64;   // connected or connecting, per IP address
  int maxPendingPerAddress = 16;       // handshakes under way per IP address
  double pendingConnectTimeout = 3.0;  // seconds a handshake may stay unacknowledged
  double messageRate = 300.0;          // sustained messages per second per client
  double messageBurst = 600.0;         // messages a client may send at once
  double helloTimeout = 5.0;           // seconds a new connection has to greet
  int maxRooms = 50'000;
  int maxRealms = 1'000;  // application id and game version pairs with users at once
  int maxObjectsPerRoom = 512;
  double lobbyUpdateInterval = 0.5;  // seconds between room-list updates to the lobby
  double statsInterval = 5.0;        // seconds between stats lines in the log; 0 = none
  int peerTimeoutMs = 10'000;        // an unresponsive client is dropped after this
  // The lobby shared by several servers ("redis://HOST:PORT"); empty: this server alone.
  std::string directory;
  std::string publicAddress;       // the host clients reach this server at (default: bind)
  double directoryInterval = 1.0;  // seconds between exchanges with the directory
  double directoryExpiry = 5.0;    // a server that stops renewing leaves the lobby after this
  // What may wait for one client (queued or unacknowledged). Past either cap its unreliable
  // data is dropped; a client still past one after peerQueueGrace seconds, or past four
  // times one at any moment, is disconnected (QueueOverflow).
  int peerQueueBytes = 256 * 1024;
  int peerQueuePackets = 1024;
  double peerQueueGrace = 2.0;
};

// Reads a JSON config file over `config`. Unknown keys and wrong types are errors.
bool loadConfigFile(const std::string& path, ServerConfig& config, std::string& error);
// Checks ranges; returns false with a message for a value the server cannot run with.
bool validateConfig(const ServerConfig& config, std::string& error);

}  // namespace server
