/*
 * Runs real RoomClient objects against an embedded server, or against a bare ENet host where the
 * server has to misbehave. A request only starts an exchange, so the tests make a call, pump the
 * peers until a condition holds, and then take the resulting events. Taking an event also drops
 * those queued before it, so the order of take calls both checks the order of delivery and decides
 * what is left to look at. Where something must not happen, the peers are pumped for a fixed time
 * first.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include <enet/enet.h>
#include <gtest/gtest.h>

#include "NetTestUtil.h"
#include "server/EnetServer.h"

using namespace nettest;
using platform::net::RpcTarget;
using platform::net::Value;
using platform::net::protocol::DisconnectReason;
using platform::net::protocol::ErrorCode;

namespace {

// Gives each test its own server, so rooms and actor numbers start afresh. Peers are local to the
// test bodies, so they are destroyed before the server held here, unless a test resets it earlier.
struct Service : ::testing::Test {
  void SetUp() override {
    server = server::startEmbeddedServer(testConfig());
    ASSERT_TRUE(server);
    // The configuration asks for port 0, so the real port is known only once the server has
    // started.
    port = server->port();
  }
  // Returns a peer that is connected and, with the default auto-join, in the lobby. It uses EXPECT
  // because the ASSERT macros return without a value and do not compile in a function that returns
  // one.
  Peer connected(const std::string& name, const std::string& version = "2.3") {
    Peer p = makePeer(port, name);
    EXPECT_TRUE(connectPeer(p, version)) << name;
    return p;
  }
  // a creates `room`, b joins it by name; both end up in the room with a as master.
  void pair(Peer& a, Peer& b, const std::string& room = "pair") {
    // The room holds two, so it is full once b is in; a test that brings in a third user must
    // first let one leave.
    ASSERT_TRUE(a->createRoom(room, 2));
    // b joins by name, so the room has to exist before the request goes out.
    ASSERT_TRUE(pumpUntil({&a}, [&] { return a->inRoom(); }));
    ASSERT_TRUE(b->joinRoom(room));
    // Waiting for b alone would not be enough: a learns about b from a separate message, and
    // callers rely on both views being up to date.
    ASSERT_TRUE(pumpUntil({&a, &b}, [&] { return b->inRoom() && a->playerCount() == 2; }));
  }
  std::unique_ptr<server::EmbeddedServer> server;
  std::uint16_t port = 0;
};

}  // namespace

TEST_F(Service, ConnectReportsConnectedAndJoinsTheLobbyOnlyWhenAsked) {
  Peer a = makePeer(port, "a");
  EXPECT_EQ(a->state(), platform::net::ClientState::Initial);
  ASSERT_TRUE(a->connect("0.9"));
  EXPECT_TRUE(a->isConnecting());
  // connect() only starts the attempt; the lobby is reached while pumping.
  ASSERT_TRUE(pumpUntil({&a}, [&] { return a->inLobby(); }));
  // Had JoinedLobby come first, this take would have dropped it and the next one would fail.
  EXPECT_TRUE(a.take(EventType::ConnectedToServer));
  EXPECT_TRUE(a.take(EventType::JoinedLobby));

  Peer b = makePeer(port, "b");
  // This has to come before connecting. connectPeer also reads the setting and then waits for the
  // connection alone.
  b->setAutoJoinLobby(false);
  ASSERT_TRUE(connectPeer(b));
  // An unwanted lobby join would arrive after the connection, so it is given a tenth of a second
  // to show up.
  pumpFor({&b}, 0.1);
  EXPECT_TRUE(b.has(EventType::ConnectedToServer));
  EXPECT_FALSE(b.has(EventType::JoinedLobby));
  EXPECT_FALSE(b->inLobby());
  EXPECT_FALSE(b->connect("2.3")) << "already connected";
}

TEST(ServiceFailures, ConnectToNothingFailsWithAnEvent) {
  // A bound UDP socket that never answers.
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // The bind used port 0, so the system picked a free port, and getsockname below finds out which.
  // The socket stays open until the end of the test, so that packets are swallowed instead of
  // being rejected as sent to a closed port.
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);

  ClientSettings s;
  s.serverPort = ntohs(addr.sin_port);
  // Short enough to expire well inside the three seconds the test waits.
  s.connectTimeout = 0.5;
  Peer p{std::make_unique<RoomClient>(s), {}};
  ASSERT_TRUE(p->connect("2.3"));
  ASSERT_TRUE(pumpUntil(
      {&p}, [&] { return p.has(EventType::ConnectFailed); }, 3.0));
  EXPECT_FALSE(p.has(EventType::ConnectedToServer));
  EXPECT_EQ(p->state(), platform::net::ClientState::Disconnected);
  // Without a connection the request is refused at once instead of being queued.
  EXPECT_FALSE(p->joinRandomRoom());
  ::close(fd);
}

// A bare ENet host standing in for the server: it greets the client, then does what a test
// tells it (send garbage, or fall silent).
struct FakeServer {
  // The host stays null if it could not be created, so tests check it before use. The client is
  // set by pump() when the first message arrives, and send() must not be called before that.
  ENetHost* host = nullptr;
  ENetPeer* client = nullptr;
  std::uint16_t port = 0;
  FakeServer() {
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = 0;
    // One peer, two channels and no bandwidth limits. A single peer means each instance serves a
    // single client.
    host = enet_host_create(&address, 1, 2, 0, 0);
    // Port 0 let the system choose, so the bound port is read back from the socket.
    ENetAddress bound{};
    if (host) enet_socket_get_address(host->socket, &bound);
    port = bound.port;
  }
  ~FakeServer() {
    if (host) enet_host_destroy(host);
  }
  void send(const std::vector<std::uint8_t>& b) {
    // ENet copies the bytes into the packet and takes over the packet once it is queued, so the
    // caller's buffer may go away. Queuing alone sends nothing; the flush puts it on the wire
    // without waiting for the next service call.
    enet_peer_send(client, 0, enet_packet_create(b.data(), b.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(host);
  }
  // Services until the client's greeting came and was answered with a welcome.
  void pump() {
    ENetEvent e;
    // A zero timeout means this handles what is already waiting and returns, so client and host
    // can take turns on one thread.
    while (enet_host_service(host, &e, 0) > 0) {
      if (e.type == ENET_EVENT_TYPE_RECEIVE) {
        // A received packet belongs to the receiver and has to be destroyed here. Its content is
        // not looked at: the first message counts as the greeting and later ones are dropped.
        enet_packet_destroy(e.packet);
        if (!client) {
          // Setting the peer first matters, because send() below uses it, and it keeps the welcome
          // from being sent twice.
          client = e.peer;
          std::vector<std::uint8_t> b;
          platform::net::protocol::Writer w(b);
          platform::net::protocol::encode(w, platform::net::protocol::Welcome{});
          send(b);
        }
      }
    }
  }
};

TEST(ServiceFailures, AServerThatGoesSilentIsReportedAsATimeout) {
  FakeServer fake;
  ASSERT_TRUE(fake.host);
  ClientSettings s;
  s.serverPort = fake.port;
  // Shortens the silence the client tolerates, so the timeout falls within the four seconds waited
  // below.
  s.peerTimeoutMs = 800;
  Peer p{std::make_unique<RoomClient>(s), {}};
  ASSERT_TRUE(p->connect("2.3"));
  // The fake host is pumped inside the condition because both ends run on this thread and neither
  // would progress while the other waited.
  ASSERT_TRUE(pumpUntil({&p}, [&] {
    fake.pump();
    return p->isConnected();
  }));
  // From here the fake host is no longer pumped, so it acknowledges nothing, which to the client
  // looks like a dead server. The socket is still open.
  ASSERT_TRUE(pumpUntil(
      {&p}, [&] { return p.has(EventType::Disconnected); }, 4.0));
  Event e;
  p.take(EventType::Disconnected, &e);
  EXPECT_EQ(e.reason, DisconnectReason::Timeout);
}

TEST(ServiceFailures, AMalformedServerMessageEndsTheConnectionCleanly) {
  using namespace platform::net::protocol;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<std::uint8_t> badRpc;
  {
    Writer w(badRpc);
    // The relay header carries the message type and the actor the call came from, here actor 2.
    // The fields of the call follow by hand, so that the count can disagree with the arguments.
    encodeRelayHeader(w, MsgType::RpcRelay, 2);
    w.i32(1001);
    w.u8(0);
    w.text("transOwner", kMaxNameLength);
    w.u8(3);  // three arguments announced, one present
    w.value(Value(1));
  }
  std::vector<std::uint8_t> longList;
  {
    Writer w(longList);
    // Just the count is written, one above the limit, with no entries after it.
    encodeRoomListHeader(w, static_cast<std::uint16_t>(kMaxListedRooms + 1));
  }
  const std::vector<Case> cases = {{"unknown type", {250, 1, 2, 3}},
                                   {"truncated call", badRpc},
                                   {"over-long room list", longList},
                                   {"client message type", {static_cast<std::uint8_t>(MsgType::Hello)}}};
  // Each case needs a new host and client, since the bad message ends the connection and a fake
  // host welcomes one client only.
  for (const auto& k : cases) {
    FakeServer fake;
    ASSERT_TRUE(fake.host);
    ClientSettings s;
    s.serverPort = fake.port;
    Peer p{std::make_unique<RoomClient>(s), {}};
    ASSERT_TRUE(p->connect("2.3"));
    ASSERT_TRUE(pumpUntil({&p}, [&] {
      fake.pump();
      return p->isConnected();
    })) << k.what;
    // The client is connected, so the welcome has been sent and the fake host has a peer to send
    // to.
    fake.send(k.bytes);
    ASSERT_TRUE(pumpUntil({&p}, [&] {
      fake.pump();
      return p.has(EventType::Disconnected);
    })) << k.what;
    Event e;
    p.take(EventType::Disconnected, &e);
    // The reason must be a protocol error, which tells a refused message apart from a timeout or a
    // normal goodbye.
    EXPECT_EQ(e.reason, DisconnectReason::ProtocolError) << k.what;
    EXPECT_FALSE(p->isConnected());
  }
}

TEST_F(Service, RoomsAreCreatedListedJoinedAndRefused) {
  Peer a = connected("a"), b = connected("b"), c = connected("c"), d = connected("d");

  ASSERT_TRUE(a->createRoom("myRoom57", 2));
  ASSERT_TRUE(pumpUntil({&a}, [&] { return a->inRoom(); }));
  // Taken in this order, the two events also show that CreatedRoom comes before JoinedRoom.
  EXPECT_TRUE(a.take(EventType::CreatedRoom));
  EXPECT_TRUE(a.take(EventType::JoinedRoom));
  EXPECT_TRUE(a->isMaster());
  EXPECT_EQ(a->playerCount(), 1);
  EXPECT_EQ(a->roomName(), "myRoom57");

  // The lobby lists it with its count and open flag.
  ASSERT_TRUE(
      pumpUntil({&a, &b}, [&] { return b->roomList().size() == 1 && b->roomList()[0].playerCount == 1; }));
  EXPECT_EQ(b->roomList()[0].name, "myRoom57");
  EXPECT_EQ(b->roomList()[0].maxPlayers, 2);
  EXPECT_TRUE(b->roomList()[0].open);

  // A taken name fails; an unknown name fails.
  ASSERT_TRUE(c->createRoom("myRoom57", 2));
  ASSERT_TRUE(pumpUntil({&c}, [&] { return c.has(EventType::CreateRoomFailed); }));
  Event e;
  // The condition above only looked, so the event is still queued and is taken here for its error
  // code.
  c.take(EventType::CreateRoomFailed, &e);
  EXPECT_EQ(e.error, ErrorCode::NameTaken);
  // A failed create leaves c connected and able to send its next request.
  ASSERT_TRUE(c->joinRoom("noSuchRoom"));
  ASSERT_TRUE(pumpUntil({&c}, [&] { return c.take(EventType::JoinRoomFailed, &e); }));
  EXPECT_EQ(e.error, ErrorCode::RoomNotFound);

  // b joins by name: both see each other.
  ASSERT_TRUE(b->joinRoom("myRoom57"));
  // Both sides are waited for, because b's entry and the notice to a travel separately.
  ASSERT_TRUE(pumpUntil({&a, &b}, [&] { return b->inRoom() && a.has(EventType::UserEntered); }));
  // Only the creator gets CreatedRoom; b just joins.
  EXPECT_FALSE(b.has(EventType::CreatedRoom));
  EXPECT_EQ(b->playerCount(), 2);
  EXPECT_FALSE(b->isMaster());
  EXPECT_EQ(b->masterActor(), a->localActor());
  ASSERT_EQ(a->otherUsers().size(), 1u);
  EXPECT_EQ(a->otherUsers()[0].name, "b");
  EXPECT_EQ(b->otherUsers()[0].actor, a->localActor());

  // Full now: listed closed, and a third user is refused.
  ASSERT_TRUE(pumpUntil({&a, &b, &c},
                        [&] { return c->roomList().size() == 1 && c->roomList()[0].playerCount == 2; }));
  EXPECT_FALSE(c->roomList()[0].open);
  ASSERT_TRUE(c->joinRoom("myRoom57"));
  ASSERT_TRUE(pumpUntil({&c}, [&] { return c.take(EventType::JoinRoomFailed, &e); }));
  EXPECT_EQ(e.error, ErrorCode::RoomFull);
  EXPECT_FALSE(c->inRoom());

  // Unnamed rooms get distinct names chosen by the service.
  ASSERT_TRUE(c->createRoom("", 2));
  // Sent without waiting for c's answer, so the two unnamed requests are under way together and
  // must still get different names.
  ASSERT_TRUE(d->createRoom("", 2));
  ASSERT_TRUE(pumpUntil({&c, &d}, [&] { return c->inRoom() && d->inRoom(); }));
  EXPECT_FALSE(c->roomName().empty());
  EXPECT_NE(c->roomName(), d->roomName());
}

TEST_F(Service, RandomJoinFailsWithoutRoomsAndThenMatchesTheWaitingUser) {
  Peer a = connected("a"), b = connected("b");
  // No room exists yet, so there is nothing to match and the join fails.
  ASSERT_TRUE(a->joinRandomRoom());
  ASSERT_TRUE(pumpUntil({&a}, [&] { return a.has(EventType::JoinRandomFailed); }));
  ASSERT_TRUE(a->createRoom("", 2));
  // b may ask only once the room exists, otherwise it would get the same failure as a did above.
  ASSERT_TRUE(pumpUntil({&a}, [&] { return a->inRoom(); }));
  ASSERT_TRUE(b->joinRandomRoom());
  ASSERT_TRUE(pumpUntil({&a, &b}, [&] { return b->inRoom() && a->playerCount() == 2; }));
  EXPECT_EQ(b->roomName(), a->roomName());
  Event e;
  ASSERT_TRUE(a.take(EventType::UserEntered, &e));
  // The event names the user who entered by actor number and carries the user name in its text.
  EXPECT_EQ(e.actor, b->localActor());
  EXPECT_EQ(e.text, "b");
}

TEST_F(Service, DifferentGameVersionsNeverSeeEachOthersRooms) {
  Peer a = connected("a", "2.3"), b = connected("b", "0.9");
  ASSERT_TRUE(a->createRoom("shared", 2));
  ASSERT_TRUE(pumpUntil({&a}, [&] { return a->inRoom(); }));
  // Same name is free in the other version.
  ASSERT_TRUE(b->joinRandomRoom());
  // The room has a free place, so the differing version is what keeps b from being matched to it.
  ASSERT_TRUE(pumpUntil({&b}, [&] { return b.has(EventType::JoinRandomFailed); }));
  ASSERT_TRUE(b->joinRoom("shared"));
  ASSERT_TRUE(pumpUntil({&b}, [&] { return b.has(EventType::JoinRoomFailed); }));
  EXPECT_TRUE(b->roomList().empty());
  ASSERT_TRUE(b->createRoom("shared", 2));
  ASSERT_TRUE(pumpUntil({&b}, [&] { return b->inRoom(); }));
}

TEST_F(Service, MasterLeavingHandsTheRoomOverAndLeaveReturnsToTheLobby) {
  Peer a = connected("a"), b = connected("b");
  pair(a, b);
  ASSERT_TRUE(a->leaveRoom());
  // Waits for both results: a back in the lobby, and b told that it is now master.
  ASSERT_TRUE(pumpUntil({&a, &b}, [&] {
    return a.has(EventType::LeftRoom) && b.has(EventType::MasterSwitched) && a->inLobby();
  }));
  EXPECT_FALSE(a->inRoom());
  Event e;
  // UserLeft is queued before MasterSwitched. Taking them the other way round would discard this
  // one.
  ASSERT_TRUE(b.take(EventType::UserLeft, &e));
  EXPECT_EQ(e.actor, 1);
  ASSERT_TRUE(b.take(EventType::MasterSwitched, &e));
  EXPECT_EQ(e.actor, b->localActor());
  EXPECT_TRUE(b->isMaster());
  EXPECT_EQ(b->playerCount(), 1);

  // The room is open again and a rejoining user gets a new actor number.
  ASSERT_TRUE(a->joinRoom("pair"));
  ASSERT_TRUE(pumpUntil({&a, &b}, [&] { return a->inRoom() && b->playerCount() == 2; }));
  // Actor numbers are not reused within a room: a had 1, b has 2, so a comes back as 3. Object ids
  // are derived from them, so a returning user does not get its old id range.
  EXPECT_EQ(a->localActor(), 3);
  // b keeps the role it was handed, even though a created the room.
  EXPECT_FALSE(a->isMaster());
}

TEST_F(Service, DisconnectsAreReportedToBothSides) {
  Peer a = connected("a"), b = connected("b");
  pair(a, b);
  b->disconnect();
  // One pump of b is enough, as its own disconnect is reported without waiting for the server.
  b.pump();
  Event e;
  ASSERT_TRUE(b.take(EventType::Disconnected, &e));
  EXPECT_EQ(e.reason, DisconnectReason::ClientLeft);
  EXPECT_FALSE(b->inRoom());
  ASSERT_TRUE(pumpUntil({&a}, [&] { return a.has(EventType::UserLeft); }));

  // Destroying the server has to produce a shutdown message, so that a sees ServerShutdown and not
  // a timeout.
  server.reset();  // the server shuts down and says goodbye
  ASSERT_TRUE(pumpUntil({&a}, [&] { return a.has(EventType::Disconnected); }));
  a.take(EventType::Disconnected, &e);
  EXPECT_EQ(e.reason, DisconnectReason::ServerShutdown);
  EXPECT_FALSE(a->isConnected());
}

TEST_F(Service, SceneLoadFollowsTheMasterForMembersWithSync) {
  Peer a = connected("a"), b = connected("b"), c = connected("c");
  // a is left without sync, so that the test can tell a peer that follows the master from one that
  // was never asked to.
  b->setAutomaticSceneSync(true);
  c->setAutomaticSceneSync(true);
  pair(a, b);
  EXPECT_TRUE(b->loadScene("Football_Net"));  // not master: local only
  // Gives a wrongly relayed scene load time to reach a before its absence is checked.
  pumpFor({&a, &b}, 0.05);
  EXPECT_FALSE(a.has(EventType::SceneLoadRequested));

  ASSERT_TRUE(a->loadScene("Football_Net"));
  ASSERT_TRUE(pumpUntil({&a, &b}, [&] { return b.has(EventType::SceneLoadRequested); }));
  Event e;
  b.take(EventType::SceneLoadRequested, &e);
  EXPECT_EQ(e.text, "Football_Net");
  EXPECT_FALSE(a.has(EventType::SceneLoadRequested)) << "no sync asked";

  // A later joiner with sync loads the master's scene on joining.
  ASSERT_TRUE(b->leaveRoom());
  // When a sees one player left, the server has handled b's departure. Without this wait c could
  // be refused because the room was still full.
  ASSERT_TRUE(pumpUntil({&a, &b}, [&] { return a->playerCount() == 1; }));
  a.events.clear();
  ASSERT_TRUE(c->joinRoom("pair"));
  // a makes no new loadScene call, so the scene name must come from what the room remembers.
  ASSERT_TRUE(pumpUntil({&c}, [&] { return c.has(EventType::SceneLoadRequested); }));
  c.take(EventType::SceneLoadRequested, &e);
  EXPECT_EQ(e.text, "Football_Net");
}

TEST_F(Service, InstantiationUsesTheCreatorsIdRangeAndALaterJoinerGetsWhatIsStillThere) {
  Peer a = connected("a"), b = connected("b"), c = connected("c");
  pair(a, b);
  const glm::vec3 pos(-26.0f, 0.9f, -40.5f);
  const glm::quat rot(1, 0, 0, 0);
  // The id is returned at once, before the server has seen the object. It is built from the
  // creator's actor number and a counter: 1 * 1000 + 1 = 1001 for a, and 2 * 1000 + 1 = 2001 for
  // b.
  const std::int32_t ball = a->instantiate("Ball_Net", pos, rot, 0);
  const std::int32_t keeper = b->instantiate("GoalKeeper_Oponent", {0, 1, 55}, rot, 0);
  EXPECT_EQ(ball, 1001);
  EXPECT_EQ(keeper, 2001);
  EXPECT_TRUE(a->isMine(ball));
  EXPECT_FALSE(b->isMine(ball));
  // The owner can be worked out from the id alone, with no lookup in the room.
  EXPECT_EQ(RoomClient::ownerOf(keeper), b->localActor());

  ASSERT_TRUE(pumpUntil({&a, &b}, [&] {
    return a.has(EventType::ObjectInstantiated) && b.has(EventType::ObjectInstantiated);
  }));
  Event e;
  b.take(EventType::ObjectInstantiated, &e);
  EXPECT_EQ(e.text, "Ball_Net");
  EXPECT_EQ(e.objectId, 1001);
  EXPECT_EQ(e.actor, a->localActor());
  EXPECT_EQ(e.position, pos);
  EXPECT_EQ(e.rotation, rot);
  EXPECT_EQ(e.group, 0);

  ASSERT_TRUE(b->leaveRoom());
  // Makes sure the place is free and b's objects are gone from the room before c joins.
  ASSERT_TRUE(pumpUntil({&a, &b}, [&] { return a->playerCount() == 1; }));
  a.events.clear();
  ASSERT_TRUE(c->joinRoom("pair"));
  // A fixed time is used instead of a condition, because the checks below include events that must
  // not come.
  pumpFor({&a, &c}, 0.2);
  EXPECT_TRUE(c->inRoom());
  // a's ball, as a made it; b's keeper went with b.
  ASSERT_TRUE(c.has(EventType::ObjectInstantiated));
  c.take(EventType::ObjectInstantiated, &e);
  EXPECT_EQ(e.text, "Ball_Net");
  EXPECT_EQ(e.objectId, 1001);
  EXPECT_EQ(e.actor, a->localActor());
  EXPECT_EQ(e.position, pos);
  // The ball was taken just above, so a further instantiation still queued would be one too many.
  EXPECT_FALSE(c.has(EventType::ObjectInstantiated));
  EXPECT_FALSE(a.has(EventType::ObjectInstantiated)) << "a is not sent its own ball again";
}

TEST_F(Service, RemoteCallsCarryTypedArgumentsToAllOrOthersInSendingOrder) {
  Peer a = connected("a"), b = connected("b");
  pair(a, b);
  const std::vector<Value> args = {Value(std::string("Japan")),
                                   Value(std::string("4-4-2")),
                                   Value(std::string("1,5,4")),
                                   Value(3),
                                   Value(true),
                                   Value(1.45f),
                                   Value(0.25),
                                   Value(glm::vec3(1, 2, 3)),
                                   Value(glm::quat(0, 0, 1, 0))};
  ASSERT_TRUE(a->rpc(7, RpcTarget::Others, "transInformation", args));
  // All: the sender gets its own call at once.
  ASSERT_TRUE(a->rpc(1001, RpcTarget::All, "transOwner", {Value(std::string())}));
  Event e;
  // Only a is pumped, and only once, so its copy of the call cannot depend on the trip through the
  // server.
  a.pump();
  ASSERT_TRUE(a.take(EventType::RpcReceived, &e));
  EXPECT_EQ(e.text, "transOwner");
  EXPECT_EQ(e.actor, a->localActor());
  EXPECT_FALSE(a.has(EventType::RpcReceived)) << "Others is not delivered to the sender";

  constexpr int kCalls = 300;
  for (int i = 0; i < kCalls; ++i) ASSERT_TRUE(a->rpc(1001, RpcTarget::Others, "transTimeMatch", {Value(i)}));
  // The two extra calls are those sent before the loop, so b must hold 302 in all. Waiting for the
  // full count first means the order can then be checked without more pumping.
  ASSERT_TRUE(pumpUntil(
      {&a, &b}, [&] { return b.count(EventType::RpcReceived) == kCalls + 2; }, 5.0));

  ASSERT_TRUE(b.take(EventType::RpcReceived, &e));
  EXPECT_EQ(e.text, "transInformation");
  EXPECT_EQ(e.objectId, 7);
  EXPECT_EQ(e.target, RpcTarget::Others);
  EXPECT_EQ(e.args, args);
  ASSERT_TRUE(b.take(EventType::RpcReceived, &e));
  EXPECT_EQ(e.text, "transOwner");
  EXPECT_EQ(e.target, RpcTarget::All);
  for (int i = 0; i < kCalls; ++i) {
    ASSERT_TRUE(b.take(EventType::RpcReceived, &e));
    // The loop index was sent as the argument, so a lost, repeated or reordered call shows up as a
    // mismatch.
    ASSERT_EQ(std::get<std::int32_t>(e.args.at(0)), i) << "out of order";
  }

  // Calls that could not be encoded safely are refused before sending.
  EXPECT_FALSE(a->rpc(1001, RpcTarget::Others, "transBallVelocity", {Value(glm::vec3(NAN, 0, 0))}));
  EXPECT_FALSE(a->rpc(1001, RpcTarget::Others, "", {}));
  EXPECT_FALSE(a->rpc(1001, RpcTarget::Others, "x", std::vector<Value>(17, Value(1))));
}

TEST_F(Service, PausedProcessingHoldsEverythingUntilResumed) {
  Peer a = connected("a"), b = connected("b");
  pair(a, b);
  const std::int32_t id = a->instantiate("Ball_Net", {0, 0, 0}, {1, 0, 0, 0});
  ASSERT_TRUE(pumpUntil({&a, &b}, [&] { return b.has(EventType::ObjectInstantiated); }));
  // Empties the list, so anything found in it later was delivered during the pause.
  b.events.clear();

  b->setIncomingPaused(true);
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(a->rpc(id, RpcTarget::Others, "transGameState", {Value(i)}));
  int written = 0;
  pumpUntil({&a, &b}, [&] {
    // writeRecord returns whether the record was accepted, which adds 0 or 1. Writing only when
    // serialization is due spreads the three records over separate periods.
    if (a->serializationDue() && written < 3) written += a->writeRecord(id, {Value(glm::vec3(1, 0, 0))});
    return written == 3;
  });
  // Gives the calls and records time to reach b, so that an empty list means they were held and
  // not merely late.
  pumpFor({&a, &b}, 0.3);
  EXPECT_TRUE(b.events.empty()) << "nothing delivered while paused";
  // Pausing holds back delivery, not the connection itself, which b keeps servicing.
  EXPECT_TRUE(b->isConnected());

  b->setIncomingPaused(false);
  // A single pump must deliver the whole backlog.
  b.pump();
  // Both kinds are counted before anything is taken, because taking a call also drops the records
  // queued before it.
  EXPECT_EQ(b.count(EventType::RpcReceived), 50);
  EXPECT_EQ(b.count(EventType::StreamRecord), 3);
  Event e;
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(b.take(EventType::RpcReceived, &e));
    EXPECT_EQ(std::get<std::int32_t>(e.args[0]), i);
  }
}

TEST_F(Service, RecordsCarryTheWritersNetworkTimeAndOnlyOwnersWrite) {
  Peer a = connected("a"), b = connected("b");
  pair(a, b);
  const std::int32_t player = a->instantiate("Player1", {0, 0, 0}, {1, 0, 0, 0});
  // The object belongs to a, so b's attempt is refused on the spot.
  EXPECT_FALSE(b->writeRecord(player, {Value(1)})) << "a copy never writes";

  // The average period is the time from first to last due moment divided by the gaps between them:
  // five periods from 0.0 to 0.4 seconds give 0.4 / 4 = 0.1. The wait for five records at b
  // ensures at least five periods, so the divisor is not zero.
  int periods = 0;
  double firstDue = 0, lastDue = 0;
  std::vector<double> written;
  ASSERT_TRUE(pumpUntil(
      {&a, &b},
      [&] {
        if (a->serializationDue()) {
          if (periods == 0) firstDue = a->networkTime();
          lastDue = a->networkTime();
          ++periods;
          written.push_back(a->networkTime());
          // The x coordinate numbers the record, so the reader can tell which one arrived first.
          a->writeRecord(player, {Value(glm::vec3(static_cast<float>(periods), 0, 0)),
                                  Value(glm::quat(1, 0, 0, 0)), Value(42)});
        }
        return b.count(EventType::StreamRecord) >= 5;
      },
      3.0));
  // The periodic rate is 10 records a second.
  EXPECT_NEAR((lastDue - firstDue) / (periods - 1), 0.1, 0.03);
  Event e;
  ASSERT_TRUE(b.take(EventType::StreamRecord, &e));
  EXPECT_EQ(e.objectId, player);
  EXPECT_EQ(e.actor, a->localActor());
  ASSERT_EQ(e.args.size(), 3u);
  EXPECT_EQ(std::get<glm::vec3>(e.args[0]).x, 1.0f);
  // The time in the event is compared with a's clock when it wrote the first record, so it
  // reflects the writing and not the arrival.
  EXPECT_NEAR(e.time, written[0], 0.02);
  EXPECT_LT(e.time, b->networkTime());
}

TEST_F(Service, OwnershipMovesWithTheIdAndEveryClientDerivesTheSameOwner) {
  Peer a = connected("a"), b = connected("b");
  pair(a, b);
  const std::int32_t ball = a->instantiate("Ball_Net", {0, 0, 0}, {1, 0, 0, 0});
  // Uses up one of b's ids, so the fresh id allocated below has to differ from it.
  const std::int32_t mine = b->instantiate("Player_Oponent", {0, 0, 0}, {1, 0, 0, 0});
  ASSERT_TRUE(pumpUntil({&a, &b}, [&] {
    return a.has(EventType::ObjectInstantiated) && b.has(EventType::ObjectInstantiated);
  }));
  // b asks for the ball with a fresh id of its own; the owner hands it over.
  const std::int32_t clientId = b->allocateObjectId();
  EXPECT_NE(clientId, mine);
  // The new id already lies in b's range. Giving the ball this id is what moves ownership, and no
  // separate owner field has to be updated.
  EXPECT_EQ(RoomClient::ownerOf(clientId), b->localActor());
  EXPECT_FALSE(b->transferObject(ball, clientId)) << "only the owner hands an object over";
  // The id does not change with this call alone; both clients wait for ObjectIdChanged.
  ASSERT_TRUE(a->transferObject(ball, clientId));
  ASSERT_TRUE(pumpUntil(
      {&a, &b}, [&] { return a.has(EventType::ObjectIdChanged) && b.has(EventType::ObjectIdChanged); }));
  Event e;
  // The peer that gave the object away gets the same event as the one that received it, with the
  // old and new id.
  for (Peer* p : {&a, &b}) {
    ASSERT_TRUE(p->take(EventType::ObjectIdChanged, &e));
    EXPECT_EQ(e.objectId, ball);
    EXPECT_EQ(e.newObjectId, clientId);
  }
  EXPECT_TRUE(b->isMine(clientId));
  EXPECT_FALSE(a->isMine(clientId));

  // The new owner's records for the new id are relayed.
  ASSERT_TRUE(pumpUntil({&a, &b}, [&] {
    // The condition also does the writing: each time b is due it sends another record, until one
    // reaches a.
    if (b->serializationDue()) b->writeRecord(clientId, {Value(5)});
    return a.has(EventType::StreamRecord);
  }));
  a.take(EventType::StreamRecord, &e);
  EXPECT_EQ(e.objectId, clientId);
}

TEST_F(Service, NetworkTimeAgreesBetweenClients) {
  Peer a = connected("a"), b = connected("b");
  // The condition never holds, so this pumps for the full 1.2 seconds and its false result is
  // expected.
  pumpUntil(
      {&a, &b}, [&] { return false; }, 1.2);  // a few sync rounds
  ASSERT_TRUE(a->timeSynchronised());
  ASSERT_TRUE(b->timeSynchronised());
  // The two clocks are read back to back with no pumping in between, so the difference is almost
  // entirely synchronisation error.
  const double ta = a->networkTime();
  const double tb = b->networkTime();
  EXPECT_NEAR(ta, tb, 0.005);
  pumpFor({&a, &b}, 0.05);
  EXPECT_GT(a->networkTime(), ta);
}

TEST(ServiceCapacity, AFullHostRedirectsToTheNextPortAndTheLobbyIsShared) {
  auto config = testConfig();
  // Two hosts with one user each make the second user overflow to the next port. The larger peer
  // limit leaves connection slots for users who connect only to be redirected or refused.
  config.hostCount = 2;
  config.peersPerHost = 4;
  config.usersPerHost = 1;
  auto server = server::startEmbeddedServer(config);
  ASSERT_TRUE(server);
  Peer a = makePeer(server->port(), "a"), b = makePeer(server->port(), "b");
  ASSERT_TRUE(connectPeer(a));
  // a has taken the only place on the first host, so b connects there and ends up on the second.
  ASSERT_TRUE(connectPeer(b));
  EXPECT_EQ(a->serverAddress(), "127.0.0.1:" + std::to_string(server->port()));
  EXPECT_EQ(b->serverAddress(), "127.0.0.1:" + std::to_string(server->port() + 1));
  // The redirect stays inside the client: the application sees one connection, not two.
  EXPECT_EQ(b.count(EventType::ConnectedToServer), 1);

  ASSERT_TRUE(a->createRoom("across", 2));
  ASSERT_TRUE(pumpUntil({&a, &b}, [&] { return b->roomList().size() == 1; }));
  ASSERT_TRUE(b->joinRoom("across"));
  ASSERT_TRUE(pumpUntil({&a, &b}, [&] { return a->playerCount() == 2 && b->inRoom(); }));
  // a and b are on different hosts, so this call has to cross from one to the other.
  ASSERT_TRUE(b->rpc(1, RpcTarget::Others, "hello", {Value(1)}));
  ASSERT_TRUE(pumpUntil({&a, &b}, [&] { return a.has(EventType::RpcReceived); }));

  // Both hosts full: a third user is told so.
  Peer c = makePeer(server->port(), "c");
  // connect() is called directly, since connectPeer would wait for a connection that does not
  // come.
  ASSERT_TRUE(c->connect("2.3"));
  ASSERT_TRUE(pumpUntil({&c}, [&] { return c.has(EventType::ConnectFailed); }));
  Event e;
  c.take(EventType::ConnectFailed, &e);
  EXPECT_EQ(e.reason, DisconnectReason::ServerFull);
}

TEST(ServiceEmbedded, TheLocalDefaultStartsOnceAndLeavesATakenPortAlone) {
  // Port 0 asks for any free port, and the chosen one is read back for the second start attempt.
  auto first = server::startEmbeddedServer(0);
  ASSERT_TRUE(first);
  const auto port = first->port();
  EXPECT_FALSE(server::startLocalServiceIfAbsent(port)) << "the port is held already";
  Peer a = makePeer(port, "a");
  // The first server must still accept clients after the refused start.
  EXPECT_TRUE(connectPeer(a));
}
