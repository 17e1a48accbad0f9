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
#include "game/online/LineupExchange.h"
#include "game/online/Scenes.h"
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

std::filesystem::path freshDataDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "eleven-sim-XXXXXX").string();
  if (!mkdtemp(templ.data())) throw std::runtime_error("cannot create a temporary data folder");
  return templ;
}

// Presses controls the way a finger does: down on the control's rectangle for one frame,
// lifted the next.
class Finger {
 public:
  void tap(Vec2 at) {
    pending_.push_back(at);
  }
  bool busy() const { return !pending_.empty() || down_; }
  platform::input::DeviceFrame next() {
    platform::input::DeviceFrame f;
    if (down_) {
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

Vec2 centre(const GameObject& o, const platform::core::Screen& screen) {
  auto r = o.getComponent<platform::ui::RectPlacement>()->screenRect(screen);
  return {r.x + r.w / 2, r.y + r.h / 2};
}

// The drop-down that offers `option`, and that option's index.
platform::ui::Dropdown* dropdownWith(Scene& s, const std::string& option, int& index) {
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
  for (auto* h : s.findObjectsOfType<platform::ui::HitTarget>()) {
    const std::string& n = h->gameObject().name();
    if (n == "PlayOnline" || n == "PlayMulti" || n == "Play") return &h->gameObject();
  }
  return nullptr;
}

}  // namespace

OnlineOptions parseOnlineOptions(const std::vector<std::string>& args) {
  OnlineOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
      return args[++i];
    };
    if (a == "--server") {
      o.server = value();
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
    else
      throw std::invalid_argument("unknown argument '" + a + "'");
  }
  return o;
}

OnlineReport playOnline(const OnlineOptions& options) {
  OnlineReport report;
  std::filesystem::path made;
  try {
    std::filesystem::path dir = options.dataDir;
    if (dir.empty()) dir = made = freshDataDir();
    app::Bootstrap boot({dir, {}, options.seed});
    auto& engine = boot.engine();
    auto& store = boot.store();
    namespace keys = league::keys;
    store.setInt(keys::Multi, 1);
    if (!options.server.empty()) boot.network().setService(app::chooseService(store, options.server));
    boot.network().clientSettings().connectTimeout = options.connectTimeout;
    if (!engine.loadSceneNow(online::kSettingTeam)) throw std::runtime_error("no scene Setting_Team");

    Finger finger;
    enum class Step { Nation, Formation, Play, Waiting } step = Step::Nation;
    int wait = 10;  // frames between the bot's moves, for the screen to answer
    bool leftScreen = false;
    const auto started = Clock::now();
    std::optional<Clock::time_point> arrived;
    while (true) {
      boot.frame(finger.next(), 1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      Scene* s = engine.scene();
      if (!s) throw std::runtime_error("no scene");
      const auto& screen = engine.screen();
      if (s->name() != online::kSettingTeam) leftScreen = true;
      if (leftScreen && s->name() == online::kSettingTeam) {
        report.error = "back on Setting_Team: the online match could not be reached (see the log)";
        break;
      }
      if (s->name() == online::kFootballNet) {
        int mine = 0, all = 0;
        for (auto* v : s->findObjectsOfType<platform::net::NetView>())
          if (!v->templateName.empty()) {
            ++all;
            mine += v->isMine();
          }
        if (all >= 23 && !arrived) arrived = Clock::now();
        if (arrived && std::chrono::duration<double>(Clock::now() - *arrived).count() >= options.settleSeconds) {
          report.reached = true;
          break;
        }
      }
      if (std::chrono::duration<double>(Clock::now() - started).count() > options.timeoutSeconds) {
        report.error = "timed out in " + s->name();
        break;
      }
      if (finger.busy() || --wait > 0) continue;
      wait = 10;
      int index = 0;
      switch (step) {
        case Step::Nation:
        case Step::Formation: {
          const std::string& want = step == Step::Nation ? options.nation : options.formation;
          auto* d = dropdownWith(*s, want, index);
          if (!d) throw std::runtime_error("the screen offers no \"" + want + "\"");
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
            step = Step::Waiting;
          } else {
            throw std::runtime_error("the screen has no play control");
          }
          break;
        case Step::Waiting:
          break;
      }
    }

    Scene* s = engine.scene();
    report.scene = s ? s->name() : "";
    const auto& client = boot.network().client();
    report.room = client.roomName();
    report.master = client.isMaster();
    report.local = store.getString(keys::Local);
    report.visit = store.getString(keys::Visit);
    report.lineups = online::lineUpStoreOf(engine).read();
    if (s)
      for (auto* v : s->findObjectsOfType<platform::net::NetView>())
        if (!v->templateName.empty())
          report.objects.push_back({v->gameObject().name(), v->gameObject().tag(), v->viewId, v->isMine(),
                                    v->gameObject().transform().position()});
  } catch (const std::exception& e) {
    report.error = e.what();
  }
  std::error_code ec;
  if (!made.empty()) std::filesystem::remove_all(made, ec);
  return report;
}

std::string reportText(const OnlineReport& r) {
  std::string out = fmt::format("scene {}\nroom {}\nrole {}\nLocal {}\nVisit {}\n", r.scene, r.room,
                                r.master ? "master" : "other", r.local, r.visit);
  for (std::size_t i = 0; i < r.lineups.size(); ++i) {
    const auto& l = r.lineups[i];
    out += fmt::format("lineup {}: {} {} {}\n", i, l.name, l.tactic, online::numbersText(l.playerNums));
  }
  out += fmt::format("objects {}\n", r.objects.size());
  for (const auto& o : r.objects)
    out += fmt::format("  {} {} id {} {} at {:.1f} {:.1f} {:.1f}\n", o.name, o.tag, o.id, o.mine ? "mine" : "theirs",
                       o.position.x, o.position.y, o.position.z);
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
  for (const auto& l : r.lineups)
    j["lineups"].push_back({{"name", l.name}, {"tactic", l.tactic}, {"playerNums", l.playerNums}});
  j["objects"] = nlohmann::json::array();
  for (const auto& o : r.objects)
    j["objects"].push_back({{"name", o.name},
                            {"tag", o.tag},
                            {"id", o.id},
                            {"mine", o.mine},
                            {"position", {o.position.x, o.position.y, o.position.z}}});
  if (!r.error.empty()) j["error"] = r.error;
  return j.dump(2) + "\n";
}

namespace {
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
  return r.reached ? 0 : 1;
}
}  // namespace

ELEVEN_SIM_MODE("online", runOnlineMode,
                "[--server HOST:PORT] [--nation N] [--formation F] [--seed N] [--data-dir DIR] [--json]: "
                "goes from Setting_Team through the waiting window into Football_Net and reports the room, "
                "the role, both lineups and the networked objects");

}  // namespace sim
