// The room logic driven directly, with a recording transport: every refusal and limit.
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "server/ObjectTable.h"
#include "server/RoomServer.h"

using namespace platform::net::protocol;
using server::ConnId;

namespace {

// Takes the network's place: it keeps what the server sends and whom it drops. Dropping is merely
// noted, so a test that needs the closing of the connection reported calls onDisconnect itself.
struct Recorder : server::Transport {
  std::map<ConnId, std::vector<std::vector<std::uint8_t>>> sent;
  // One entry per connection, and a later drop replaces the reason. No test empties it, so an
  // empty map means that nobody has been dropped so far in the test.
  std::map<ConnId, DisconnectReason> dropped;
  void send(ConnId to, Channel, std::span<const std::uint8_t> b) override {
    // Copies the bytes, because the span need not stay valid after the call.
    sent[to].emplace_back(b.begin(), b.end());
  }
  void disconnect(ConnId who, DisconnectReason reason) override { dropped[who] = reason; }

  // Types of what `c` received, oldest first; clears them.
  std::vector<MsgType> types(ConnId c) {
    std::vector<MsgType> t;
    // The first byte of a message is its type.
    for (auto& m : sent[c]) t.push_back(static_cast<MsgType>(m[0]));
    sent[c].clear();
    return t;
  }
  // Searches from the newest message back. Byte 0 is the type and byte 2 the error code. None
  // means no failure since the mailbox was last cleared, so clear it between steps or an old
  // refusal is taken for a new one.
  ErrorCode lastFailure(ConnId c) {
    for (auto it = sent[c].rbegin(); it != sent[c].rend(); ++it) {
      if (static_cast<MsgType>((*it)[0]) == MsgType::OperationFailed) return static_cast<ErrorCode>((*it)[2]);
    }
    return ErrorCode::None;
  }
  // Looks without clearing, so a message that came earlier counts as well.
  bool got(ConnId c, MsgType t) {
    for (auto& m : sent[c])
      if (static_cast<MsgType>(m[0]) == t) return true;
    return false;
  }
};

// Builds one message: encodeFn gets a Writer that appends to b, and the finished bytes are
// returned.
std::vector<std::uint8_t> msg(auto&& encodeFn) {
  std::vector<std::uint8_t> b;
  Writer w(b);
  encodeFn(w);
  return b;
}

struct Rooms : ::testing::Test {
  server::ServerConfig config;
  Recorder net;
  std::unique_ptr<server::RoomServer> srv;
  // The test's own clock, in seconds. It moves only when a test moves it, so timeouts and rates
  // are exact and nothing sleeps.
  double now = 1.0;

  void SetUp() override {
    config.statsInterval = 0;
    // Small limits, so that a handful of steps reaches them.
    config.maxConnectionsPerAddress = 3;
    config.maxRooms = 3;
    config.maxObjectsPerRoom = 4;
    config.messageRate = 100;
    config.messageBurst = 50;
    srv = std::make_unique<server::RoomServer>(config, net, 16);
  }
  void recv(ConnId c, const std::vector<std::uint8_t>& b) { srv->onReceive(c, b, now); }
  // Leaves a greeted user with an empty mailbox. By default each connection gets an address of its
  // own, 100 + c, so the limit of three per address does not get in the way. Passing 0 as address
  // means this default.
  void greet(ConnId c, std::string_view version = "2.3", std::uint32_t address = 0) {
    srv->onConnect(c, address ? address : 100 + c, 0, now);
    Hello h;
    h.appId = "eleven";
    h.gameVersion = version;
    h.userName = "u";
    recv(c, msg([&](Writer& w) { encode(w, h); }));
    ASSERT_TRUE(net.got(c, MsgType::Welcome));
    net.sent[c].clear();
  }
  void create(ConnId c, std::string_view name) {
    // Rooms made here hold two players; a test that needs more encodes CreateRoom itself.
    recv(c, msg([&](Writer& w) { encode(w, CreateRoom{name, 2}); }));
  }
  void join(ConnId c, std::string_view name) {
    recv(c, msg([&](Writer& w) { encode(w, JoinRoom{name}); }));
  }
  std::vector<std::uint8_t> rpc(std::int32_t id) {
    return msg([&](Writer& w) {
      encodeRpcHeader(w, id, RpcTarget::Others, "transOwner", 1);
      w.value(Value(std::string("Player1")));
    });
  }
  // Writes the records one after another and fills in their count at the end, at the position the
  // header returned. The count is one byte, so a batch here must stay within 255 ids.
  std::vector<std::uint8_t> stream(std::initializer_list<std::int32_t> ids) {
    return msg([&](Writer& w) {
      const auto pos = encodeStreamHeader(w, 3.0);
      for (auto id : ids) {
        w.i32(id);
        w.u8(1);
        w.value(Value(glm::vec3(1, 2, 3)));
      }
      patchStreamCount(w, pos, static_cast<std::uint8_t>(ids.size()));
    });
  }
  std::vector<std::uint8_t> instantiate(std::int32_t id) {
    return msg([&](Writer& w) { encode(w, Instantiate{"Player1", id, {}, {1, 0, 0, 0}, 0}); });
  }
  // Two greeted users in room "r": 0 is actor 1 (master), 1 is actor 2.
  void pairUp() {
    // The order matters: the creator becomes actor 1 and master, the one who joins actor 2.
    greet(0);
    greet(1);
    create(0, "r");
    join(1, "r");
    // Drops the messages of joining, so a test sees only what its own steps cause.
    net.sent.clear();
  }
};

}  // namespace

