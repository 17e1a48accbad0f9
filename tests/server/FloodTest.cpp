// Cheap floods from another loopback address (127.0.0.2) against the real server while an
// honest room on 127.0.0.1 keeps playing: bad datagrams, half-open connections, slow
// acknowledgers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <enet/enet.h>

#include <gtest/gtest.h>

#include "platform/net/NetTestUtil.h"
#include "platform/net/protocol/Messages.h"
#include "server/EnetServer.h"

using namespace nettest;
using namespace platform::net::protocol;

namespace {

// A plain UDP socket on 127.0.0.2 sending whatever bytes it is given to the server.
struct RawUdp {
  // Stays or becomes -1 when there is no usable socket; the tests look at it and skip.
  int fd = -1;
  sockaddr_in to{};

  explicit RawUdp(std::uint16_t port) {
    fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = inet_addr("127.0.0.2");
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
      ::close(fd);
      fd = -1;
    }
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = inet_addr("127.0.0.1");
  }
  ~RawUdp() {
    if (fd >= 0) ::close(fd);
  }
  // Does not wait and ignores the result: a datagram the socket cannot take at once is dropped,
  // which keeps the sending loop running at full pace.
  void send(const void* data, std::size_t size) {
    ::sendto(fd, data, size, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  // An ENet connect command (52 bytes) that will never be acknowledged.
  void connectCommand(std::uint32_t connectId) {
    // Packed because the command has to follow the 4-byte header with no gap: 4 + 48 = 52 bytes,
    // as the assertion below confirms. The braces zero the fields that are not set.
    struct __attribute__((packed)) {
      ENetProtocolHeader header;
      ENetProtocolConnect connect;
    } m{};
    // In ENet the maximum peer ID stands for a sender that has no peer slot yet, as a first
    // connect must. The flag announces that sentTime follows in the header.
    m.header.peerID = ENET_HOST_TO_NET_16(static_cast<enet_uint16>(ENET_PROTOCOL_MAXIMUM_PEER_ID) |
                                          static_cast<enet_uint16>(ENET_PROTOCOL_HEADER_FLAG_SENT_TIME));
    m.header.sentTime = ENET_HOST_TO_NET_16(1);
    m.connect.header.command = static_cast<enet_uint8>(ENET_PROTOCOL_COMMAND_CONNECT) |
                               static_cast<enet_uint8>(ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE);
    // ENet uses channel 0xFF for commands that concern the connection and not one of its channels.
    m.connect.header.channelID = 0xFF;
    m.connect.header.reliableSequenceNumber = ENET_HOST_TO_NET_16(1);
    m.connect.mtu = ENET_HOST_TO_NET_32(1400);
    m.connect.windowSize = ENET_HOST_TO_NET_32(ENET_PROTOCOL_MAXIMUM_WINDOW_SIZE);
    m.connect.channelCount = ENET_HOST_TO_NET_32(kChannelCount);
    m.connect.packetThrottleInterval = ENET_HOST_TO_NET_32(ENET_PEER_PACKET_THROTTLE_INTERVAL);
    m.connect.packetThrottleAcceleration = ENET_HOST_TO_NET_32(ENET_PEER_PACKET_THROTTLE_ACCELERATION);
    m.connect.packetThrottleDeceleration = ENET_HOST_TO_NET_32(ENET_PEER_PACKET_THROTTLE_DECELERATION);
    // ENet takes a connect with the same address, port and connectID for a repeat and gives it no
    // second slot, so callers must pass a new ID each time. It is an opaque number, hence no byte
    // swapping.
    m.connect.connectID = connectId;
    static_assert(sizeof m == 52);
    send(&m, sizeof m);
  }
};

// An honest pair in room "honest" on a server started with `config`.
struct Honest {
  // Declared before the peers and therefore destroyed after them, so they close while the server
  // is still there.
  std::unique_ptr<server::EmbeddedServer> server;
  Peer a, b;
  std::int32_t ball = 0;
  // Both the argument of the next call and the total that must arrive at b.
  int sent = 0;

  // A constructor cannot use ASSERT macros, so a step that fails returns early or leaves its
  // result missing, and ready() reports it. Tests must check ready() first, since a and b are not
  // set up when the server did not start.
  explicit Honest(const server::ServerConfig& config) {
    server = server::startEmbeddedServer(config);
    if (!server) return;
    a = makePeer(server->port(), "a");
    b = makePeer(server->port(), "b");
    if (!connectPeer(a) || !connectPeer(b)) return;
    a->createRoom("honest", 2);
    pumpUntil({&a}, [&] { return a->inRoom(); });
    b->joinRoom("honest");
    pumpUntil({&a, &b}, [&] { return b->inRoom() && a->playerCount() == 2; });
    ball = a->instantiate("Ball_Net", {0, 0, 0}, {1, 0, 0, 0});
  }
  bool ready() { return server && a->inRoom() && b->inRoom() && ball != 0; }
  // One call every 10 ms at most, well inside the message rate.
  void call() {
    // The loops come round every millisecond or so; the gap holds this to at most about 100 calls
    // a second. The first call goes out at once because lastCall starts at the clock's epoch.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastCall < std::chrono::milliseconds(10)) return;
    lastCall = now;
    a->rpc(ball, platform::net::RpcTarget::Others, "transTimeMatch", {Value(sent++)});
  }
  std::chrono::steady_clock::time_point lastCall{};
  // Every call sent so far has arrived, in order.
  bool allArrived() {
    return pumpUntil({&a, &b}, [&] { return b.count(EventType::RpcReceived) == sent; });
  }
  bool stillConnected() { return !a.has(EventType::Disconnected) && !b.has(EventType::Disconnected); }
};

// Does not sleep itself: each has to, or the loop spins. A round that has begun is finished, so
// the time can overrun by one round.
void runFor(double seconds, const std::function<void()>& each) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                            std::chrono::duration<double>(seconds));
  while (std::chrono::steady_clock::now() < until) each();
}

}  // namespace

