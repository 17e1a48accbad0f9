/*
 * Drives one headless game process from the pre-match screen into the online match scene and turns
 * what it saw into text or JSON. The mode function parses the arguments, playOnline runs the
 * engine frame by frame, and the report functions print the filled OnlineReport. One loop holds
 * the whole run: until the match is set up it taps through the menus with a queued finger, after
 * that it only paces frames and measures. Failures travel as exceptions inside playOnline and come
 * out as the report's error text, which the exit code then reflects.
 */
#include "OnlineRun.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Modes.h"
#include "app/scenes/Bootstrap.h"
#include "game/league/SettingsKeys.h"
#include "game/match/ScorerTimeHUD.h"
#include "game/online/InGameState_Net.h"
#include "game/online/LineupExchange.h"
#include "game/online/NetLink.h"
#include "game/online/NetworkCharacterSoccer.h"
#include "game/online/Scenes.h"
#include "game/online/Sphere_Net.h"
#include "game/players/MatchStats.h"
#include "game/players/UserBot.h"
#include "platform/core/Engine.h"
#include "platform/net/NetView.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Elements.h"
#include "platform/ui/HitTarget.h"

namespace sim {

namespace {

using Clock = std::chrono::steady_clock;
using platform::core::GameObject;
using platform::core::Scene;
using platform::core::Vec2;

// mkdtemp replaces the six X in the string's own buffer and creates the folder under that name, so
// processes running side by side each get their own.
std::filesystem::path freshDataDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "eleven-sim-XXXXXX").string();
  if (!mkdtemp(templ.data())) throw std::runtime_error("cannot create a temporary data folder");
  return templ;
}

// Presses controls the way a finger does: down on the control's rectangle for one frame,
// lifted the next.
class Finger {
 public:
  void tap(Vec2 at) { pending_.push_back(at); }
  // Stays true until the lift has been handed out, so a caller that waits for it cannot queue a
  // new move in the middle of a press.
  bool busy() const { return !pending_.empty() || down_; }
  // Call once per frame. Two queued taps A and B come out as A down, A up, B down, B up, and then
  // frames without a finger.
  platform::input::DeviceFrame next() {
    platform::input::DeviceFrame f;
    if (down_) {
      // The lift repeats the position of the press; at_ must not move to the next queued tap
      // before this frame is out.
      f.fingers.push_back({1, at_, false});
      down_ = false;
    } else if (!pending_.empty()) {
      at_ = pending_.front();
      pending_.pop_front();
      f.fingers.push_back({1, at_, true});
      down_ = true;
    }
    return f;
  }

 private:
  std::deque<Vec2> pending_;
  Vec2 at_{0.0f};
  bool down_ = false;
};

// The object must carry a RectPlacement. A rectangle at x 100 with width 40 gives x 120.
Vec2 centre(const GameObject& o, const platform::core::Screen& screen) {
  auto r = o.getComponent<platform::ui::RectPlacement>()->screenRect(screen);
  return {r.x + r.w / 2, r.y + r.h / 2};
}

// The drop-down that offers `option`, and that option's index.
platform::ui::Dropdown* dropdownWith(Scene& s, const std::string& option, int& index) {
  // The text must match exactly, and the first drop-down holding it wins. index is written only on
  // a match, so it means nothing after a null result.
  for (auto* d : s.findObjectsOfType<platform::ui::Dropdown>()) {
    const auto& opts = d->options();
    for (std::size_t i = 0; i < opts.size(); ++i)
      if (opts[i].text == option) {
        index = static_cast<int>(i);
        return d;
      }
  }
  return nullptr;
}

// The screen's online play control: an active touchable control named for playing.
GameObject* playControl(Scene& s) {
  // The order of the scene's objects decides, not the order of the names: the first touchable
  // object bearing any of the three names is returned.
  for (auto* h : s.findObjectsOfType<platform::ui::HitTarget>()) {
    const std::string& n = h->gameObject().name();
    if (n == "PlayOnline" || n == "PlayMulti" || n == "Play") return &h->gameObject();
  }
  return nullptr;
}

}  // namespace

