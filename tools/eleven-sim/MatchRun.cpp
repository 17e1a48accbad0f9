/*
 * Plays one offline match from command-line options to a printed result, with no window and no
 * device input. runMatchMode parses the options, passes them to playMatch and prints the returned
 * summary as text or JSON. playMatch sets up the engine and the fixture, then steps frames while a
 * statistics recorder and an optional event log follow the match. It stops when the result is
 * recorded, the scene changes, the match is stuck or the time limit is passed. Failures travel in
 * the summary's error field, so the printers handle finished and failed matches alike.
 */
#include "MatchRun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "MatchScene.h"
#include "Modes.h"
#include "game/match/InGameState_Script.h"
#include "game/match/MatchEventLog.h"
#include "game/match/ScorerTimeHUD.h"
#include "game/match/Sphere.h"
#include "game/players/GoalKeeper_Script.h"
#include "game/players/MatchStats.h"
#include "game/players/Player_Script.h"
#include "game/players/UserBot.h"
#include "platform/core/Engine.h"
#include "platform/os/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Gui.h"

namespace sim {

namespace core = platform::core;
using match::InGameState;

namespace {

// The overlay pass with nothing to draw on: the shot-power bar is counted in the overlay step,
// so a headless match still runs it.
class NullGui : public platform::ui::Gui {
 public:
  void beginArea(const Rect&) override {}
  void endArea() override {}
  void label(std::string_view) override {}
  void label(const Rect&, std::string_view) override {}
  // Buttons are never pressed and text fields return the text they were given, so the overlay code
  // meets a user who touches nothing.
  bool button(std::string_view) override { return false; }
  bool button(const Rect&, std::string_view) override { return false; }
  std::string textField(std::string_view, const std::string& t, int) override { return t; }
  void space(float) override {}
  void beginScrollView(std::string_view, const Rect&) override {}
  void endScrollView() override {}
  void bar(const Rect&, float, core::Vec4) override {}
};

// Returns only a folder that this call created, never one that already existed, which is what lets
// playMatch delete it whole afterwards.
std::filesystem::path freshTempFolder(std::uint64_t seed) {
  std::error_code ec;
  auto base = std::filesystem::temp_directory_path(ec);
  if (ec) base = ".";
  for (int i = 0; i < 1000; ++i) {
    auto p = base / fmt::format("eleven-sim-{}-{}-{}", static_cast<long>(::getpid()), seed, i);
    if (std::filesystem::create_directory(p, ec)) return p;
  }
  throw std::runtime_error("cannot create a temporary data folder in " + base.string());
}

// What everybody is doing, for the message of a stuck match.
std::string describeScene(core::Scene& sc, match::InGameState_Script& game) {
  // Built from whatever the scene still has: without a ball its line is left out, and a ball
  // without a body shows zero velocity. States are printed as the numbers of their enums. Players
  // and keepers are placed by x and z, the ground plane; the ball also shows its height y.
  std::string t;
  if (auto* ball = sc.findObjectOfType<match::Sphere>()) {
    core::Vec3 p = ball->transform().position();
    core::Vec3 v = ball->body() ? ball->body()->velocity() : core::Vec3(0.0f);
    t += fmt::format(
        "ball at ({:.1f}, {:.2f}, {:.1f}) v ({:.1f}, {:.1f}, {:.1f}) kinematic {} owner {} input {}\n", p.x,
        p.y, p.z, v.x, v.y, v.z, ball->body() && ball->body()->isKinematic(),
        ball->owner ? ball->owner->name() : "-", ball->inputPlayer ? ball->inputPlayer->name() : "-");
  }
  for (auto* ps : sc.findObjectsOfType<players::Player_Script>()) {
    core::Vec3 p = ps->transform().position();
    t += fmt::format("  {:<14} {:<12} state {:>2} at ({:6.1f}, {:6.1f}) unsel {} stamina {:.0f}\n",
                     ps->gameObject().name(), ps->gameObject().tag(), static_cast<int>(ps->state), p.x, p.z,
                     ps->temporallyUnselectable, ps->stamina);
  }
  for (auto* k : sc.findObjectsOfType<players::GoalKeeper_Script>()) {
    core::Vec3 p = k->transform().position();
    t += fmt::format("  {:<14} keeper state {:>2} at ({:6.1f}, {:6.1f})\n", k->gameObject().name(),
                     static_cast<int>(k->state), p.x, p.z);
  }
  t += fmt::format("match state {} timeToChangeState {:.1f}\n", static_cast<int>(game.state),
                   game.timeToChangeState);
  return t;
}

}  // namespace

// Starts from the defaults in MatchOptions and overwrites them in argument order, so the last of a
// repeated option wins. The value lambda steps over the value it returns.
MatchOptions parseMatchOptions(const std::vector<std::string>& args) {
  MatchOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
      return args[++i];
    };
    if (a == "--local")
      o.local = value();
    else if (a == "--visit")
      o.visit = value();
    else if (a == "--formation")
      o.formation = value();
    else if (a == "--extra")
      o.extra = true;
    else if (a == "--json")
      o.json = true;
    else if (a == "--data-dir")
      o.dataDir = value();
    else if (a == "--events")
      o.eventsFile = value();
    else if (a == "--seed") {
      const std::string& v = value();
      char* end = nullptr;
      unsigned long long n = std::strtoull(v.c_str(), &end, 10);
      // Refuses a number with anything after it, such as "5s", and an empty value, for which *end
      // alone would be zero.
      if (v.empty() || *end) throw std::invalid_argument("--seed needs a whole number, not '" + v + "'");
      o.seed = n;
    } else if (a == "--user") {
      const std::string& v = value();
      if (v == "bot")
        o.bot = true;
      else if (v == "idle")
        o.bot = false;
      else
        throw std::invalid_argument("--user is bot or idle, not '" + v + "'");
    } else {
      throw std::invalid_argument("unknown option '" + a + "'");
    }
  }
  // Tested after the loop because the defaults count too: "--local Japan" alone leaves the visitor
  // at its default, Japan, and is refused. prepareFixture builds the lineup for exactly this name.
  if (o.local != "Viet Nam" && o.visit != "Viet Nam")
    throw std::invalid_argument("one side must be \"Viet Nam\" (the user's side)");
  return o;
}