TEST(Flood, EmptyAndOversizedDatagramsCostOneReadEach) {
  Honest h(testConfig());
  ASSERT_TRUE(h.ready());
  RawUdp raw(h.server->port());
  if (raw.fd < 0) GTEST_SKIP() << "cannot bind 127.0.0.2";
  // Larger than 4096 bytes, the biggest MTU ENet works with.
  const std::vector<std::uint8_t> big(5000, 0xAB);
  Peer late = makePeer(h.server->port(), "late");
  bool lateAsked = false;
  // Far more than the few thousand a second that used to freeze the loop.
  runFor(2.0, [&] {
    // 80 datagrams a round, with a pause of a millisecond between rounds.
    for (int i = 0; i < 40; ++i) {
      raw.send(nullptr, 0);
      raw.send(big.data(), big.size());
    }
    h.call();
    h.a.pump();
    h.b.pump();
    // Connects in the middle of the flood, and tries again on later rounds until connect() accepts
    // the request.
    if (!lateAsked) lateAsked = late->connect("2.3");
    late.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  EXPECT_TRUE(late->isConnected()) << "a newcomer gets in during the flood";
  EXPECT_TRUE(h.allArrived()) << h.b.count(EventType::RpcReceived) << " of " << h.sent;
  EXPECT_TRUE(h.stillConnected());
}
TEST(Flood, HalfOpenConnectsNeitherTakeEverySlotNorHoldOneLong) {
  struct Case {
    const char* what;
    std::function<void(server::ServerConfig&)> tune;
  };
  const std::vector<Case> cases = {
      {"the per-address limit applies before a slot is given",
       [](server::ServerConfig& c) {
         // Widens these two limits and leaves the pending limits at testConfig's values, so those
         // are what must hold the connects back.
         c.peersPerHost = 200;
         c.usersPerHost = 200;
       }},
      {"a handshake left unacknowledged frees its slot fast",
       [](server::ServerConfig& c) {
         c.peersPerHost = 64;
         c.usersPerHost = 64;
         // Both address limits lie above the 1,100 connects sent, so nothing is refused by address
         // and the 0.5 second timeout has to free the slots.
         c.maxPendingPerAddress = 4000;
         c.maxConnectionsPerAddress = 4000;
         c.pendingConnectTimeout = 0.5;
       }},
  };
  for (const auto& k : cases) {
    auto config = testConfig();
    k.tune(config);
    Honest h(config);
    ASSERT_TRUE(h.ready()) << k.what;
    RawUdp raw(h.server->port());
    if (raw.fd < 0) GTEST_SKIP() << "cannot bind 127.0.0.2";
    // 1,100 connect commands from one socket, paced so that the kernel keeps them all.
    for (std::uint32_t i = 0; i < 1100; ++i) {
      raw.connectCommand(0x10000 + i);
      // After every 50th command, 22 times in all; the honest pair is pumped here too, so that it
      // does not fall silent meanwhile.
      if (i % 50 == 49) {
        h.a.pump();
        h.b.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
    pumpFor({&h.a, &h.b}, 0.1);
    Peer late = makePeer(h.server->port(), "late");
    EXPECT_TRUE(connectPeer(late)) << k.what;
    runFor(0.2, [&] {
      h.call();
      h.a.pump();
      h.b.pump();
    });
    EXPECT_TRUE(h.allArrived()) << k.what;
    EXPECT_TRUE(h.stillConnected()) << k.what;
  }
}
TEST(Flood, ASlowAcknowledgersQueueIsCappedAndItIsDisconnected) {
  auto config = testConfig();
  // The load below passes the byte limit first. A round sends two calls of 4 x 250 characters,
  // about 2,000 bytes, so 64 KiB fill in some 33 rounds of 8 ms, roughly a quarter of a second.
  // The slow peer acknowledges once a second, which leaves the queue over its limit for longer
  // than the 0.5 second grace.
  config.peerQueueBytes = 64 * 1024;
  config.peerQueuePackets = 256;
  config.peerQueueGrace = 0.5;
  Honest h(config);
  ASSERT_TRUE(h.ready());
  // A pair of its own: `fast` sends all it may, `slow` services its connection (and so
  // acknowledges) once a second.
  Peer fast = makePeer(h.server->port(), "fast"), slow = makePeer(h.server->port(), "slow");
  ASSERT_TRUE(connectPeer(fast));
  ASSERT_TRUE(connectPeer(slow));
  ASSERT_TRUE(fast->createRoom("other", 2));
  ASSERT_TRUE(pumpUntil({&fast}, [&] { return fast->inRoom(); }));
  ASSERT_TRUE(slow->joinRoom("other"));
  ASSERT_TRUE(pumpUntil({&fast, &slow}, [&] { return slow->inRoom() && fast->playerCount() == 2; }));
  const std::int32_t object = fast->instantiate("Ball_Net", {0, 0, 0}, {1, 0, 0, 0});
  const Value text(std::string(250, 'x'));
  auto lastSlowPump = std::chrono::steady_clock::now();
  // A bound for the case that the server never cuts the connection; the assertion after the loop
  // then fails.
  const auto until = lastSlowPump + std::chrono::seconds(6);
  while (!slow.has(EventType::Disconnected) && std::chrono::steady_clock::now() < until) {
    for (int i = 0; i < 2; ++i)
      fast->rpc(object, platform::net::RpcTarget::Others, "transSpam", {text, text, text, text});
    fast->writeRecord(object, {Value(glm::vec3(1, 2, 3))});
    fast->flushRecords();
    fast.pump();
    h.call();
    h.a.pump();
    h.b.pump();
    if (std::chrono::steady_clock::now() - lastSlowPump > std::chrono::seconds(1)) {
      slow.pump();
      lastSlowPump = std::chrono::steady_clock::now();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(8));
  }
  Event e;
  // The reason matters as much as the cut: another limit ending the connection would not prove the
  // queue cap.
  ASSERT_TRUE(slow.take(EventType::Disconnected, &e)) << "the slow acknowledger is still connected";
  EXPECT_EQ(e.reason, DisconnectReason::QueueOverflow);

  // The sender must outlive its room-mate and be told that it left.
  EXPECT_TRUE(pumpUntil({&fast}, [&] { return fast.has(EventType::UserLeft); }));
  EXPECT_FALSE(fast.has(EventType::Disconnected));
  EXPECT_TRUE(h.allArrived());
  EXPECT_TRUE(h.stillConnected());
}
