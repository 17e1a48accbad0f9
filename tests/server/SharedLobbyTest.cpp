// Several eleven-server processes sharing one lobby through a real redis-server, started and
// killed here the way an operator would.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <hiredis/hiredis.h>

#include "platform/net/NetTestUtil.h"
#include "server/RedisDirectory.h"
#include "server/ServerGroup.h"

extern char** environ;

namespace {

using namespace nettest;
using platform::net::protocol::ErrorCode;

// A full path, because posix_spawn does not search PATH.
constexpr const char* kRedis = "/usr/bin/redis-server";
// Waits are generous: several server processes and a Redis share a loaded test machine.
constexpr double kPatience = 10.0;

// A port nothing holds right now (of the given socket type).
std::uint16_t freePort(int type) {
  const int fd = ::socket(AF_INET, type, 0);
  // The zeroed sin_port asks the kernel to pick a port at bind; getsockname then reads back which
  // one it chose. The socket is closed again so that the server started next can bind the port
  // itself.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// Owns one child process. A pid of -1 means there is none, either because nothing was started or
// because it has already been killed and reaped.
struct Process {
  pid_t pid = -1;
  // The arguments are taken by value because argv needs writable char pointers; they point into
  // args, which lives until posix_spawn has returned. The list must end in a null pointer, and
  // args[0] must be a path to the program. A failed ASSERT here leaves only this function, not its
  // caller.
  void start(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0) << args[0];
  }
  // Blocks until the child has exited, so a caller may rely on it being gone. Without the guard a
  // second call would pass -1 to ::kill, which signals every process the user may signal.
  // Resetting pid makes the destructor do nothing after an explicit kill.
  void kill(int signal) {
    if (pid <= 0) return;
    ::kill(pid, signal);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
  }
  // SIGKILL cannot be caught or ignored, so the wait in kill() ends even for a child that is
  // stuck.
  ~Process() { kill(SIGKILL); }
};

// Connecting is not enough: a PING must come back as a status reply. The connect gives up after
// 0.1 s. hiredis can return null or a context with err set, and the latter still has to be freed.
bool redisAnswers(std::uint16_t port) {
  timeval tv{0, 100'000};
  redisContext* c = redisConnectWithTimeout("127.0.0.1", port, tv);
  bool ok = false;
  if (c && !c->err) {
    auto* r = static_cast<redisReply*>(redisCommand(c, "PING"));
    ok = r && r->type == REDIS_REPLY_STATUS;
    if (r) freeReplyObject(r);
  }
  if (c) redisFree(c);
  return ok;
}

// Looks only at the list this client holds at the moment, so tests call it again and again inside
// pumpUntil, where news can arrive.
bool listed(Peer& p, const std::string& room) {
  const auto& list = p->roomList();
  return std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.name == room; });
}

// Gives each test its own Redis and three servers that differ only in their port. Tests address a
// server by its index, which is the same in servers_ and ports_.
class SharedLobby : public ::testing::Test {
 protected:
  static constexpr int kServers = 3;