// The engine lives inside the try block, so it is gone before the temporary folder is removed
// below. The clean-up and the wall time are reached after a failure as well.
MatchSummary playMatch(const MatchOptions& opt) {
  MatchSummary out;
  const auto wallStart = std::chrono::steady_clock::now();
  std::filesystem::path tempFolder;
  try {
    // Stays empty when the caller named a folder, and that emptiness later decides that nothing is
    // deleted.
    if (opt.dataDir.empty()) tempFolder = freshTempFolder(opt.seed);
    std::filesystem::path folder = opt.dataDir.empty() ? tempFolder : std::filesystem::path(opt.dataDir);
    std::filesystem::create_directories(folder);
    platform::os::Log::setEcho(false);
    MatchEnvironment env(folder, opt.seed);
    // The fixture and the lineup are written before the scene loads, so they are in place when it
    // starts.
    env.prepareFixture(opt.local, opt.visit, opt.formation);
    core::Engine& engine = env.engine();
    if (!env.loadMatch(opt.extra)) throw std::runtime_error("the \"Football_match\" scene is not available");

    core::Scene* sc = engine.scene();
    auto* cam = sc->findWithTag("MainCamera");
    auto* game = cam ? cam->getComponent<match::InGameState_Script>() : nullptr;
    if (!game) throw std::runtime_error("the match scene has no match controller on its main camera");
    auto& statsObj = sc->createObject("MatchStats");
    auto& stats = statsObj.addComponent<players::MatchStats>();
    if (opt.bot) statsObj.addComponent<players::UserBot>();
    // The recorder and the bot were added after the scene loaded, so they are woken here, ahead of
    // the first frame.
    sc->awakePending();

    std::ofstream eventsOut;
    // Declared after the stream it writes to, so that it is destroyed first if an exception leaves
    // this block.
    std::unique_ptr<match::MatchEventLog> events;
    if (!opt.eventsFile.empty()) {
      eventsOut.open(opt.eventsFile, std::ios::out | std::ios::trunc);
      if (!eventsOut) throw std::runtime_error("cannot write the events file " + opt.eventsFile);
      events = std::make_unique<match::MatchEventLog>(*game, eventsOut);
    }

    // One list holds both sides, and lastPos, still and off share its index. The pointers are good
    // only while sc is the current scene.
    std::vector<core::GameObject*> field = sc->findAllWithTag("PlayerTeam1");
    for (auto* o : sc->findAllWithTag("OponentTeam")) field.push_back(o);
    std::vector<core::Vec3> lastPos(field.size());
    std::vector<double> still(field.size(), 0.0), off(field.size(), 0.0);
    // Real starting places keep the first comparison from measuring a jump from the origin.
    for (std::size_t i = 0; i < field.size(); ++i) lastPos[i] = field[i]->transform().position();

    NullGui gui;
    auto* ballCtl = sc->findObjectOfType<match::Sphere>();
    std::string ballEscape;
    const float dt = opt.frameTime;
    const std::string startScene = sc->name();
    while (true) {
      // The order in this loop matters. Events are polled before the exit test, so those of the
      // last frame are logged too, and the exit test comes before anything that touches the
      // scene's objects, since the frame may have replaced the scene.
      env.frame(dt);
      if (events) events->poll();
      if (engine.scene() != sc || !engine.pendingScene().empty() || game->resultsRecorded()) break;
      sc->overlay(gui);
      ++out.frames;
      out.simSeconds += dt;
      // Outside open play the clocks are neither advanced nor cleared. lastPos is not updated
      // either, so a player moved during a stoppage counts as having moved on the first frame
      // after it.
      if (game->state == InGameState::PLAYING) {
        for (std::size_t i = 0; i < field.size(); ++i) {
          core::Vec3 p = field[i]->transform().position();
          core::Vec3 d = p - lastPos[i];
          lastPos[i] = p;
          // The squared distance is compared, so the limit is 0.001 units per frame, or 0.06 units
          // a second at 60 frames a second. Height is ignored.
          if (d.x * d.x + d.z * d.z < 1e-6f) {
            still[i] += dt;
            // Name and state are stored only when the record is beaten, so they always belong to
            // the longest stand. State -1 marks an object without a Player_Script.
            if (still[i] > out.longestStill) {
              out.longestStill = still[i];
              auto* ps = field[i]->getComponent<players::Player_Script>();
              out.longestStillWho =
                  field[i]->name() + " in state " + std::to_string(ps ? static_cast<int>(ps->state) : -1);
            }
          } else {
            still[i] = 0.0;
          }
          // Passing either limit is enough: x 39, z 60 is off the pitch. The count at the end of
          // the match uses the same two numbers, so change them together.
          if (std::fabs(p.x) > 40.0f || std::fabs(p.z) > 58.0f) {
            off[i] += dt;
            out.longestOffPitch = std::max(out.longestOffPitch, off[i]);
          } else {
            off[i] = 0.0;
          }
        }
      }
      // Only the first escape is kept, because it tells where the trouble began. The limits lie 10
      // units beyond those for players, and the text is used only in the message of a stuck match.
      if (ballCtl && ballEscape.empty()) {
        core::Vec3 b = ballCtl->transform().position();
        if (std::fabs(b.x) > 50.0f || std::fabs(b.z) > 68.0f)
          ballEscape = fmt::format(
              "the ball left the pitch's volumes at {:.1f} s in match state {} (last touched by {})\n",
              out.simSeconds, static_cast<int>(game->state),
              game->lastTouched ? game->lastTouched->name() : "-");
      }
      // A stuck match is not thrown as an exception: the loop ends and the code below still fills
      // in the score and the statistics beside the error.
      if (stats.stuckSeconds > opt.stuckSeconds) {
        out.error =
            ballEscape + describeScene(*sc, *game) +
            fmt::format(
                "the match got stuck in state {} at {:.0f} s (ball unmoved, no state change for {:.0f} s)",
                static_cast<int>(game->state), out.simSeconds, opt.stuckSeconds);
        break;
      }
      // Catches a match that keeps moving but never ends, which the stuck test cannot see. The
      // default of four hours is 14,400 simulated seconds, or 864,000 frames at 60 a second.
      if (out.simSeconds > opt.maxSimSeconds) {
        out.error = fmt::format("the match did not end within {:.0f} simulated seconds", opt.maxSimSeconds);
        break;
      }
    }
    // The log writes to eventsOut, so it must go before the stream is closed. Buffered text may
    // fail to reach the disk only at the close, which is why the stream is tested after it.
    events.reset();
    if (eventsOut.is_open()) {
      eventsOut.close();
      if (!eventsOut) throw std::runtime_error("could not finish the events file " + opt.eventsFile);
    }
    // The scene may already be gone: read what the recorder and the controller kept.
    core::Scene* now = engine.scene();
    // If the scene has changed, the field pointers no longer hold and the count stays 0.
    if (now == sc) {
      for (auto* o : field) {
        core::Vec3 p = o->transform().position();
        if (std::fabs(p.x) > 40.0f || std::fabs(p.z) > 58.0f) ++out.offPitchAtEnd;
      }
    }
    out.scorePlayer = env.finalScorePlayer >= 0 ? env.finalScorePlayer : game->score_player;
    out.scoreVisiting = env.finalScoreVisiting >= 0 ? env.finalScoreVisiting : game->score_visiting;
    // Penalties are tested first, so a match that had both extra time and a shoot-out is reported
    // as "penalties".
    out.ended = stats.penaltyKicks > 0 ? "penalties" : (stats.sawExtraTime ? "extra_time" : "full_time");
    for (const auto& g : stats.goals) out.goals.push_back({g.minute, g.player, g.scorer});
    for (int i = 0; i < 2; ++i) {
      out.shots[i] = stats.shots[i];
      out.passes[i] = stats.passes[i];
    }
    out.throwIns = stats.throwIns;
    out.corners = stats.corners;
    out.goalKicks = stats.goalKicks;
    out.penaltyKicks = stats.penaltyKicks;
    out.possessionPlayer = stats.possessionPlayer();
    (void)startScene;
  } catch (const std::exception& e) {
    out.error = e.what();
  }
  if (!tempFolder.empty()) {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing here, outside the try block.
    std::filesystem::remove_all(tempFolder, ec);
  }
  // Covers set-up and clean-up as well as play, so the printed speed is that of the whole run.
  out.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  return out;
}