// Options start from the defaults in OnlineOptions, and a flag given twice keeps its last value.
// Nothing is started here, so a bad argument costs no engine or folder.
OnlineOptions parseOnlineOptions(const std::vector<std::string>& args) {
  OnlineOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Steps i onto the value, so the loop goes on with the flag after it. The reference a still
    // names the flag, which the error text relies on.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
      return args[++i];
    };
    if (a == "--server") {
      o.server = value();
      // The address is parsed only to refuse a malformed one early; the text itself is kept and
      // handed on to chooseService later.
      platform::net::ServiceAddress address;
      std::string error;
      if (!platform::net::ServiceAddress::parse(o.server, address, error)) throw std::invalid_argument(error);
    } else if (a == "--nation")
      o.nation = value();
    else if (a == "--formation")
      o.formation = value();
    else if (a == "--seed")
      o.seed = std::stoull(value());
    else if (a == "--data-dir")
      o.dataDir = value();
    else if (a == "--json")
      o.json = true;
    else if (a == "--timeout")
      o.timeoutSeconds = std::stod(value());
    else if (a == "--connect-timeout")
      o.connectTimeout = std::stod(value());
    else if (a == "--user") {
      const std::string& v = value();
      if (v != "bot") throw std::invalid_argument("--user is bot, not '" + v + "'");
      o.play = true;
    } else if (a == "--half-seconds") {
      o.halfSeconds = std::stof(value());
      // Written as a negated comparison so that NaN, which stof accepts, is refused as well.
      if (!(o.halfSeconds >= 2.0f)) throw std::invalid_argument("--half-seconds needs at least 2");
    } else if (a == "--speed") {
      o.speed = std::stod(value());
      // Zero itself is refused, since the pacing divides by the speed; NaN fails both comparisons
      // and is refused too.
      if (!(o.speed > 0.0 && o.speed <= 20.0)) throw std::invalid_argument("--speed is from 0 to 20");
    } else if (a == "--match-timeout")
      o.matchTimeoutSeconds = std::stod(value());
    else
      throw std::invalid_argument("unknown argument '" + a + "'");
  }
  return o;
}