  // The order matters: the folder first, then Redis, and the servers only once Redis answers.
  // After a skip the test body does not run but TearDown still does, which is harmless because
  // every Process still has pid -1.
  void SetUp() override {
    if (::access(kRedis, X_OK) != 0)
      GTEST_SKIP() << kRedis << " is not installed (scripts/setup installs it)";
    folder_ = std::filesystem::temp_directory_path() /
              ("eleven-lobby-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    redisPort_ = freePort(SOCK_STREAM);
    // Both kinds of persistence are switched off, so each test starts with an empty directory and
    // Redis leaves no data behind.
    redis_.start({kRedis, "--port", std::to_string(redisPort_), "--bind", "127.0.0.1", "--save", "",
                  "--appendonly", "no", "--dir", folder_.string()});
    // Up to 100 tries with 20 ms between them, so about 2 s of pauses at least before giving up.
    // The ASSERT below asks once more and stops SetUp before any server is started without a
    // directory.
    for (int i = 0; i < 100 && !redisAnswers(redisPort_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(redisAnswers(redisPort_));

    // Short times keep the tests quick. The expiry of 0.6 s is six directory intervals of 0.1 s,
    // and the tests that kill a server depend on it. The stream is closed at the end of the
    // statement, before a server can read the file.
    const auto config = folder_ / "server.json";
    std::ofstream(config) << R"({"statsInterval": 0, "lobbyUpdateInterval": 0.05,
                               "directoryInterval": 0.1, "directoryExpiry": 0.6, "threads": 1,
                               "hosts": 1})";
    for (int i = 0; i < kServers; ++i) {
      ports_[i] = freePort(SOCK_DGRAM);
      servers_[i].start({ELEVEN_SERVER_BIN, "--port", std::to_string(ports_[i]), "--config", config.string(),
                         "--directory", "redis://127.0.0.1:" + std::to_string(redisPort_)});
    }
  }

  // Servers stop before the Redis they use, and kill() waits for each, so no process is left using
  // the folder when it is removed. A server the test has killed already is passed over. The
  // error_code overload keeps a failed removal from throwing.
  void TearDown() override {
    for (auto& s : servers_) s.kill(SIGTERM);
    redis_.kill(SIGTERM);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Only builds the client for that server's port; the test still has to call connectPeer. That
  // gap lets a test swap in a client with other settings first.
  Peer peerOn(int server, const std::string& name) {
    Peer p = makePeer(ports_[server], name);
    return p;
  }

  std::filesystem::path folder_;
  std::uint16_t redisPort_ = 0;
  Process redis_;
  Process servers_[kServers];
  std::uint16_t ports_[kServers] = {};
};

TEST_F(SharedLobby, UsersOfDifferentServersMeetByNameAndByRandomJoinAndPlayInOneRoom) {
  Peer host = peerOn(0, "host"), guest = peerOn(1, "guest");
  ASSERT_TRUE(connectPeer(host));
  ASSERT_TRUE(connectPeer(guest));
  ASSERT_TRUE(host->createRoom("derby", 2));
  ASSERT_TRUE(pumpUntil(
      {&host}, [&] { return host->inRoom(); }, kPatience));

  // By name, at once: the guest is sent to the server that holds the room.
  ASSERT_TRUE(guest->joinRoom("derby"));
  // Both sides are awaited because each client learns of the join by its own messages; the guest
  // may be in the room before the host counts two.
  ASSERT_TRUE(pumpUntil(
      {&host, &guest}, [&] { return guest->inRoom() && host->playerCount() == 2; }, kPatience));
  EXPECT_EQ(guest->roomName(), "derby");
  // The guest connected to ports_[1], so finding ports_[0] here proves he was moved. The two
  // checks after it demand that the move does not show up as a disconnect or a failed join.
  EXPECT_EQ(guest->serverAddress(), "127.0.0.1:" + std::to_string(ports_[0]));
  EXPECT_FALSE(guest.has(EventType::Disconnected));
  EXPECT_FALSE(guest.has(EventType::JoinRoomFailed));
  // Both are really in one room: a call goes across.
  ASSERT_TRUE(guest->rpc(guest->allocateObjectId(), platform::net::RpcTarget::Others, "Hello", {}));
  ASSERT_TRUE(pumpUntil(
      {&host, &guest}, [&] { return host.has(EventType::RpcReceived); }, kPatience));

  // By random join: a room waiting on the third server is found from the second.
  Peer waiting = peerOn(2, "waiting"), newcomer = peerOn(1, "newcomer");
  ASSERT_TRUE(connectPeer(waiting));
  ASSERT_TRUE(connectPeer(newcomer));
  ASSERT_TRUE(waiting->createRoom("", 2));
  ASSERT_TRUE(pumpUntil(
      {&waiting}, [&] { return waiting->inRoom(); }, kPatience));
  // The lobby of another server lists it once the directory has it.
  ASSERT_TRUE(pumpUntil(
      {&waiting, &newcomer}, [&] { return listed(newcomer, waiting->roomName()); }, kPatience));
  ASSERT_TRUE(newcomer->joinRandomRoom());
  ASSERT_TRUE(pumpUntil(
      {&waiting, &newcomer}, [&] { return newcomer->inRoom(); }, kPatience));
  // derby already holds host and guest, so landing there instead would fail this comparison.
  EXPECT_EQ(newcomer->roomName(), waiting->roomName());
  EXPECT_EQ(newcomer->serverAddress(), "127.0.0.1:" + std::to_string(ports_[2]));
}

TEST_F(SharedLobby, ARoomNameIsTakenOnEveryServer) {
  Peer a = peerOn(0, "a"), b = peerOn(2, "b");
  ASSERT_TRUE(connectPeer(a));
  ASSERT_TRUE(connectPeer(b));
  ASSERT_TRUE(a->createRoom("final", 2));
  ASSERT_TRUE(pumpUntil(
      {&a}, [&] { return a->inRoom(); }, kPatience));
  // The call itself succeeds even though the name is taken: the refusal comes later, as an event.
  ASSERT_TRUE(b->createRoom("final", 2));
  Event failed;
  ASSERT_TRUE(pumpUntil(
      {&a, &b}, [&] { return b.take(EventType::CreateRoomFailed, &failed); }, kPatience));
  EXPECT_EQ(failed.error, ErrorCode::NameTaken);

  // Once the room is gone the name is free again, on any server.
  ASSERT_TRUE(a->leaveRoom());
  ASSERT_TRUE(pumpUntil(
      {&a}, [&] { return !a->inRoom(); }, kPatience));
  bool created = false;
  // The name may take a moment to be released across servers, so a refusal is retried up to 20
  // times, 0.1 s apart. Old events are cleared each time, or the previous CreateRoomFailed would
  // end the wait before the new answer came.
  for (int attempt = 0; attempt < 20 && !created; ++attempt) {
    b.events.clear();
    ASSERT_TRUE(b->createRoom("final", 2));
    ASSERT_TRUE(pumpUntil(
        {&a, &b}, [&] { return b->inRoom() || b.has(EventType::CreateRoomFailed); }, kPatience));
    created = b->inRoom();
    if (!created) pumpFor({&a, &b}, 0.1);
  }
  EXPECT_TRUE(created);
}

TEST_F(SharedLobby, AKilledServerLeavesEveryLobbyWithinTheExpiryAndItsUsersSeeADisconnect) {
  Peer doomed = peerOn(2, "doomed"), watcher = peerOn(0, "watcher"), late = peerOn(1, "late");
  // The settings go in through the constructor, so the client is replaced before it connects. A 1
  // s peer timeout lets the doomed user notice the dead server well within kPatience.
  ClientSettings quick = doomed->settings();
  quick.peerTimeoutMs = 1000;
  doomed.client = std::make_unique<platform::net::RoomClient>(quick);
  ASSERT_TRUE(connectPeer(doomed));
  ASSERT_TRUE(connectPeer(watcher));
  ASSERT_TRUE(connectPeer(late));
  ASSERT_TRUE(doomed->createRoom("lonely", 2));
  // Both lobbies must show the room before the kill; otherwise the later wait for its absence
  // would succeed at once and prove nothing.
  ASSERT_TRUE(pumpUntil(
      {&doomed, &watcher, &late}, [&] { return listed(watcher, "lonely") && listed(late, "lonely"); },
      kPatience));

  // Nothing says goodbye: the room goes from both other lobbies when the dead server's entry
  // expires (0.6 s here).
  servers_[2].kill(SIGKILL);
  ASSERT_TRUE(pumpUntil(
      {&doomed, &watcher, &late}, [&] { return !listed(watcher, "lonely") && !listed(late, "lonely"); },
      kPatience));
  // Nor can it be joined by name: the name went with its server.
  ASSERT_TRUE(late->joinRoom("lonely"));
  Event failed;
  ASSERT_TRUE(pumpUntil(
      {&late}, [&] { return late.take(EventType::JoinRoomFailed, &failed); }, kPatience));
  EXPECT_EQ(failed.error, ErrorCode::RoomNotFound);
  // And the name is free for a room of another server's at once.
  ASSERT_TRUE(watcher->createRoom("lonely", 2));
  ASSERT_TRUE(pumpUntil(
      {&watcher}, [&] { return watcher->inRoom() || watcher.has(EventType::CreateRoomFailed); }, kPatience));
  EXPECT_TRUE(watcher->inRoom());

  ASSERT_TRUE(pumpUntil(
      {&doomed}, [&] { return doomed.has(EventType::Disconnected); }, kPatience));
}

TEST_F(SharedLobby, AJoinSentToAServerThatJustDiedFailsAndTheUserStaysWhereHeWas) {
  Peer doomed = peerOn(2, "doomed"), late = peerOn(1, "late");
  // A 1 s connect timeout makes the attempt to reach the dead server give up long before kPatience
  // runs out.
  ClientSettings quick = late->settings();
  quick.connectTimeout = 1.0;
  late.client = std::make_unique<platform::net::RoomClient>(quick);
  ASSERT_TRUE(connectPeer(doomed));
  ASSERT_TRUE(connectPeer(late));
  // He enters the lobby explicitly, so that the check near the end has a state to return to.
  ASSERT_TRUE(late->joinLobby());
  ASSERT_TRUE(doomed->createRoom("ghost", 2));
  ASSERT_TRUE(pumpUntil(
      {&doomed, &late}, [&] { return listed(late, "ghost"); }, kPatience));

  // At once, while the dead server's entry and name have not expired: the join is sent to
  // an address nobody answers at, and the user comes back to his own server.
  servers_[2].kill(SIGKILL);
  ASSERT_TRUE(late->joinRoom("ghost"));
  Event failed;
  ASSERT_TRUE(pumpUntil(
      {&late}, [&] { return late.take(EventType::JoinRoomFailed, &failed); }, kPatience));
  // The same code as for a room whose entry has expired, so the user sees one kind of failure
  // whether or not the directory still lists the dead server.
  EXPECT_EQ(failed.error, ErrorCode::RoomNotFound);
  EXPECT_FALSE(late.has(EventType::Disconnected));
  EXPECT_TRUE(late->isConnected());
  EXPECT_EQ(late->serverAddress(), "127.0.0.1:" + std::to_string(ports_[1]));
  // Back in the lobby he was in, and still able to play: a room of his own.
  ASSERT_TRUE(pumpUntil(
      {&late}, [&] { return late->inLobby(); }, kPatience));
  ASSERT_TRUE(late->createRoom("", 2));
  ASSERT_TRUE(pumpUntil(
      {&late}, [&] { return late->inRoom(); }, kPatience));
}

TEST_F(SharedLobby, WithoutTheDirectoryRunningRoomsPlayOnAndOnlyWhatNeedsItIsRefused) {
  Peer a = peerOn(0, "a"), b = peerOn(0, "b"), c = peerOn(1, "c");
  ASSERT_TRUE(connectPeer(a));
  ASSERT_TRUE(connectPeer(b));
  ASSERT_TRUE(connectPeer(c));
  ASSERT_TRUE(a->createRoom("", 2));
  ASSERT_TRUE(pumpUntil(
      {&a}, [&] { return a->inRoom(); }, kPatience));
  ASSERT_TRUE(b->joinRoom(a->roomName()));
  ASSERT_TRUE(pumpUntil(
      {&a, &b}, [&] { return b->inRoom(); }, kPatience));

  redis_.kill(SIGKILL);
  // Lets the servers run on without Redis for 0.4 s, four directory intervals, before anything is
  // asked of them.
  pumpFor({&a, &b, &c}, 0.4);

  ASSERT_TRUE(a->rpc(a->allocateObjectId(), platform::net::RpcTarget::Others, "Kick", {}));
  ASSERT_TRUE(pumpUntil(
      {&a, &b}, [&] { return b.has(EventType::RpcReceived); }, kPatience));

  Event failed;
  // With the directory gone, the server cannot tell whether another one holds this name, so it
  // must refuse rather than risk two rooms called the same.
  ASSERT_TRUE(c->createRoom("named", 2));
  ASSERT_TRUE(pumpUntil(
      {&c}, [&] { return c.take(EventType::CreateRoomFailed, &failed); }, kPatience));
  EXPECT_EQ(failed.error, ErrorCode::DirectoryUnavailable);
  EXPECT_FALSE(failed.text.empty());
  // For the same reason the answer is not RoomNotFound: the room could exist on a server that
  // cannot be looked up now.
  ASSERT_TRUE(c->joinRoom("elsewhere"));
  ASSERT_TRUE(pumpUntil(
      {&c}, [&] { return c.take(EventType::JoinRoomFailed, &failed); }, kPatience));
  EXPECT_EQ(failed.error, ErrorCode::DirectoryUnavailable);
  // A room this server names itself needs no directory.
  ASSERT_TRUE(c->createRoom("", 2));
  ASSERT_TRUE(pumpUntil(
      {&c}, [&] { return c->inRoom(); }, kPatience));
  EXPECT_TRUE(a->inRoom() && b->inRoom());
}

// One process on several cores: the loops share one lobby without any directory server.
TEST(ServerLoops, NewcomersSpreadOverTheLoopsAndStillMeetInOneRoom) {
  server::ServerConfig config = testConfig();
  config.threads = 3;
  server::ServerGroup group(config);
  std::string error;
  ASSERT_TRUE(group.start(error)) << error;
  std::atomic<bool> stop{false};
  // The group runs on its own thread, leaving the test thread free to pump the clients.
  std::thread loops([&] { group.run(stop); });
  // A failed ASSERT returns early, and destroying a std::thread that is still joinable ends the
  // program. Being declared after the group, the flag and the thread, this guard is destroyed
  // before them; the peers, declared later, go first, while the loops still run.
  struct Join {
    std::atomic<bool>& stop;
    std::thread& thread;
    ~Join() {
      stop = true;
      thread.join();
    }
  } joinAtEnd{stop, loops};

  std::vector<Peer> peers;
  for (int i = 0; i < 6; ++i) peers.push_back(makePeer(group.port(), "user" + std::to_string(i)));
  for (auto& p : peers) ASSERT_TRUE(connectPeer(p));
  auto held = [&](std::size_t i) { return group.loop(i).snapshot().users.load(); };
  // The counts come from each loop's snapshot, so the test waits until the three add up to six
  // before judging how they are spread.
  ASSERT_TRUE(pumpUntil(
      {&peers[0]}, [&] { return held(0) + held(1) + held(2) == peers.size(); }, kPatience));
  // Only an idle loop fails: a split of 4, 1 and 1 passes, while 6, 0 and 0 does not.
  for (std::size_t i = 0; i < group.loopCount(); ++i) EXPECT_GE(held(i), 1u) << "loop " << i;

  // Named and random rooms are found from every loop; both users end on the room's loop.
  ASSERT_TRUE(peers[0]->createRoom("cup", 2));
  ASSERT_TRUE(pumpUntil(
      {&peers[0]}, [&] { return peers[0]->inRoom(); }, kPatience));
  for (std::size_t j = 1; j < peers.size(); ++j) {
    // Peers already on the room's loop would prove nothing. The first one from elsewhere is enough
    // and brings the room to two players, hence the break.
    if (peers[j]->serverAddress() == peers[0]->serverAddress()) continue;
    ASSERT_TRUE(peers[j]->joinRoom("cup"));
    ASSERT_TRUE(pumpUntil(
        {&peers[0], &peers[j]}, [&] { return peers[j]->inRoom(); }, kPatience));
    EXPECT_EQ(peers[j]->serverAddress(), peers[0]->serverAddress());
    EXPECT_EQ(peers[0]->playerCount(), 2);
    break;
  }
  Peer& waiting = peers[2];
  Peer& late = peers[5];
  ASSERT_TRUE(waiting->createRoom("", 2));
  ASSERT_TRUE(pumpUntil(
      {&waiting}, [&] { return waiting->inRoom(); }, kPatience));
  // Random join waits for the loop's next lobby update to see the other loops' rooms.
  bool joined = false;
  // Up to 50 tries with 0.02 s between them, about 1 s of pauses. Clearing the events keeps an
  // earlier JoinRandomFailed from being taken for the new answer.
  for (int attempt = 0; attempt < 50 && !joined; ++attempt) {
    late.events.clear();
    if (!late->inRoom()) {
      ASSERT_TRUE(late->joinRandomRoom());
    }
    ASSERT_TRUE(pumpUntil({&waiting, &late},
                          [&] { return late->inRoom() || late.has(EventType::JoinRandomFailed); }));
    joined = late->inRoom();
    if (!joined) pumpFor({&waiting, &late}, 0.02);
  }
  ASSERT_TRUE(joined);
  EXPECT_EQ(late->roomName(), waiting->roomName());
  EXPECT_EQ(late->serverAddress(), waiting->serverAddress());
}

TEST(RedisUrl, OnlyHostAndPortAreAccepted) {
  struct Case {
    const char* url;
    bool ok;
    const char* host;
    std::uint16_t port;
  };
  // A missing port becomes 6379 and a closing slash is allowed. Port 70000 must be refused rather
  // than cut to 16 bits, which would silently give 4464. Host and port are compared only for
  // accepted rows; a refused one must leave an error text instead.
  const Case cases[] = {
      {"redis://127.0.0.1:6380", true, "127.0.0.1", 6380},
      {"redis://lobby.example:6379/", true, "lobby.example", 6379},
      {"redis://lobby", true, "lobby", 6379},
      {"redis://:secret@lobby:6379", false, "", 0},  // a password on the command line is refused
      {"http://lobby:6379", false, "", 0},
      {"redis://lobby:0", false, "", 0},
      {"redis://lobby:70000", false, "", 0},
      {"redis://:6379", false, "", 0},
  };
  for (const auto& c : cases) {
    server::RedisAddress a;
    std::string error;
    EXPECT_EQ(server::parseRedisUrl(c.url, a, error), c.ok) << c.url;
    if (c.ok) {
      EXPECT_EQ(a.host, c.host) << c.url;
      EXPECT_EQ(a.port, c.port) << c.url;
    } else {
      EXPECT_FALSE(error.empty()) << c.url;
    }
  }
}

}  // namespace