namespace {
// Shoot-out goals are counted into the same totals as the match goals.
std::pair<int, int> shootOutGoals(const MatchSummary& s) {
  // Takes the listed goals away from the final score: a final 4 - 3 with one listed goal each
  // gives a shoot-out of 3 - 2.
  int p = 0, v = 0;
  for (const auto& g : s.goals) (g.player ? p : v)++;
  return {s.scorePlayer - p, s.scoreVisiting - v};
}
}  // namespace

std::string summaryText(const MatchSummary& s) {
  std::string t =
      fmt::format("Final score: Viet Nam {} - {} CPU ({})\n", s.scorePlayer, s.scoreVisiting, s.ended);
  // The shoot-out line appears only if kicks were taken; the JSON has its shoot-out fields in
  // every case.
  if (s.penaltyKicks > 0) {
    auto [p, v] = shootOutGoals(s);
    t += fmt::format("  shoot-out {} - {} in {} kicks\n", p, v, s.penaltyKicks);
  }
  for (const auto& g : s.goals)
    t += fmt::format("  {:>3}'  {:<8} {}\n", g.minute, g.player ? "player" : "visiting", g.scorer);
  t += fmt::format("Shots: {} - {}   Passes: {} - {}\n", s.shots[0], s.shots[1], s.passes[0], s.passes[1]);
  t += fmt::format("Throw-ins: {}   Corners: {}   Goal kicks: {}   Shoot-out kicks: {}\n", s.throwIns,
                   s.corners, s.goalKicks, s.penaltyKicks);
  t += fmt::format("Possession: {:.0f}% - {:.0f}%\n", s.possessionPlayer * 100.0,
                   (1.0 - s.possessionPlayer) * 100.0);
  t += fmt::format(
      "Longest stand in open play: {:.1f} s ({})   Longest off the pitch: {:.1f} s   Off at the end: {}\n",
      s.longestStill, s.longestStillWho, s.longestOffPitch, s.offPitchAtEnd);
  // Simulated time over wall time: 7200 s played in 20 s is 360x. A wall time of zero gives 0
  // instead of a division by zero.
  double speed = s.wallSeconds > 0 ? s.simSeconds / s.wallSeconds : 0.0;
  t += fmt::format("Frames: {}   Simulated: {:.1f} s   Wall: {:.2f} s   Speed: {:.0f}x\n", s.frames,
                   s.simSeconds, s.wallSeconds, speed);
  if (!s.error.empty()) t += "Error: " + s.error + "\n";
  return t;
}