TEST_F(Rooms, ProtocolViolationsDisconnect) {
  struct Case {
    const char* what;
    std::function<void(ConnId)> act;
    DisconnectReason reason;
  };
  const std::vector<Case> cases = {
      {"operation before the greeting",
       [&](ConnId c) {
         // Several cases use address 1. The loop reports each connection closed before the next
         // case, so they do not add up to the limit per address.
         srv->onConnect(c, 1, 0, now);
         recv(c, msg([](Writer& w) { encodeEmpty(w, MsgType::JoinRandom); }));
       },
       DisconnectReason::ProtocolError},
      {"wrong protocol version",
       [&](ConnId c) {
         srv->onConnect(c, 1, 0, now);
         Hello h;
         // Just the version is set; the mismatch must be reported as such, so that a client can
         // tell it from a broken message.
         h.version = kProtocolVersion + 1;
         recv(c, msg([&](Writer& w) { encode(w, h); }));
       },
       DisconnectReason::VersionMismatch},
      {"second greeting",
       [&](ConnId c) {
         greet(c);
         Hello h;
         recv(c, msg([&](Writer& w) { encode(w, h); }));
       },
       DisconnectReason::ProtocolError},
      {"garbage",
       [&](ConnId c) {
         greet(c);
         recv(c, {0xFF, 0x00, 0x13});
       },
       DisconnectReason::ProtocolError},
      {"server message from a client",
       [&](ConnId c) {
         greet(c);
         // Well-formed, but of a kind that only the server may send.
         recv(c, msg([](Writer& w) { encode(w, Welcome{}); }));
       },
       DisconnectReason::ProtocolError},
      {"silence after connecting",
       [&](ConnId c) {
         srv->onConnect(c, 1, 0, now);
         // The later time is passed to this one tick, and now itself stays put.
         srv->tick(now + config.helloTimeout + 1);
       },
       DisconnectReason::HelloTimeout},
  };
  ConnId c = 0;
  for (const auto& k : cases) {
    k.act(c);
    // Checked before the lookup below, because operator[] would add an entry for a connection that
    // was not dropped.
    ASSERT_EQ(net.dropped.count(c), 1u) << k.what;
    EXPECT_EQ(net.dropped[c], k.reason) << k.what;
    srv->onDisconnect(c);
    ++c;
  }
  // Nothing of the ended connections may stay behind, whether or not they had greeted.
  EXPECT_EQ(srv->connectionCount(), 0u);
  EXPECT_EQ(srv->userCount(), 0u);
}

