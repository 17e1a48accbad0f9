// Feeds arbitrary bytes to the server's decoder and, as a sequence of messages from three
// clients (two of them already in a room together), to the room logic itself.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include <spdlog/spdlog.h>

#include "platform/net/protocol/Messages.h"
#include "server/RoomServer.h"

using namespace platform::net::protocol;

namespace {

struct NullTransport : server::Transport {
  void send(server::ConnId, Channel, std::span<const std::uint8_t> b) override {
    // Whatever the server sends must stay within what clients accept.
    if (b.empty() || b.size() > kMaxServerMessageSize) __builtin_trap();
  }
  void disconnect(server::ConnId, DisconnectReason) override {}
};

std::vector<std::uint8_t> encoded(auto&& fn) {
  std::vector<std::uint8_t> b;
  Writer w(b);
  fn(w);
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = [] {
    spdlog::set_level(spdlog::level::off);
    return true;
  }();
  (void)quiet;

  const std::span<const std::uint8_t> input(data, size);
  ClientMessage m;
  decodeClientMessage(input, m);

  server::ServerConfig config;
  config.statsInterval = 0;
  NullTransport net;
  server::RoomServer srv(config, net, 4);
  double now = 1.0;
  Hello hello;
  hello.appId = "eleven";
  hello.gameVersion = "2.3";
  for (server::ConnId c = 0; c < 3; ++c) {
    srv.onConnect(c, 1, 0, now);
    srv.onReceive(c, encoded([&](Writer& w) { encode(w, hello); }), now);
  }
  srv.onReceive(0, encoded([](Writer& w) { encode(w, CreateRoom{"r", 2}); }), now);
  srv.onReceive(1, encoded([](Writer& w) { encode(w, JoinRoom{"r"}); }), now);
  srv.onReceive(0, encoded([](Writer& w) {
                  encode(w, Instantiate{"Ball_Net", 1001, {}, {1, 0, 0, 0}, 0});
                }),
                now);

  // Messages: [sender byte][u16 length][bytes] repeated.
  std::size_t pos = 0;
  while (pos + 3 <= size) {
    const server::ConnId from = data[pos] % 4;
    const std::size_t len = static_cast<std::size_t>(data[pos + 1] | (data[pos + 2] << 8));
    pos += 3;
    const std::size_t n = std::min(len, size - pos);
    if (from == 3) {
      srv.onDisconnect(data[pos - 3] % 3);  // a departure in the middle of things
    } else {
      srv.onReceive(from, input.subspan(pos, n), now);
    }
    now += 0.001;
    srv.tick(now);
    pos += n;
  }
  return 0;
}
