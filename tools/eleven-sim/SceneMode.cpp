// eleven-sim --scene NAME --frames N [--seed N] [--data-dir DIR] [--dt SECONDS]
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "Modes.h"
#include "app/scenes/Bootstrap.h"
#include "game/match/InGameState_Script.h"
#include "game/match/ScorerTimeHUD.h"
#include "game/match/Sphere.h"
#include "platform/os/Log.h"

namespace sim {

namespace {

// Takes the text only as a whole. For "12x" the parse stops at the x, short of the end, and is
// refused; so are an empty text, a leading space or plus sign, a value too large for T, and a
// minus sign when T is unsigned.
template <class T>
T number(const std::string& flag, const std::string& text) {
  T v{};
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size())
    throw std::runtime_error(flag + " needs a number, got '" + text + "'");
  return v;
}

std::filesystem::path freshDataDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "eleven-sim-XXXXXX").string();
  if (!mkdtemp(templ.data())) throw std::runtime_error("cannot create a temporary data folder");
  return templ;
}

}  // namespace

// Bad arguments leave as exceptions carrying the help text; only an unknown scene name gives the
// exit code 2.
int runSceneMode(const std::vector<std::string>& args) {
  std::string sceneName;
  // Minus one stands for not given. Zero is allowed and reports the scene as loaded, without a
  // frame run.
  long frames = -1;
  std::uint64_t seed = 1;
  float dt = 1.0f / 60.0f;
  std::filesystem::path dataDir;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::runtime_error(a + " needs a value\n" + ModeRegistry::help());
      return args[++i];
    };
    if (a == "--scene")
      sceneName = value();
    else if (a == "--frames")
      frames = number<long>(a, value());
    else if (a == "--seed")
      seed = number<std::uint64_t>(a, value());
    else if (a == "--data-dir")
      dataDir = value();
    else if (a == "--dt")
      dt = std::stof(value());
    else if (a == "--help" || a == "-h") {
      // Ends the parse at once: arguments after it are not looked at, while a bad one before it
      // has already thrown.
      std::fputs(ModeRegistry::help().c_str(), stdout);
      return 0;
    } else
      throw std::runtime_error("unknown argument '" + a + "'\n" + ModeRegistry::help());
  }
  // Checked before the data folder is made, so a wrong command line leaves nothing on disk.
  if (sceneName.empty() || frames < 0) throw std::runtime_error(ModeRegistry::help());
  // The negated form refuses NaN as well as zero and negative steps.
  if (!(dt > 0.0f)) throw std::runtime_error("--dt must be positive");
  // Without --data-dir a run gets a folder of its own, so that it never touches the
  // player's campaign.
  if (dataDir.empty()) dataDir = freshDataDir();

  app::Bootstrap boot({dataDir, {}, seed});
  auto& engine = boot.engine();
  if (!engine.loadSceneNow(sceneName)) {
    std::fprintf(stderr, "eleven-sim: no scene named '%s'\n", sceneName.c_str());
    return 2;
  }
  // Holds no fingers and is reused unchanged, so the scene runs without any input.
  platform::input::DeviceFrame idle;
  for (long f = 0; f < frames; ++f) boot.frame(idle, dt);

  // Asked for again after the frames, since the scene may have changed while they ran; the printed
  // name is the last one.
  auto* scene = engine.scene();
  // The seconds are simulated, not measured: 600 frames at 1/60 print 10.00.
  std::printf("scene %s frames %ld seconds %.2f seed %llu\n", scene ? scene->name().c_str() : "-", frames,
              double(frames) * dt, static_cast<unsigned long long>(seed));
  if (scene) {
    // These lines appear only when the final scene has this match controller; other scenes print
    // just the first line and the object count.
    if (auto* game = match::InGameState_Script::of(*scene)) {
      const auto* clock = game->scorerTime;
      std::printf("state %d clock %s score %d - %d period %d\n", static_cast<int>(game->state),
                  clock ? match::ScorerTimeHUD::format(clock->minutes, clock->seconds).c_str() : "--:--",
                  game->score_player, game->score_visiting, game->bFirstHalf);
      if (auto* ball = game->sphere) {
        auto p = ball->transform().position();
        std::printf("ball %.2f %.2f %.2f owner %s\n", p.x, p.y, p.z,
                    ball->owner ? ball->owner->name().c_str() : "-");
      }
    }
    std::printf("objects %zu\n", scene->objects().size());
  }
  return 0;
}

}  // namespace sim