TEST_F(Rooms, OperationsInTheWrongStateAreRefusedWithoutDisconnecting) {
  // One user runs through all the cases, so each refusal must also leave the connection fit for
  // the next.
  greet(0);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    ErrorCode code;
  };
  const std::vector<Case> cases = {
      {"call outside a room", rpc(1001), ErrorCode::NotInRoom},
      {"creation outside a room", instantiate(1001), ErrorCode::NotInRoom},
      {"leave outside a room", msg([](Writer& w) { encodeEmpty(w, MsgType::LeaveRoom); }),
       ErrorCode::NotInRoom},
      {"scene load outside a room", msg([](Writer& w) { encode(w, LoadScene{"Football_Net"}); }),
       ErrorCode::NotInRoom},
      {"leave lobby when not in it", msg([](Writer& w) { encodeEmpty(w, MsgType::LeaveLobby); }),
       ErrorCode::NotInLobby},
      {"zero max players", msg([](Writer& w) {
         encode(w, CreateRoom{"x", 0});
       }),
       ErrorCode::InvalidArgument},
      {"unknown room", msg([](Writer& w) { encode(w, JoinRoom{"nope"}); }), ErrorCode::RoomNotFound},
      {"random without rooms", msg([](Writer& w) { encodeEmpty(w, MsgType::JoinRandom); }),
       ErrorCode::NoMatch},
  };
  for (const auto& k : cases) {
    recv(0, k.bytes);
    EXPECT_EQ(net.lastFailure(0), k.code) << k.what;
    net.sent[0].clear();
  }
  // The first create succeeds and puts the user in a room; that is what makes the second one
  // wrong.
  create(0, "r");
  create(0, "again");
  EXPECT_EQ(net.lastFailure(0), ErrorCode::AlreadyInRoom);
  EXPECT_TRUE(net.dropped.empty());
}

TEST_F(Rooms, BadTextInNamesIsRefusedWithAReason) {
  // The literals are split because a \x escape takes in all the hex digits that follow: without
  // the break, the c of the next part would become part of the number.
  const std::vector<std::string> bad = {
      "r\xE2\x80\xAE"
      "cod.exe",
      "\xC3", "a\x1B[2J",
      "\xC2\x9B"
      "x",
      "\xED\xA0\x80"};
  greet(0);
  for (const auto& name : bad) {
    create(0, name);
    EXPECT_EQ(net.lastFailure(0), ErrorCode::InvalidName) << "create";
    net.sent[0].clear();
    join(0, name);
    EXPECT_EQ(net.lastFailure(0), ErrorCode::InvalidName) << "join";
    net.sent[0].clear();
  }
  EXPECT_TRUE(net.dropped.empty()) << "a refused name leaves the connection open";
  create(0, "\xC4\x90\xE1\xBB\x99i 1");
  EXPECT_TRUE(net.got(0, MsgType::JoinedRoom)) << "non-ASCII text is fine";

  // Starts at 1, since connection 0 is still in use. A bad room name only fails the request, while
  // a bad user name in the greeting ends the connection.
  ConnId c = 1;
  for (const auto& name : bad) {
    srv->onConnect(c, 200 + c, 0, now);
    Hello h;
    h.appId = "eleven";
    h.gameVersion = "2.3";
    h.userName = name;
    recv(c, msg([&](Writer& w) { encode(w, h); }));
    EXPECT_FALSE(net.got(c, MsgType::Welcome));
    EXPECT_EQ(net.dropped[c], DisconnectReason::InvalidUserName);
    ++c;
  }
}

