// eleven-server: the room-based relay the online mode connects to.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <spdlog/spdlog.h>

#include "server/ServerConfig.h"
#include "server/ServerGroup.h"

namespace {

// Set by the signal handler and read by the loops through run(). A store to a lock-free atomic is
// one of the few things a handler may do.
std::atomic<bool> g_stop{false};

void onSignal(int) { g_stop = true; }

void usage() {
  std::fprintf(stderr,
               "usage: eleven-server [--bind ADDR] [--port P] [--config FILE] [--threads N]\n"
               "                     [--directory redis://HOST:PORT] [--public-address HOST]\n"
               "  --bind ADDR            address to listen on (default 127.0.0.1)\n"
               "  --port P               first UDP port (default 47777; further hosts use the next ports,\n"
               "                         6 per loop unless the config file sets \"hosts\")\n"
               "  --config FILE          JSON settings; command-line values override them\n"
               "  --threads N            loops, one per core (default: every core of the machine)\n"
               "  --directory URL        share one lobby with the other servers using this Redis\n"
               "                         (a password, if any, in ELEVEN_DIRECTORY_PASSWORD)\n"
               "  --public-address HOST  the address clients reach this server at (default: --bind)\n");
}

// The whole text must be a number, so "80x" fails, and `port` is written only on success. Port 0
// is accepted and leaves the choice to the system.
bool parsePort(const char* text, std::uint16_t& port) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!end || *end != '\0' || v < 0 || v > 65535) return false;
  port = static_cast<std::uint16_t>(v);
  return true;
}

}  // namespace

// Settings are layered: built-in defaults, then the config file, then the command line. The exit
// code is 2 for bad arguments, 1 for a bad configuration or a failed start, and 0 after a normal
// stop or --help.
int main(int argc, char** argv) {
  server::ServerConfig config;
  // hardware_concurrency() may return 0 when the count is unknown, which the clamp raises to 1.
  // The upper bound is the one validateConfig accepts.
  config.threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 256u));
  // A loop holds about 5,000 users of game traffic: six hosts of 1,000 leave room for the
  // uneven spread of newcomers over the loops.
  config.hostCount = 6;
  // Command-line values wait in these variables until the file is loaded, so --config may stand
  // anywhere among the arguments. Zero threads means the option was not given.
  int threads = 0;
  std::string configFile, bind, directory, publicAddress;
  bool havePort = false;
  std::uint16_t port = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Each call moves `i` on to the value it returns, so an option must call it just once. It
    // gives null when the arguments have run out.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--help" || arg == "-h") {
      usage();
      return 0;
    } else if (arg == "--bind") {
      const char* v = value();
      if (!v) {
        usage();
        return 2;
      }
      bind = v;
    } else if (arg == "--port") {
      const char* v = value();
      if (!v || !parsePort(v, port)) {
        usage();
        return 2;
      }
      havePort = true;
    } else if (arg == "--directory" || arg == "--public-address") {
      const char* v = value();
      if (!v) {
        usage();
        return 2;
      }
      (arg == "--directory" ? directory : publicAddress) = v;
    } else if (arg == "--threads") {
      const char* v = value();
      char* end = nullptr;
      const long n = v ? std::strtol(v, &end, 10) : 0;
      // `end` is set only when there is a value, so !v has to be tested before it is read.
      if (!v || *end != '\0' || n < 1 || n > 256) {
        usage();
        return 2;
      }
      threads = static_cast<int>(n);
    } else if (arg == "--config") {
      const char* v = value();
      if (!v) {
        usage();
        return 2;
      }
      configFile = v;
    } else {
      std::fprintf(stderr, "eleven-server: unknown argument '%s'\n", arg.c_str());
      usage();
      return 2;
    }
  }
  std::string error;
  if (!configFile.empty() && !server::loadConfigFile(configFile, config, error)) {
    spdlog::error("{}", error);
    return 1;
  }
  // An empty string or a zero count means "not given" and leaves the value from the file or the
  // defaults.
  if (!bind.empty()) config.bindAddress = bind;
  if (havePort) config.port = port;
  if (threads > 0) config.threads = threads;
  if (!directory.empty()) config.directory = directory;
  if (!publicAddress.empty()) config.publicAddress = publicAddress;
  // Checked again because the overrides came after the file's own check, and without a file
  // nothing has been checked yet.
  if (!server::validateConfig(config, error)) {
    spdlog::error("{}", error);
    return 1;
  }

  server::ServerGroup srv(config);
  if (!srv.start(error)) {
    spdlog::error("{}", error);
    return 1;
  }
  // Until here an interrupt ends the process in the default way; from now on it only asks the
  // loops to stop.
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  srv.run(g_stop);
  spdlog::info("eleven-server stopped");
  return 0;
}