std::string summaryJson(const MatchSummary& s) {
  nlohmann::json j;
  j["score_player"] = s.scorePlayer;
  j["score_visiting"] = s.scoreVisiting;
  j["ended"] = s.ended;
  j["goals"] = nlohmann::json::array();
  for (const auto& g : s.goals)
    j["goals"].push_back(
        {{"minute", g.minute}, {"side", g.player ? "player" : "visiting"}, {"scorer", g.scorer}});
  j["shots"] = {{"player", s.shots[0]}, {"visiting", s.shots[1]}};
  j["passes"] = {{"player", s.passes[0]}, {"visiting", s.passes[1]}};
  j["throw_ins"] = s.throwIns;
  j["corners"] = s.corners;
  j["goal_kicks"] = s.goalKicks;
  j["possession_player"] = s.possessionPlayer;
  j["penalty_kicks"] = s.penaltyKicks;
  auto [pp, pv] = shootOutGoals(s);
  j["shootout_player"] = pp;
  j["shootout_visiting"] = pv;
  j["frames"] = s.frames;
  j["sim_seconds"] = s.simSeconds;
  j["wall_seconds"] = s.wallSeconds;
  j["speed"] = s.wallSeconds > 0 ? s.simSeconds / s.wallSeconds : 0.0;
  j["longest_still_seconds"] = s.longestStill;
  j["off_pitch_at_end"] = s.offPitchAtEnd;
  j["longest_off_pitch_seconds"] = s.longestOffPitch;
  if (!s.error.empty()) j["error"] = s.error;
  // Without an indent argument the whole object is one line, so each run prints one JSON line.
  return j.dump();
}