TEST_F(Rooms, IdsAndStreamsAreCheckedAgainstTheSendersRange) {
  // An actor's ids start at its number times 1000: a, actor 1, creates 1001 and up, and b, actor
  // 2, 2001 and up. Small numbers such as 5 are room objects, which belong to the master.
  pairUp();
  recv(0, instantiate(2001));  // b's range
  EXPECT_EQ(net.lastFailure(0), ErrorCode::InvalidId);
  recv(0, instantiate(1000));  // the range base is no object id
  EXPECT_EQ(net.lastFailure(0), ErrorCode::InvalidId);
  recv(0, instantiate(1001));
  recv(0, instantiate(1001));
  EXPECT_EQ(net.lastFailure(0), ErrorCode::IdInUse);
  // Called here just to empty the mailboxes, so that the checks below see new messages only.
  net.types(0);
  net.types(1);

  // b may not stream a's object; the valid record in a mixed batch still goes through.
  recv(1, stream({1001}));
  EXPECT_FALSE(net.got(0, MsgType::StreamRelay));
  recv(0, stream({1001, 2001, 5}));  // 5 is a room object: a is master, so allowed
  ASSERT_TRUE(net.got(1, MsgType::StreamRelay));
  // A relay is the type byte, the sender's actor number and then the batch as it was sent.
  // subspan(1) steps over the type.
  Reader r(std::span<const std::uint8_t>(net.sent[1].back()).subspan(1));
  std::int32_t sender = 0;
  StreamBatch batch;
  ASSERT_TRUE(r.i32(sender) && decodeBody(r, batch));
  EXPECT_EQ(sender, 1);
  // Three records went in; 2001 is not a's and was taken out, leaving 1001 and 5.
  ASSERT_EQ(batch.recordCount, 2);
  EXPECT_EQ(batch.ids[0], 1001);
  EXPECT_EQ(batch.ids[1], 5) << "the record after a dropped one goes on whole";
  // The sender's time is passed on unchanged.
  EXPECT_EQ(batch.time, 3.0);
  net.types(1);
  recv(1, stream({5}));
  EXPECT_FALSE(net.got(0, MsgType::StreamRelay)) << "room objects stream from the master only";

  // Transfers: only by the owner, only to a member's range, never onto a used id.
  recv(1, msg([](Writer& w) { encode(w, TransferObject{1001, 2001}); }));
  EXPECT_EQ(net.lastFailure(1), ErrorCode::NotOwner);
  // No actor 9 is in the room, so 9001 lies in nobody's range.
  recv(0, msg([](Writer& w) { encode(w, TransferObject{1001, 9001}); }));
  EXPECT_EQ(net.lastFailure(0), ErrorCode::InvalidId);
  recv(1, instantiate(2001));
  recv(0, msg([](Writer& w) { encode(w, TransferObject{1001, 2001}); }));
  EXPECT_EQ(net.lastFailure(0), ErrorCode::IdInUse);
  net.types(0);
  net.types(1);
  // Only objects that exist move: the master cannot turn room ids it never created into
  // objects in another member's range (nor past the room's object limit).
  for (std::int32_t roomId = 1; roomId <= 6; ++roomId) {
    net.types(0);
    // Tries 1 to 2003, 2 to 2004 and so on up to 6 to 2008. Id 5 is among them: streaming it
    // earlier did not make it an object.
    recv(0, msg([&](Writer& w) { encode(w, TransferObject{roomId, 2002 + roomId}); }));
    EXPECT_EQ(net.lastFailure(0), ErrorCode::InvalidId) << roomId;
    EXPECT_FALSE(net.got(1, MsgType::ObjectIdChanged));
  }
  net.types(0);
  recv(0, msg([](Writer& w) { encode(w, TransferObject{1999, 2002}); }));
  EXPECT_EQ(net.lastFailure(0), ErrorCode::InvalidId) << "an id of its own never created";
  net.types(0);
  net.types(1);
  // The refused transfers must not have taken 2003. The room now holds 1001, 2001 and 2003, one
  // below its limit of four.
  recv(1, instantiate(2003));  // b's range is still its own, and the room has room
  EXPECT_EQ(net.lastFailure(1), ErrorCode::None);
  recv(0, msg([](Writer& w) { encode(w, TransferObject{1001, 2003}); }));
  EXPECT_EQ(net.lastFailure(0), ErrorCode::IdInUse);
  net.types(0);
  net.types(1);
  recv(0, msg([](Writer& w) { encode(w, TransferObject{1001, 2002}); }));
  // Both sides are told, the giver as well as the new owner.
  EXPECT_TRUE(net.got(0, MsgType::ObjectIdChanged));
  EXPECT_TRUE(net.got(1, MsgType::ObjectIdChanged));
  net.types(0);
  recv(1, stream({2002}));
  EXPECT_TRUE(net.got(0, MsgType::StreamRelay)) << "the new owner streams under the new id";
  net.types(1);
  // Neither id is a's any more: 1001 is gone and 2002 belongs to b. With no record left, no relay
  // goes out at all.
  recv(0, stream({1001, 2002}));
  EXPECT_FALSE(net.got(1, MsgType::StreamRelay)) << "the old owner no longer may";

  // Calls: any member, on any id that can exist in this room.
  recv(1, rpc(1001));
  EXPECT_TRUE(net.got(0, MsgType::RpcRelay));
  recv(1, rpc(7001));
  EXPECT_EQ(net.lastFailure(1), ErrorCode::InvalidId);
  recv(1, rpc(-5));
  EXPECT_EQ(net.lastFailure(1), ErrorCode::InvalidId);
  EXPECT_TRUE(net.dropped.empty());
}

