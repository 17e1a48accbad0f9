// Hostile clients against the real server over ENet, while two honest users keep a room going.
#include <enet/enet.h>

#include <random>

#include <gtest/gtest.h>

#include "platform/net/NetTestUtil.h"
#include "platform/net/protocol/Messages.h"

using namespace nettest;
using namespace platform::net::protocol;

namespace {

// A raw ENet peer that sends whatever bytes it is given.
struct RawPeer {
  // Speaks ENet directly, without the client library, so it can send bytes that library would not
  // produce.
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
  bool connected = false;
  bool disconnected = false;
  // The 32-bit number ENet carries with a disconnect; the server puts its DisconnectReason there.
  std::uint32_t reason = 0;

  // Only starts the handshake. It completes in pump(), so wait for connected before sending.
  explicit RawPeer(std::uint16_t port) {
    host = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    ENetAddress a{};
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = port;
    peer = enet_host_connect(host, &a, kChannelCount, 0);
  }
  ~RawPeer() { enet_host_destroy(host); }
  void pump() {
    ENetEvent e;
    // A timeout of 0 handles what has come in and returns, so this can share a loop with other
    // peers.
    while (enet_host_service(host, &e, 0) > 0) {
      if (e.type == ENET_EVENT_TYPE_CONNECT) connected = true;
      // ENet hands a received packet over to the caller, who must destroy it.
      if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
      if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
        disconnected = true;
        reason = e.data;
      }
    }
  }
  void send(std::span<const std::uint8_t> bytes, Channel ch = Channel::Reliable) {
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(),
                                       ch == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // ENet owns the packet once it is queued; on failure it is still ours to free.
    if (enet_peer_send(peer, static_cast<enet_uint8>(ch), p) < 0) enet_packet_destroy(p);
    // Sends now instead of at the next pump().
    enet_host_flush(host);
  }
  // A proper greeting, so that what a case sends next is judged on its own and not refused for
  // coming first.
  void hello() {
    std::vector<std::uint8_t> b;
    Writer w(b);
    Hello h;
    h.appId = "eleven";
    h.gameVersion = "2.3";
    encode(w, h);
    send(b);
  }
};

// pumpUntil knows only the client peers, so the raw one is pumped inside the condition. The list
// may be empty when nobody else is connected.
bool waitRaw(RawPeer& raw, std::initializer_list<Peer*> peers, const std::function<bool()>& done) {
  return pumpUntil(peers, [&] {
    raw.pump();
    return done();
  });
}

struct Hostile : ::testing::Test {
  void SetUp() override {
    auto config = testConfig();
    // Low enough for a flood to pass it quickly, and well above the few calls the honest pair
    // makes.
    config.messageRate = 200;
    config.messageBurst = 400;
    server = server::startEmbeddedServer(config);
    ASSERT_TRUE(server);
    a = makePeer(server->port(), "a");
    b = makePeer(server->port(), "b");
    ASSERT_TRUE(connectPeer(a));
    ASSERT_TRUE(connectPeer(b));
    ASSERT_TRUE(a->createRoom("honest", 2));
    ASSERT_TRUE(pumpUntil({&a}, [&] { return a->inRoom(); }));
    ASSERT_TRUE(b->joinRoom("honest"));
    ASSERT_TRUE(pumpUntil({&a, &b}, [&] { return b->inRoom() && a->playerCount() == 2; }));
    ball = a->instantiate("Ball_Net", {0, 0, 0}, {1, 0, 0, 0});
  }

  // a sends numbered calls to b; returns whether all arrived, in order.
  void exchange(int from, int count) {
    // Only sends. The callers pump and then check the numbers, so from must carry on where the
    // last exchange ended.
    for (int i = from; i < from + count; ++i) {
      ASSERT_TRUE(a->rpc(ball, platform::net::RpcTarget::Others, "transTimeMatch", {Value(i)}));
    }
  }

  // Declared first, so it is destroyed after the peers that talk to it.
  std::unique_ptr<server::EmbeddedServer> server;
  Peer a, b;
  std::int32_t ball = 0;
};

}  // namespace

TEST_F(Hostile, MalformedOversizedAndOutOfOrderMessagesEndOnlyTheSendersConnection) {
  // A fixed seed gives the same junk on every run, so a failure can be repeated.
  std::mt19937 rng(1234);
  struct Case {
    const char* what;
    std::function<void(RawPeer&)> act;
  };
  // A well-formed message: in the first case nothing is wrong with it except that no greeting came
  // before.
  std::vector<std::uint8_t> joinRoom;
  {
    Writer w(joinRoom);
    encode(w, JoinRoom{"honest"});
  }
  const std::vector<Case> cases = {
      {"operation before greeting", [&](RawPeer& r) { r.send(joinRoom); }},
      {"random bytes",
       [&](RawPeer& r) {
         r.hello();
         std::vector<std::uint8_t> junk(64);
         for (auto& x : junk) x = static_cast<std::uint8_t>(rng());
         // A real message type up front sends the junk on to that type's decoder instead of having
         // it refused at the first byte.
         junk[0] = static_cast<std::uint8_t>(MsgType::Rpc);
         r.send(junk);
       }},
      {"oversized",
       [&](RawPeer& r) {
         r.hello();
         std::vector<std::uint8_t> big(kMaxClientMessageSize + 500, 0);
         big[0] = static_cast<std::uint8_t>(MsgType::Rpc);
         r.send(big);
       }},
      {"unreliable garbage on the stream channel",
       [&](RawPeer& r) {
         // Greeting and garbage travel on different channels, and ENet keeps order only within
         // one, so the garbage may arrive first. Both orders must end in ProtocolError, as the
         // first case shows for a message before the greeting.
         r.hello();
         r.send(std::vector<std::uint8_t>{static_cast<std::uint8_t>(MsgType::StreamBatch), 1, 2},
                Channel::Unreliable);
       }},
      {"empty packet",
       [&](RawPeer& r) {
         r.hello();
         // Not even a type byte to read.
         r.send(std::vector<std::uint8_t>{});
       }},
  };
  int next = 0;
  for (const auto& k : cases) {
    // A new connection for each case, since the one before was closed by the server.
    RawPeer raw(server->port());
    ASSERT_TRUE(waitRaw(raw, {&a, &b}, [&] { return raw.connected; })) << k.what;
    k.act(raw);
    ASSERT_TRUE(waitRaw(raw, {&a, &b}, [&] { return raw.disconnected; })) << k.what;
    EXPECT_EQ(raw.reason, static_cast<std::uint32_t>(DisconnectReason::ProtocolError)) << k.what;

    // Numbers run on across the cases, 0 to 19, then 20 to 39, up to 99 after the fifth. The
    // events stay queued at b, so the count below is compared with the running total.
    exchange(next, 20);
    next += 20;
    ASSERT_TRUE(pumpUntil({&a, &b}, [&] { return b.count(EventType::RpcReceived) == next; })) << k.what;
  }
  Event e;
  // Taking them in order proves that no call was lost, doubled or swapped while the other
  // connections were being ended.
  for (int i = 0; i < next; ++i) {
    ASSERT_TRUE(b.take(EventType::RpcReceived, &e));
    ASSERT_EQ(std::get<std::int32_t>(e.args[0]), i);
  }
  EXPECT_FALSE(a.has(EventType::Disconnected));
  EXPECT_FALSE(b.has(EventType::Disconnected));
}