// Returns 2 for bad options, 1 for a match that failed and 0 otherwise. A failed match still
// prints its summary to standard output, and its error goes to standard error as well.
int runMatchMode(const std::vector<std::string>& args) {
  MatchOptions opt;
  try {
    opt = parseMatchOptions(args);
  } catch (const std::exception& e) {
    std::cerr
        << "eleven-sim match: " << e.what() << "\n"
        << "usage: eleven-sim match [--local NATION] [--visit NATION] [--formation F] [--extra] [--seed N]\n"
           "                        [--user bot|idle] [--data-dir DIR] [--json] [--events FILE]\n"
           "The squad data and clips are $ELEVEN_ASSETS, else those installed beside the executable,\n"
           "else the source tree's.\n";
    return 2;
  }
  MatchSummary s = playMatch(opt);
  std::cout << (opt.json ? summaryJson(s) + "\n" : summaryText(s));
  if (!s.error.empty()) {
    std::cerr << "eleven-sim match: " << s.error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace sim

namespace sim {
ELEVEN_SIM_MODE("match", runMatchMode,
                "[--local NATION] [--visit NATION] [--formation F] [--extra] [--seed N] [--user bot|idle] "
                "[--data-dir DIR] [--json] [--events FILE]: plays one whole offline match headless; --events "
                "writes one JSON line per match event to FILE");
}  // namespace sim