TEST_F(Rooms, RoomObjectAndConnectionLimitsHold) {
  pairUp();
  // Fills the limit of four exactly, so the fifth creation is the first to be refused.
  for (int i = 1; i <= 4; ++i) recv(0, instantiate(1000 + i));
  recv(0, instantiate(1005));
  EXPECT_EQ(net.lastFailure(0), ErrorCode::TooManyObjects);
  // The leaver's objects go with it, freeing the room's budget.
  recv(0, msg([](Writer& w) { encodeEmpty(w, MsgType::LeaveRoom); }));
  recv(1, instantiate(2001));
  EXPECT_EQ(net.lastFailure(1), ErrorCode::None);

  greet(2);
  greet(3);
  // With "r", which b still holds, these two make three rooms, the limit; the next creation must
  // fail.
  create(2, "");
  create(3, "");
  greet(4);
  create(4, "");
  EXPECT_EQ(net.lastFailure(4), ErrorCode::TooManyRooms);
  EXPECT_EQ(srv->roomCount(), 3u);

  // Per address: the fourth connection from one address is turned away.
  for (ConnId c = 10; c < 14; ++c) srv->onConnect(c, 0x7F000001, 0, now);
  // Connections 10 to 12 fill the limit of three, so 13 alone is dropped.
  EXPECT_EQ(net.dropped.size(), 1u);
  EXPECT_EQ(net.dropped[13], DisconnectReason::TooManyConnections);
}

TEST_F(Rooms, RealmsGoWithTheirLastUserAndTheirNumberIsBounded) {
  config.maxRealms = 2;
  // Built again so that the server starts with the changed limit.
  srv = std::make_unique<server::RoomServer>(config, net, 16);
  greet(0, "1.0");
  greet(1, "1.1");
  greet(2, "1.0");
  // Three users but two realms: 0 and 2 greet with the same version and share one.
  EXPECT_EQ(srv->realmCount(), 2u);
  // Unlike greet() it does not insist on a Welcome, since one of the greetings is meant to be
  // refused, and it leaves the mailbox as it is.
  auto hello = [&](ConnId c, std::string version) {
    srv->onConnect(c, 100 + c, 0, now);
    Hello h;
    h.appId = "eleven";
    h.gameVersion = version;
    h.userName = "u";
    recv(c, msg([&](Writer& w) { encode(w, h); }));
  };
  hello(3, "1.2");
  EXPECT_EQ(net.dropped[3], DisconnectReason::ServerFull) << "a third realm is over the limit";
  srv->onDisconnect(3);

  // A realm lives while any user has it, rooms included.
  create(0, "r");
  join(2, "r");
  srv->onDisconnect(0);
  // User 2 still holds the realm of version 1.0; it goes when that user does, leaving the one of
  // user 1.
  EXPECT_EQ(srv->realmCount(), 2u);
  srv->onDisconnect(2);
  EXPECT_EQ(srv->realmCount(), 1u);

  // A stream of greetings with new versions never adds up.
  for (int i = 0; i < 2000; ++i) {
    hello(5, "v" + std::to_string(i));
    ASSERT_TRUE(net.got(5, MsgType::Welcome)) << i;
    // Without this, the Welcome of an earlier round would satisfy the check in the next.
    net.sent[5].clear();
    srv->onDisconnect(5);
    // At most user 1's realm and the one of the current greeting.
    ASSERT_LE(srv->realmCount(), 2u);
  }
  EXPECT_EQ(srv->realmCount(), 1u);
  greet(6, "1.0");
  create(6, "r");
  EXPECT_EQ(net.lastFailure(6), ErrorCode::None) << "the old realm's room name is free again";
}