TEST_F(Hostile, AFloodIsCutOffWhileTheRoomNextDoorKeepsPlaying) {
  // The flooder is a proper user in its own room, then sends far beyond its rate.
  Peer f = makePeer(server->port(), "flood");
  ASSERT_TRUE(connectPeer(f));
  ASSERT_TRUE(f->createRoom("", 2));
  ASSERT_TRUE(pumpUntil({&f}, [&] { return f->inRoom(); }));
  const std::int32_t id = f->instantiate("Ball_Net", {0, 0, 0}, {1, 0, 0, 0});

  int sent = 0, expected = 0;
  bool cut = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  while (!cut && std::chrono::steady_clock::now() < until) {
    // Two rounds of 200 use up the burst of 400, and at 200 a second the allowance cannot refill
    // fast enough for the rounds after.
    for (int i = 0; i < 200 && f->isConnected(); ++i) {
      f->rpc(id, platform::net::RpcTarget::Others, "spam", {Value(std::string(200, 'x'))});
      ++sent;
    }
    f.pump();
    cut = f.has(EventType::Disconnected);
    // The honest pair keeps exchanging calls and records meanwhile.
    exchange(expected, 2);
    expected += 2;
    // Records go out at the client's own pace, not once per round.
    if (a->serializationDue()) a->writeRecord(ball, {Value(glm::vec3(1, 0, 0))});
    a.pump();
    b.pump();
  }
  ASSERT_TRUE(cut) << "flooder still connected after " << sent << " messages";
  Event e;
  f.take(EventType::Disconnected, &e);
  EXPECT_EQ(e.reason, DisconnectReason::RateLimited);

  ASSERT_TRUE(pumpUntil({&a, &b}, [&] { return b.count(EventType::RpcReceived) == expected; }));
  for (int i = 0; i < expected; ++i) {
    ASSERT_TRUE(b.take(EventType::RpcReceived, &e));
    ASSERT_EQ(std::get<std::int32_t>(e.args[0]), i);
  }
  EXPECT_FALSE(a.has(EventType::Disconnected));
  EXPECT_FALSE(b.has(EventType::Disconnected));

  // The server still takes new users.
  Peer late = makePeer(server->port(), "late");
  EXPECT_TRUE(connectPeer(late));
}

TEST(HostileLimits, TooManyConnectionsFromOneAddressAreTurnedAway) {
  auto config = testConfig();
  config.maxConnectionsPerAddress = 2;
  auto server = server::startEmbeddedServer(config);
  ASSERT_TRUE(server);
  Peer a = makePeer(server->port(), "a"), b = makePeer(server->port(), "b"),
       c = makePeer(server->port(), "c");
  ASSERT_TRUE(connectPeer(a));
  ASSERT_TRUE(connectPeer(b));
  // True only means that the attempt has begun; the refusal arrives later as ConnectFailed.
  ASSERT_TRUE(c->connect("2.3"));
  ASSERT_TRUE(pumpUntil({&c}, [&] { return c.has(EventType::ConnectFailed); }));
  Event e;
  c.take(EventType::ConnectFailed, &e);
  EXPECT_EQ(e.reason, DisconnectReason::TooManyConnections);
  b->disconnect();
  // Gives the server time to see b leave before c asks for the place.
  pumpFor({&a}, 0.1);
  ASSERT_TRUE(c->connect("2.3"));
  EXPECT_TRUE(pumpUntil({&c}, [&] { return c->isConnected(); })) << "a freed slot can be used";
}

TEST(HostileLimits, ASilentConnectionIsDroppedAfterTheGreetingTimeout) {
  auto config = testConfig();
  config.helloTimeout = 0.3;
  auto server = server::startEmbeddedServer(config);
  ASSERT_TRUE(server);
  RawPeer raw(server->port());
  // The raw peer completes ENet's handshake but sends no greeting, so the 0.3 second limit has to
  // end it.
  ASSERT_TRUE(waitRaw(raw, {}, [&] { return raw.disconnected; }));
  EXPECT_EQ(raw.reason, static_cast<std::uint32_t>(DisconnectReason::HelloTimeout));
}
