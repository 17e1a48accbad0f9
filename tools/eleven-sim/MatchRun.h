#pragma once
// `eleven-sim match`: one whole offline match of "Football_match" played headless, from the
// kick-off to the end, with a summary of what happened.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::core {
class Engine;
}

namespace sim {

struct MatchOptions {
  std::string local = "Viet Nam";
  std::string visit = "Japan";
  std::string formation = "4-4-2";
  bool extra = false;
  std::uint64_t seed = 1;
  bool bot = true;      // --user bot|idle
  std::string dataDir;  // empty: a fresh temporary folder
  bool json = false;
  std::string eventsFile;  // --events FILE: one JSON line per match event; empty: none
  float frameTime = 1.0f / 60.0f;
  float stuckSeconds = 60.0f;  // no state change and the ball unmoved for this long: stuck
  double maxSimSeconds = 4.0 * 3600.0;
};

struct MatchSummary {
  int scorePlayer = 0, scoreVisiting = 0;
  std::string ended;  // "full_time", "extra_time" or "penalties"
  struct Goal {
    int minute;
    bool player;
    std::string scorer;
  };
  std::vector<Goal> goals;
  int shots[2] = {0, 0}, passes[2] = {0, 0};
  int throwIns = 0, corners = 0, goalKicks = 0, penaltyKicks = 0;
  double possessionPlayer = 0.5;
  std::int64_t frames = 0;
  double simSeconds = 0, wallSeconds = 0;
  std::string error;  // set when the match got stuck or failed
  // The largest time any field player stood on one spot in open play, seconds.
  double longestStill = 0;
  std::string longestStillWho;
  // Field players found off the pitch at the end of the match.
  int offPitchAtEnd = 0;
  // The longest time a field player spent off the pitch in open play, seconds.
  double longestOffPitch = 0;
};

// Parses the options after "match"; throws std::invalid_argument on a bad one.
MatchOptions parseMatchOptions(const std::vector<std::string>& args);

// Plays the match on a fresh engine. Never throws; failures come back in `error`.
MatchSummary playMatch(const MatchOptions& options);

std::string summaryText(const MatchSummary& s);
std::string summaryJson(const MatchSummary& s);

// The whole mode: parse, play, print. Returns the exit status.
int runMatchMode(const std::vector<std::string>& args);

}  // namespace sim