// Runs in three stretches: the menu steps, the wait for both sides in the match scene, and, with
// play set, the match itself. game stays null through the first two and switches the loop over to
// the third.
OnlineReport playOnline(const OnlineOptions& options) {
  OnlineReport report;
  // Set only when the folder was created here; the clean-up at the end goes by it, so a folder
  // named by the caller is never deleted.
  std::filesystem::path made;
  try {
    std::filesystem::path dir = options.dataDir;
    if (dir.empty()) dir = made = freshDataDir();
    app::Bootstrap boot({dir, {}, options.seed});
    auto& engine = boot.engine();
    auto& store = boot.store();
    namespace keys = league::keys;
    // The settings, the service and the connect time-out go in before the first scene is loaded,
    // so that they are in place when its objects start.
    store.setInt(keys::Multi, 1);
    if (options.halfSeconds > 0) store.setFloat(keys::MatchHalfSeconds, options.halfSeconds);
    if (!options.server.empty()) boot.network().setService(app::chooseService(store, options.server));
    boot.network().clientSettings().connectTimeout = options.connectTimeout;
    int builds = 0;  // scenes built; a failure builds the pre-match screen anew
    // Registered before the first load, so Setting_Team's own first build counts as 1 and any
    // figure above that means another scene was built.
    engine.onSceneLoaded([&builds](Scene&) { ++builds; });
    if (!engine.loadSceneNow(online::kSettingTeam)) throw std::runtime_error("no scene Setting_Team");

    // What the process sees, taken on every frame of the match scene while both users are
    // in it: the first process to finish leaves the room, which takes its objects away and
    // may hand the other the master's part before that one reports.
    auto snapshot = [&] {
      // Each call overwrites the last one, and the object list is cleared first, so the report
      // holds a single moment. Names and positions are copied and outlive the scene.
      Scene* s = engine.scene();
      report.scene = s ? s->name() : "";
      const auto& client = boot.network().client();
      report.room = client.roomName();
      report.master = client.isMaster();
      report.local = store.getString(keys::Local);
      report.visit = store.getString(keys::Visit);
      report.lineups = online::lineUpStoreOf(engine).read();
      report.objects.clear();
      if (s)
        for (auto* v : s->findObjectsOfType<platform::net::NetView>())
          if (!v->templateName.empty())
            report.objects.push_back({v->gameObject().name(), v->gameObject().tag(), v->viewId, v->isMine(),
                                      v->gameObject().transform().position()});
    };

    Finger finger;
    enum class Step { Nation, Formation, Play, Waiting } step = Step::Nation;
    // Also delays the first move, so the freshly loaded screen runs some frames before it is
    // touched.
    int wait = 10;  // frames between the bot's moves, for the screen to answer
    bool leftScreen = false;
    const auto started = Clock::now();
    // Time of the first frame with both users and all players present. It is never reset, so the
    // settling time runs from there even if the other user leaves.
    std::optional<Clock::time_point> arrived;
    // The match, once reached (with --user bot).
    online::InGameState_Net* game = nullptr;
    Scene* matchScene = nullptr;
    bool ended = false;
    // own, lastPos and still run in parallel: the same index is the same player in all three.
    std::vector<GameObject*> own;
    std::vector<platform::core::Vec3> lastPos;
    std::vector<double> still;
    double simSeconds = 0, nextSample = 0;
    std::uint64_t sentAtStart = 0, receivedAtStart = 0;
    double delaySum = 0;
    std::int64_t delayCount = 0;
    const float dt = 1.0f / 60.0f;
    auto paceStart = Clock::now();
    while (true) {
      boot.frame(finger.next(), dt);
      simSeconds += dt;
      if (game) {
        // Playing runs at the chosen pace: the other phone and the network run on wall time.
        const double wall = std::chrono::duration<double>(Clock::now() - paceStart).count();
        // Simulated time is turned into wall time by the speed. At speed 2, 10 simulated seconds
        // should take 5 wall seconds; if only 4.9 have passed, the loop sleeps 0.1. When it is
        // behind it does not sleep, and so catches up.
        const double ahead = simSeconds / options.speed - wall;
        if (ahead > 0) std::this_thread::sleep_for(std::chrono::duration<double>(ahead));
      } else {
        // Menu frames advance 1/60 s each but sleep only 2 ms, so the screens run faster than real
        // time while the network still gets some wall time.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      Scene* s = engine.scene();
      if (!s) throw std::runtime_error("no scene");
      // A new scene may be built where the old one was: the name tells them apart as well.
      if (game && (ended || s != matchScene || s->name() != online::kFootballNet ||
                   online::InGameState_Net::Instance(*s) != game)) {
        if (!ended) report.error = "the match scene closed before full time; now in " + s->name();
        break;
      }
      if (game) {
        auto& m = report.match;
        ++m.frames;
        m.simSeconds += dt;
        // Kick-offs, set pieces and other states are left out, so players who rightly stand there
        // do not add to the stillness.
        if (game->state == match::InGameState::PLAYING) {
          for (std::size_t i = 0; i < own.size(); ++i) {
            const platform::core::Vec3 p = own[i]->transform().position();
            const platform::core::Vec3 d = p - lastPos[i];
            lastPos[i] = p;
            // Only the ground plane counts. The limit is a squared distance: 1e-6 is 0.001 units
            // per frame, or 0.06 units per second at 60 frames. One larger step puts the player's
            // count back to zero.
            still[i] = d.x * d.x + d.z * d.z < 1e-6f ? still[i] + dt : 0.0;
            if (still[i] > m.longestStill) {
              m.longestStill = still[i];
              m.longestStillWho = own[i]->name();
            }
          }
          // Four samples per simulated second, so a higher speed spreads them closer in wall time
          // but not in match time.
          if (simSeconds >= nextSample) {
            nextSample = simSeconds + 0.25;
            auto* ball = game->ball();
            report.ownerSamples.emplace_back(boot.network().client().networkTime(),
                                             ball && ball->owner ? ball->owner->name() : std::string());
            for (auto* c : s->findObjectsOfType<online::NetworkCharacterSoccer>())
              if (c->enabled && c->buffer.m_TimestampCount > 0) {
                delaySum += c->displayDelay;
                // Counted per character and sample: eleven such characters sampled four times add
                // 44, and the mean is taken over those.
                ++delayCount;
                report.displayDelayMax = std::max(report.displayDelayMax, c->displayDelay);
              }
          }
        }
        if (std::chrono::duration<double>(Clock::now() - started).count() > options.matchTimeoutSeconds) {
          report.error = "the match did not end in time; state " +
                         std::to_string(static_cast<int>(game->state)) + ", minute " +
                         std::to_string(game->scorerTime ? game->scorerTime->minutes : -1);
          break;
        }
        // From here on a match frame is done; the menu steps and the time limit for getting in
        // below no longer apply.
        continue;
      }
      const auto& screen = engine.screen();
      if (s->name() != online::kSettingTeam) leftScreen = true;
      // Two signs are needed. leftScreen notices a return from another scene; builds notices the
      // screen being rebuilt under the same name, when no frame ever saw a different one.
      if ((leftScreen || builds > 1) && s->name() == online::kSettingTeam) {
        report.error = "back on Setting_Team: the online match could not be reached (see the log)";
        break;
      }
      if (s->name() == online::kFootballNet) {
        std::size_t all = 0;
        // Only views with a template name count, the same ones the snapshot lists. Two sides of
        // eleven make the 22 asked for below.
        for (auto* v : s->findObjectsOfType<platform::net::NetView>()) all += !v->templateName.empty();
        const bool together = boot.network().client().playerCount() == 2;
        // Both sides (the ball is part of the scene).
        if (together && all >= 22) {
          if (!arrived) arrived = Clock::now();
          snapshot();
        }
        if (options.play && !matchScene) {
          // The bot plays this phone's side; the controller hands it the side at its set-up.
          matchScene = s;
          if (auto* cam = s->findWithTag("MainCamera")) {
            cam->addComponent<players::UserBot>();
            s->createObject("MatchStats").addComponent<players::MatchStats>();
            s->awakePending();
          }
        }
        auto* controller = online::InGameState_Net::Instance(*s);
        // Needs arrived as well as a finished set-up, so there is at least one full snapshot, with
        // room and role, before the match is measured.
        if (options.play && controller && controller->setUpDone() && arrived) {
          report.reached = true;
          game = controller;
          std::fprintf(stderr, "eleven-sim: playing the online match in room %s as %s\n", report.room.c_str(),
                       report.master ? "master" : "other");
          game->onEnded = [&, s] {  // the scene pointer by value: this runs frames later
            ended = true;
            auto& m = report.match;
            // The results are taken inside the callback because the scene may be gone by the time
            // the loop looks again; after it, the loop leaves without reading game.
            m.scorePlayer = game->score_player;
            m.scoreVisiting = game->score_visiting;
            m.ended = "full_time";
            for (const auto& g : game->goals) m.goals.push_back({g.minute, g.masterSide, g.scorer});
            if (auto* stats = s->findObjectOfType<players::MatchStats>()) {
              for (int i = 0; i < 2; ++i) {
                m.shots[i] = stats->shots[i];
                m.passes[i] = stats->passes[i];
              }
              m.throwIns = stats->throwIns;
              m.corners = stats->corners;
              m.goalKicks = stats->goalKicks;
              m.possessionPlayer = stats->possessionPlayer();
            }
            report.played = true;
          };
          for (auto* o : s->findAllWithTag(game->Player_tag_name)) own.push_back(o);
          for (auto* o : own) lastPos.push_back(o->transform().position());
          still.assign(own.size(), 0.0);
          // Both clocks start together. The menus ran ahead of wall time, and without the reset
          // the first match frame would sleep off that whole lead.
          simSeconds = 0;
          paceStart = Clock::now();
          // The client's counters are running totals, so the traffic of the menus and the joining
          // is subtracted through these two values.
          sentAtStart = boot.network().client().bytesSent();
          receivedAtStart = boot.network().client().bytesReceived();
          continue;
        }
        // Done once the scene held still for a while, or when the other user, done
        // before, has left.
        if (!options.play && arrived &&
            (!together ||
             std::chrono::duration<double>(Clock::now() - *arrived).count() >= options.settleSeconds)) {
          report.reached = true;
          break;
        }
      }
      // Reached only while game is null, so it limits the way into the match and not the match.
      if (std::chrono::duration<double>(Clock::now() - started).count() > options.timeoutSeconds) {
        report.error = "timed out in " + s->name();
        break;
      }
      // wait counts down only while the finger is idle. After a tap the press frame is skipped,
      // and the next move comes on the tenth pass from the lift onwards.
      if (finger.busy() || --wait > 0) continue;
      wait = 10;
      int index = 0;
      switch (step) {
        case Step::Nation:
        case Step::Formation: {
          const std::string& want = step == Step::Nation ? options.nation : options.formation;
          // Looked up afresh for each move, so no pointer is kept across frames in which the
          // screen may rebuild its controls.
          auto* d = dropdownWith(*s, want, index);
          if (!d) throw std::runtime_error("the screen offers no \"" + want + "\"");
          // A choice takes up to three moves: tap the closed list open, tap the item, then see the
          // value match and go on. A value that already matches needs no tap, and a tap that had
          // no effect is simply tried again.
          if (d->value() == index) {
            step = step == Step::Nation ? Step::Formation : Step::Play;
          } else if (!d->isOpen()) {
            finger.tap(centre(d->gameObject(), screen));
          } else {
            finger.tap(centre(*d->items()[static_cast<std::size_t>(index)], screen));
          }
          break;
        }
        case Step::Play:
          if (auto* play = playControl(*s)) {
            finger.tap(centre(*play, screen));
            // Nothing more is pressed after this; the scene checks above or the time limit end the
            // loop.
            step = Step::Waiting;
          } else {
            throw std::runtime_error("the screen has no play control");
          }
          break;
        case Step::Waiting:
          break;
      }
    }

    if (ended) {
      // The last calls (the end of the match, leaving the room) go out before the process ends.
      for (int i = 0; i < 30; ++i) {
        // Thirty turns of 10 ms, about 0.3 s. Only the network client is served; no further frame
        // is run.
        boot.network().client().service();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    // Without a moment when both sides were present, the report shows the state in which the run
    // stopped. Otherwise the last full snapshot is kept.
    if (!arrived) snapshot();
    // game serves only as a flag here, because the match scene may already be closed. What is
    // needed is fetched from the current scene.
    if (game) {
      Scene* s = engine.scene();
      report.scene = s ? s->name() : "";
      report.match.wallSeconds = std::chrono::duration<double>(Clock::now() - paceStart).count();
      // The floor of a millisecond keeps the two divisions below finite.
      const double wall = std::max(report.match.wallSeconds, 1e-3);
      const auto& c = boot.network().client();
      report.sentPerSecond = double(c.bytesSent() - sentAtStart) / wall;
      report.receivedPerSecond = double(c.bytesReceived() - receivedAtStart) / wall;
      report.displayDelayMean = delayCount ? delaySum / double(delayCount) : 0.0;
      if (s)
        if (auto* link = online::NetLink::of(*s)) {
          for (const auto& [name, t] : link->sent) report.kinds.push_back({name, t.calls, t.bytes});
          report.records = {"records", link->records.calls, link->records.bytes};
        }
    }
  } catch (const std::exception& e) {
    // Values gathered before the exception stay in the report; the traffic rates and kinds, worked
    // out last, stay empty.
    report.error = e.what();
  }
  std::error_code ec;
  // Comes after the try block, whose end has destroyed the engine and store that use the folder.
  // The error_code form keeps a failed removal from throwing.
  if (!made.empty()) std::filesystem::remove_all(made, ec);
  return report;
}

std::string reportText(const OnlineReport& r) {
  std::string out = fmt::format("scene {}\nroom {}\nrole {}\nLocal {}\nVisit {}\n", r.scene, r.room,
                                r.master ? "master" : "other", r.local, r.visit);
  for (std::size_t i = 0; i < r.lineups.size(); ++i) {
    const auto& l = r.lineups[i];
    out += fmt::format("lineup {}: {} {} {}\n", i, l.name.value_or("null"), l.tactic.value_or("null"),
                       l.playerNums ? online::numbersText(*l.playerNums) : "null");
  }
  out += fmt::format("objects {}\n", r.objects.size());
  for (const auto& o : r.objects)
    out += fmt::format("  {} {} id {} {} at {:.1f} {:.1f} {:.1f}\n", o.name, o.tag, o.id,
                       o.mine ? "mine" : "theirs", o.position.x, o.position.y, o.position.z);
  // A match broken off after its first sample is summed up too, not only one played to the end.
  if (r.played || !r.ownerSamples.empty()) out += summaryText(r.match);
  if (!r.error.empty()) out += "error " + r.error + "\n";
  return out;
}

std::string reportJson(const OnlineReport& r) {
  nlohmann::json j;
  j["reached"] = r.reached;
  j["scene"] = r.scene;
  j["room"] = r.room;
  j["master"] = r.master;
  j["local"] = r.local;
  j["visit"] = r.visit;
  j["lineups"] = nlohmann::json::array();
  // A member left null in the store is null here too.
  auto orNull = [](const auto& v) { return v ? nlohmann::json(*v) : nlohmann::json(nullptr); };
  for (const auto& l : r.lineups)
    j["lineups"].push_back(
        {{"name", orNull(l.name)}, {"tactic", orNull(l.tactic)}, {"playerNums", orNull(l.playerNums)}});
  j["objects"] = nlohmann::json::array();
  for (const auto& o : r.objects)
    j["objects"].push_back({{"name", o.name},
                            {"tag", o.tag},
                            {"id", o.id},
                            {"mine", o.mine},
                            {"position", {o.position.x, o.position.y, o.position.z}}});
  if (!r.error.empty()) j["error"] = r.error;
  if (r.played || !r.ownerSamples.empty()) {
    // The match's own report, with the room and the role.
    nlohmann::json m = nlohmann::json::parse(summaryJson(r.match));
    m["room"] = r.room;
    m["role"] = r.master ? "master" : "other";
    m["scene"] = r.scene;
    m["played"] = r.played;
    if (!r.error.empty()) m["error"] = r.error;
    nlohmann::json kinds = nlohmann::json::object();
    for (const auto& k : r.kinds) kinds[k.name] = {{"calls", k.calls}, {"bytes", k.bytes}};
    m["network"] = {{"bytes_sent_per_second", r.sentPerSecond},
                    {"bytes_received_per_second", r.receivedPerSecond},
                    {"calls", kinds},
                    {"records", {{"count", r.records.calls}, {"bytes", r.records.bytes}}},
                    {"display_delay_mean", r.displayDelayMean},
                    {"display_delay_max", r.displayDelayMax}};
    m["owner_samples"] = nlohmann::json::array();
    for (const auto& [t, who] : r.ownerSamples) m["owner_samples"].push_back({t, who});
    return m.dump(2) + "\n";
  }
  return j.dump(2) + "\n";
}

namespace {
// Returns 2 for bad arguments and 1 for a run that failed. With the bot, success needs a match
// played to full time and no error; without it, reaching the match scene is enough. The report is
// printed in either case.
int runOnlineMode(const std::vector<std::string>& args) {
  OnlineOptions o;
  try {
    o = parseOnlineOptions(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "eleven-sim online: %s\n%s", e.what(), ModeRegistry::help().c_str());
    return 2;
  }
  OnlineReport r = playOnline(o);
  std::fputs((o.json ? reportJson(r) : reportText(r)).c_str(), stdout);
  if (o.play) return r.played && r.error.empty() ? 0 : 1;
  return r.reached ? 0 : 1;
}
}  // namespace

// Registration happens while the program's statics are initialised, before main. The macro pastes
// the function's name into a variable name, so it must be a plain identifier.
ELEVEN_SIM_MODE("online", runOnlineMode,
                "[--server HOST:PORT] [--nation N] [--formation F] [--seed N] [--data-dir DIR] [--json] "
                "[--user bot [--half-seconds S] [--speed X] [--match-timeout S]]: "
                "goes from Setting_Team through the waiting window into Football_Net and reports the room, "
                "the role, both lineups and the networked objects; with --user bot plays the whole match "
                "and reports it as `match` does, with the room and the role");

}  // namespace sim