TEST_F(Rooms, AFloodingClientIsDisconnectedAndItsRoomMateToldItLeft) {
  pairUp();
  int sentCount = 0;
  // The clock stands still, so the allowance does not refill. The bound of 1000 ends the loop
  // should the server never cut the sender off.
  while (net.dropped.empty() && sentCount < 1000) {
    recv(1, rpc(1001));
    ++sentCount;
  }
  EXPECT_EQ(net.dropped[1], DisconnectReason::RateLimited);
  // The burst is 50, so call 51 at the latest goes over it. This is an upper bound, because
  // messages sent before the loop may count as well.
  EXPECT_LE(sentCount, static_cast<int>(config.messageBurst) + 1);
  EXPECT_TRUE(net.got(0, MsgType::UserLeft));
  // A steady sender within the rate is never cut off.
  now += 10;
  for (int i = 0; i < 500; ++i) {
    // One call every 0.01 seconds, exactly the rate of 100. 500 of them are ten times the burst,
    // so they pass only if the allowance refills.
    now += 1.0 / config.messageRate;
    recv(0, rpc(1001));
  }
  EXPECT_EQ(net.dropped.count(0), 0u);
}

TEST_F(Rooms, MasterHandOverPicksTheLowestRemainingActorAndEmptyRoomsVanish) {
  greet(0);
  greet(1);
  greet(2);
  // Encoded here because create() makes rooms for two.
  recv(0, msg([](Writer& w) { encode(w, CreateRoom{"three", 3}); }));
  join(1, "three");
  join(2, "three");
  net.sent.clear();
  srv->onDisconnect(0);
  ASSERT_TRUE(net.got(1, MsgType::MasterSwitched));
  // The switch has to be the last message the leaving causes, as the number is read from it.
  // Actors 2 and 3 remain, so the new master is 2, which is connection 1.
  const auto& m = net.sent[1].back();
  Reader r(std::span<const std::uint8_t>(m).subspan(1));
  std::int32_t master = 0;
  ASSERT_TRUE(r.i32(master));
  EXPECT_EQ(master, 2);
  srv->onDisconnect(1);
  srv->onDisconnect(2);
  // The room ends with its last member, without anybody closing it.
  EXPECT_EQ(srv->roomCount(), 0u);
  greet(3);
  create(3, "three");  // the name is free again
  EXPECT_EQ(net.lastFailure(3), ErrorCode::None);
}

TEST_F(Rooms, RepeatedLobbyRequestsDoNotMultiplyTheRoomList) {
  greet(0);
  greet(1);
  create(1, "listed");
  int lists = 0;
  for (int i = 0; i < 50; ++i) {
    recv(0, msg([](Writer& w) { encodeEmpty(w, MsgType::JoinLobby); }));
    recv(0, msg([](Writer& w) { encodeEmpty(w, MsgType::LeaveLobby); }));
  }
  // The comparison adds 1 for each list and 0 for other messages.
  for (auto t : net.types(0)) lists += t == MsgType::RoomList;
  EXPECT_EQ(lists, 1);
}

// Runs the same random steps on the table and on a std::map and compares every result and the size
// after each step, so a first difference shows where it arises.
TEST(ObjectTable, AgreesWithAReferenceSetThroughInsertsErasesAndGrowth) {
  server::ObjectTable table;
  std::map<std::int32_t, std::uint8_t> reference;
  // A fixed start makes the run repeatable. The low bits of such a generator repeat after short
  // cycles, which is why the draws below shift them away.
  std::uint32_t x = 12345;
  auto next = [&] { return x = x * 1103515245u + 12345u; };
  for (int step = 0; step < 20000; ++step) {
    // Ids of a few actors, as a room holds them: clustered ranges that collide in the table.
    const std::int32_t id = static_cast<std::int32_t>((next() >> 8) % 4 + 1) * 1000 +
                            static_cast<std::int32_t>((next() >> 8) % 60 + 1);
    // Two steps in three insert. With 4 x 60 = 240 possible ids many of them meet an id already
    // present, and then insert must return false and keep the old group.
    const auto op = (next() >> 16) % 3;
    if (op < 2) {
      // The step number modulo 256, so 300 gives 44. A group wrongly overwritten by a refused
      // insert shows up when the id is erased.
      const auto group = static_cast<std::uint8_t>(step);
      ASSERT_EQ(table.insert(id, group), reference.emplace(id, group).second);
    } else {
      std::uint8_t g = 0;
      // Taken before the erase, because the reference entry is needed for comparing the group.
      const bool had = reference.count(id) != 0;
      ASSERT_EQ(table.erase(id, &g), had);
      if (had) {
        ASSERT_EQ(g, reference[id]);
        reference.erase(id);
      }
    }
    if (step % 997 == 0) {
      const std::int32_t actor = static_cast<std::int32_t>(step % 4 + 1);
      // Removes the whole range of one actor, as when a user leaves: 2001 / 1000 is 2. Step 997
      // takes actor 2, step 1994 actor 3.
      table.eraseIf([&](std::int32_t v) { return v / 1000 == actor; });
      std::erase_if(reference, [&](const auto& kv) { return kv.first / 1000 == actor; });
    }
    ASSERT_EQ(table.size(), reference.size());
  }
  // Also asks for ids never inserted, such as 1000, 1061 to 1999 and those from 5000 on, to catch
  // entries found by mistake.
  for (std::int32_t id = 1000; id < 5100; ++id) ASSERT_EQ(table.contains(id), reference.count(id) != 0) << id;
  // Zero is refused as an id, and looking up a negative one simply finds nothing.
  EXPECT_FALSE(table.insert(0, 0));
  EXPECT_FALSE(table.contains(-3));
}

