// bench-match: whole offline matches played headless by the user-side bot, timed.
//
//   bench-match [SEEDS] [FIRST_SEED]      (default 5 matches from seed 1)
//
// For each match it prints the simulated and wall seconds, their ratio, and where the wall
// time of a frame goes: the physics step (with the game's physics-step callbacks), the game's
// per-frame and late steps, the animation clocks, the end of the frame and the overlay pass. Two probe
// behaviours, one before and one after every object of the scene, mark the phase boundaries.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <fmt/format.h>

#include "app/scenes/Bootstrap.h"
#include "app/scenes/FootballMatchScene.h"
#include "league/SettingsKeys.h"
#include "league/SquadData.h"
#include "league/lineUps.h"
#include "match/InGameState_Script.h"
#include "match/Sphere.h"
#include "platform/os/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Gui.h"
#include "players/UserBot.h"

namespace {

using Clock = std::chrono::steady_clock;
double now() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

struct Marks {
  double updateStart = 0, updateEnd = 0, lateStart = 0, lateEnd = 0;
};

class Probe : public platform::core::Behaviour {
 public:
  Probe(Marks& m, bool first) : m_(m), first_(first) {}
  void update() override { (first_ ? m_.updateStart : m_.updateEnd) = now(); }
  void lateUpdate() override { (first_ ? m_.lateStart : m_.lateEnd) = now(); }

 private:
  Marks& m_;
  bool first_;
};

class NullGui : public platform::ui::Gui {
 public:
  void beginArea(const Rect&) override {}
  void endArea() override {}
  void label(std::string_view) override {}
  void label(const Rect&, std::string_view) override {}
  bool button(std::string_view) override { return false; }
  bool button(const Rect&, std::string_view) override { return false; }
  std::string textField(std::string_view, const std::string& t, int) override { return t; }
  void space(float) override {}
  void beginScrollView(std::string_view, const Rect&) override {}
  void endScrollView() override {}
  void bar(const Rect&, float, platform::core::Vec4) override {}
};

}  // namespace

int main(int argc, char** argv) {
  const int matches = argc > 1 ? std::atoi(argv[1]) : 5;
  const int first = argc > 2 ? std::atoi(argv[2]) : 1;
  platform::os::Log::setEcho(false);
  std::printf("%-5s %9s %8s %7s | ms/frame: %7s %7s %7s %7s %7s\n", "seed", "sim s", "wall s", "speed", "physics",
              "game", "anim", "end", "overlay");
  double totalSim = 0, totalWall = 0;
  for (int seed = first; seed < first + matches; ++seed) {
    auto dir = std::filesystem::temp_directory_path() / fmt::format("bench-match-{}-{}", ::getpid(), seed);
    std::filesystem::create_directories(dir);
    {
      app::Bootstrap boot(app::BootstrapOptions{dir, "", static_cast<std::uint64_t>(seed)});
      boot.ads().enabled = false;
      auto& store = boot.store();
      store.setString(league::keys::Local, "Viet Nam");
      store.setString(league::keys::Visit, "Japan");
      store.setString(league::keys::Information, "4-4-2");
      std::vector<std::int32_t> nums;
      for (const auto& t : league::loadTeams(boot.resources()).NationTeams)
        if (t.nation == "Viet Nam")
          for (const auto& m : t.players)
            if (nums.size() < 11) nums.push_back(m.number);
      league::lineUps().write({league::lineUp(nums, "Viet Nam", "4-4-2")});
      Marks marks;
      auto& engine = boot.engine();
      engine.registerScene("Bench_match", [&](platform::core::Scene& s) {
        s.createObject("ProbeFirst").addComponent<Probe>(marks, true);
        app::buildFootballMatch(s, app::MatchSceneOptions::fromStore(&store));
        auto& last = s.createObject("ProbeLast");
        last.addComponent<players::UserBot>();
        last.addComponent<Probe>(marks, false);
      });
      engine.loadSceneNow("Bench_match");
      auto* sc = engine.scene();
      auto* game = sc->findWithTag("MainCamera")->getComponent<match::InGameState_Script>();
      if (auto* ball = sc->findObjectOfType<match::Sphere>())
        if (auto* rb = ball->gameObject().getComponent<platform::physics::Rigidbody>(); rb && rb->mass() < 2.0f)
          rb->setMass(6.5f);  // see eleven-sim match: the throw forces need a heavy ball body
      NullGui gui;
      const float dt = 1.0f / 60.0f;
      double physics = 0, gameT = 0, anim = 0, late = 0, overlay = 0;
      long frames = 0;
      const double w0 = now();
      while (frames < 60L * 60 * 30) {
        const double t0 = now();
        boot.frame({}, dt);
        const double t1 = now();
        if (engine.scene() != sc || !engine.pendingScene().empty() || game->resultsRecorded()) break;
        sc->overlay(gui);
        const double t2 = now();
        physics += marks.updateStart - t0;
        gameT += marks.updateEnd - marks.updateStart + (marks.lateEnd - marks.lateStart);
        anim += marks.lateStart - marks.updateEnd;
        late += t1 - marks.lateEnd;
        overlay += t2 - t1;
        ++frames;
      }
      const double wall = now() - w0, sim = frames * dt;
      totalSim += sim;
      totalWall += wall;
      auto ms = [&](double t) { return frames ? t * 1000.0 / frames : 0.0; };
      std::printf("%-5d %9.1f %8.2f %6.0fx | ms/frame: %7.4f %7.4f %7.4f %7.4f %7.4f\n", seed, sim, wall, sim / wall,
                  ms(physics), ms(gameT), ms(anim), ms(late), ms(overlay));
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::printf("all   %9.1f %8.2f %6.0fx\n", totalSim, totalWall, totalSim / totalWall);
  std::printf("(physics includes the physics-step callbacks of the game; end = the end of the frame after the late steps)\n");
  return 0;
}
