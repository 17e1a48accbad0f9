// Whole online matches: two eleven-sim processes, each with the user bot on its own side,
// against the room service in this process, directly and through a lossy relay; and one of
// them killed mid-match.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "TempFolder.h"
#include "game/online/LossyRelay.h"
#include "server/EmbeddedServer.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

// One eleven-sim process with its output in files.
class SimProcess {
 public:
  SimProcess(const testutil::TempFolder& dir, const std::string& name, std::vector<std::string> args)
      : out_(dir / (name + ".json")), err_(dir / (name + ".log")) {
    args.insert(args.begin(), {ELEVEN_SIM, "online"});
    pid_ = fork();
    if (pid_ == 0) {
      int o = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int e = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(o, 1);
      dup2(e, 2);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~SimProcess() {
    if (pid_ > 0 && !done_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Waits for the process to end; false when it had to be killed.
  bool wait(double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
      if (waitpid(pid_, &status_, WNOHANG) == pid_) return done_ = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
    done_ = true;
    return false;
  }
  void killNow() {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
    done_ = true;
  }
  std::string log() const { return read(err_); }
  bool logHas(const std::string& text) const { return log().find(text) != std::string::npos; }
  json report() const {
    const std::string t = read(out_);
    try {
      return json::parse(t);
    } catch (const std::exception&) {
      ADD_FAILURE() << "no report; output:\n" << t << "\nlog tail:\n" << tail(log());
      return json::object();
    }
  }
  static std::string tail(const std::string& s) { return s.size() > 3000 ? s.substr(s.size() - 3000) : s; }

 private:
  static std::string read(const std::filesystem::path& p) {
    std::ifstream f(p);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  std::filesystem::path out_, err_;
  pid_t pid_ = -1;
  int status_ = 0;
  bool done_ = false;
};

// The second phone starts once the first has its room: two that look for a room at the same
// moment each make one of their own.
void waitForRoom(const SimProcess& first) {
  const auto until = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < until && !first.logHas("OnJoinedRoom"))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

std::vector<std::string> simArgs(std::uint16_t port, int seed, const std::string& nation, float halfSeconds,
                                 double speed) {
  return {"--server",
          "127.0.0.1:" + std::to_string(port),
          "--seed",
          std::to_string(seed),
          "--nation",
          nation,
          "--json",
          "--user",
          "bot",
          "--half-seconds",
          std::to_string(halfSeconds),
          "--speed",
          std::to_string(speed),
          "--match-timeout",
          "150"};
}

// Every holder one phone saw for a while (`spell` seconds of network time or more) the other
// saw too, within `window` seconds of that spell (a change of holder takes a moment to
// cross, and a lost datagram holds the calls behind it until it is sent again). A touch shorter
// than the samples' spacing may fall between two samples on either phone.
// Returns how many spells it compared.
int expectSameHolders(const json& a, const json& b, double window, double spell) {
  const auto& sa = a["owner_samples"];
  const auto& sb = b["owner_samples"];
  EXPECT_FALSE(sa.empty());
  EXPECT_FALSE(sb.empty());
  if (sa.empty() || sb.empty()) return 0;
  const double first = std::max(sa.front()[0].get<double>(), sb.front()[0].get<double>()) + window;
  const double last = std::min(sa.back()[0].get<double>(), sb.back()[0].get<double>()) - window;
  int compared = 0;
  for (std::size_t i = 0; i < sa.size();) {
    std::size_t j = i;
    while (j + 1 < sa.size() && sa[j + 1][1] == sa[i][1]) ++j;
    const double from = sa[i][0], to = sa[j][0];
    const std::string who = sa[i][1];
    i = j + 1;
    if (to - from < spell || from < first || to > last) continue;
    ++compared;
    bool seen = false;
    for (const auto& o : sb) {
      const double t = o[0];
      seen = seen || (t >= from - window && t <= to + window && o[1] == who);
    }
    if (seen) continue;
    std::string around;
    for (const auto* side : {&sa, &sb})
      for (const auto& x : *side)
        if (x[0].get<double>() > from - 1.5 && x[0].get<double>() < to + 1.5)
          around += (side == &sa ? "  this " : "  other ") + x.dump() + "\n";
    ADD_FAILURE() << "holder " << who << " from " << from << " to " << to << " here, not there\n" << around;
    break;
  }
  return compared;
}

void expectAgreeingMatch(SimProcess& a, SimProcess& b, double window, double spell) {
  const json ra = a.report(), rb = b.report();
  ASSERT_TRUE(ra.value("played", false)) << ra.dump(1) << SimProcess::tail(a.log());
  ASSERT_TRUE(rb.value("played", false)) << rb.dump(1) << SimProcess::tail(b.log());
  EXPECT_FALSE(ra.contains("error")) << ra["error"];
  EXPECT_FALSE(rb.contains("error")) << rb["error"];
  EXPECT_EQ(ra["room"], rb["room"]);
  EXPECT_NE(ra["role"], rb["role"]);
  EXPECT_EQ(ra["ended"], "full_time");
  EXPECT_EQ(ra["score_player"], rb["score_player"]);
  EXPECT_EQ(ra["score_visiting"], rb["score_visiting"]);
  EXPECT_EQ(ra["goals"], rb["goals"]);
  EXPECT_GT(expectSameHolders(ra, rb, window, spell) + expectSameHolders(rb, ra, window, spell), 0);
  // Each side's bot keeps its players moving in open play.
  EXPECT_LT(ra["longest_still_seconds"].get<double>(), 15.0);
  EXPECT_LT(rb["longest_still_seconds"].get<double>(), 15.0);
}

server::ServerConfig serviceConfig() {
  server::ServerConfig c;
  c.port = 0;
  c.statsInterval = 0;
  c.lobbyUpdateInterval = 0.05;
  c.peerTimeoutMs = 2000;
  return c;
}

TEST(OnlineMatch, TwoPhonesPlayAWholeMatchAndAgree) {
  auto service = server::startEmbeddedServer(serviceConfig());
  ASSERT_TRUE(service);
  testutil::TempFolder dir;
  SimProcess a(dir, "a", simArgs(service->port(), 1, "Brazil", 12.0f, 4.0));
  waitForRoom(a);
  SimProcess b(dir, "b", simArgs(service->port(), 2, "Japan", 12.0f, 4.0));
  ASSERT_TRUE(a.wait(120));
  ASSERT_TRUE(b.wait(20));
  expectAgreeingMatch(a, b, 0.5, 0.2);
}

TEST(OnlineMatch, ALossyDelayedLinkStillEndsInAgreement) {
  auto service = server::startEmbeddedServer(serviceConfig());
  ASSERT_TRUE(service);
  // 150 ms round trip, +-20 ms and 2 % loss each way.
  testutil::LossyRelay relay(service->port(), {75.0, 10.0, 0.02, 7});
  testutil::TempFolder dir;
  // At twice a phone's pace: the network's delays weigh double here.
  SimProcess a(dir, "a", simArgs(relay.port(), 3, "Brazil", 8.0f, 2.0));
  waitForRoom(a);
  SimProcess b(dir, "b", simArgs(relay.port(), 4, "Japan", 8.0f, 2.0));
  ASSERT_TRUE(a.wait(120));
  ASSERT_TRUE(b.wait(20));
  expectAgreeingMatch(a, b, 1.0, 0.33);
  EXPECT_GT(relay.dropped(), 0);
}

TEST(OnlineMatch, KillingOnePhoneSendsTheOtherToSettingTeam) {
  auto service = server::startEmbeddedServer(serviceConfig());
  ASSERT_TRUE(service);
  testutil::TempFolder dir;
  SimProcess a(dir, "a", simArgs(service->port(), 5, "Brazil", 60.0f, 1.0));
  waitForRoom(a);
  SimProcess b(dir, "b", simArgs(service->port(), 6, "Japan", 60.0f, 1.0));
  const auto until = Clock::now() + std::chrono::seconds(40);
  const char* playing = "eleven-sim: playing the online match";
  while (Clock::now() < until && !(a.logHas(playing) && b.logHas(playing)))
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(a.logHas(playing) && b.logHas(playing)) << SimProcess::tail(b.log());
  std::this_thread::sleep_for(std::chrono::seconds(2));
  a.killNow();
  const auto killed = Clock::now();
  ASSERT_TRUE(b.wait(15));
  // Within the service's time-out (2 s here) and a little.
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - killed).count(), 8.0);
  const json rb = b.report();
  EXPECT_EQ(rb["scene"], "Setting_Team") << rb.dump(1);
  EXPECT_FALSE(rb.value("played", true));
}

}  // namespace