TEST_F(Rooms, AUserWhoJoinsLaterGetsTheObjectsAlreadyInTheRoomUnderTheirIdsOfNow) {
  // What `c` was sent as Instantiated relays since the last look: (creator, id, template).
  auto created = [&](ConnId c) {
    // Empties the mailbox on the way, so calling it without using the result serves to forget what
    // came before.
    std::vector<std::tuple<std::int32_t, std::int32_t, std::string>> out;
    for (auto& m : net.sent[c]) {
      if (static_cast<MsgType>(m[0]) != MsgType::Instantiated) continue;
      Reader r(std::span<const std::uint8_t>(m).subspan(1));
      std::int32_t sender = 0;
      Instantiate body;
      EXPECT_TRUE(r.i32(sender) && decodeBody(r, body));
      // Copies the name into a string of its own, so that it outlives the message cleared below.
      out.emplace_back(sender, body.id, std::string(body.templateName));
    }
    net.sent[c].clear();
    return out;
  };
  using Seen = std::vector<std::tuple<std::int32_t, std::int32_t, std::string>>;
  greet(0);
  greet(1);
  greet(2);
  create(0, "r");
  recv(0, instantiate(1001));
  recv(0, instantiate(1002));
  join(1, "r");
  // After the room itself, what is in it: in creation order, from its creator.
  ASSERT_FALSE(net.sent[1].empty());
  // The room comes first, so that a client knows where it is before objects appear in it.
  EXPECT_EQ(static_cast<MsgType>(net.sent[1].front()[0]), MsgType::JoinedRoom);
  EXPECT_EQ(created(1), (Seen{{1, 1001, "Player1"}, {1, 1002, "Player1"}}));
  recv(1, instantiate(2001));
  // Actor 2 now owns 2001, which it created, and 2002, which it was given.
  recv(0, msg([](Writer& w) { encode(w, TransferObject{1002, 2002}); }));
  // Forgets what a was sent for b's creation, so the later check on a covers the newcomer's join
  // alone.
  created(0);

  // One who leaves takes what he owns along, also what was handed to him; a newcomer sees
  // the rest only.
  recv(1, msg([](Writer& w) { encodeEmpty(w, MsgType::LeaveRoom); }));
  join(2, "r");
  EXPECT_EQ(created(2), (Seen{{1, 1001, "Player1"}}));
  EXPECT_TRUE(created(0).empty()) << "those already in the room are not sent their objects again";

  // An object handed over appears under its new id.
  recv(0, instantiate(1003));
  // Connection 2 is actor 3, although actor 2 has left: numbers are not handed out again while the
  // room lives. So 3001 is in its range and goes when it leaves.
  recv(0, msg([](Writer& w) { encode(w, TransferObject{1003, 3001}); }));
  recv(2, msg([](Writer& w) { encodeEmpty(w, MsgType::LeaveRoom); }));
  // An owner may also move an object within its own range. The newcomer must then be sent 1004,
  // with no trace of 1001.
  recv(0, msg([](Writer& w) { encode(w, TransferObject{1001, 1004}); }));
  join(1, "r");
  EXPECT_EQ(created(1), (Seen{{1, 1004, "Player1"}}));
  EXPECT_TRUE(net.dropped.empty());
}
