#pragma once
// `eleven-sim online`: one headless game process that goes from the online pre-match screen
// through the waiting window into the online match scene, its controls pressed by a bot
// through the input layer, and says what it found there.
#include <cstdint>
#include <string>
#include <vector>

#include "MatchRun.h"
#include "game/league/lineUp.h"
#include "platform/core/Math.h"

namespace sim {

struct OnlineOptions {
  std::string server;  // "HOST:PORT"; empty: the stored setting, else the local default
  std::string nation = "Brazil";
  std::string formation = "4-4-2";
  std::uint64_t seed = 1;
  std::string dataDir;  // empty: a fresh temporary folder
  bool json = false;
  double timeoutSeconds = 30;   // wall-clock limit for getting into the match
  double settleSeconds = 1.0;   // kept running in the match scene before the report
  double connectTimeout = 5.0;  // the client's connect time-out
  // --user bot: the whole match is played with the user bot on this phone's side.
  bool play = false;
  float halfSeconds = 0;             // real seconds per half (0: the stored setting)
  double speed = 1.0;                // simulated seconds per wall second while playing
  double matchTimeoutSeconds = 600;  // wall-clock limit for the match itself
};

struct OnlineReport {
  bool reached = false;  // in the online match scene with both sides and the ball
  std::string scene;     // the scene at the end
  std::string room;
  bool master = false;
  std::string local, visit;  // the stored "Local" and "Visit"
  std::vector<league::lineUp> lineups;
  struct Object {
    std::string name, tag;
    std::int32_t id = 0;
    bool mine = false;
    platform::core::Vec3 position{0.0f};
  };
  std::vector<Object> objects;  // the networked objects of the match scene
  // The played match (with --user bot), as `eleven-sim match` reports it.
  bool played = false;
  MatchSummary match;
  // Samples of the ball's holder while play ran: network time and the holder's name.
  std::vector<std::pair<double, std::string>> ownerSamples;
  // Traffic while the match ran: this client's UDP bytes per wall second, the calls and their
  // bytes per kind, this phone's records; how far behind the copies were shown.
  struct Kind {
    std::string name;
    std::int64_t calls = 0, bytes = 0;
  };
  double sentPerSecond = 0, receivedPerSecond = 0;
  std::vector<Kind> kinds;
  Kind records;
  double displayDelayMean = 0, displayDelayMax = 0;
  std::string error;
};

// Parses the options after "online"; throws std::invalid_argument on a bad one.
OnlineOptions parseOnlineOptions(const std::vector<std::string>& args);
// Runs the whole way on a fresh engine. Never throws; failures come back in `error`.
OnlineReport playOnline(const OnlineOptions& options);

std::string reportText(const OnlineReport& r);
std::string reportJson(const OnlineReport& r);

}  // namespace sim
