#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "app/scenes/FixedStepper.h"
#include "platform/core/Engine.h"
#include "platform/render/Audio.h"
#include "platform/render/Devices.h"
#include "platform/render/ImGuiGui.h"
#include "platform/render/Renderer.h"

namespace app {

// The game's command line.
struct Options {
  std::string dataDir;
  std::string scene = "Start";  // the title screen, then the menu
  int width = 1280, height = 720;
  bool fullscreen = false;
  int frames = -1;  // quit after this many frames; -1 runs until the window closes
  std::string screenshot;
  bool fixedDt = false;
  std::uint64_t seed = 1;
  float volume = -1.0f;  // 0..1; below 0: the stored volume (0.8 at first)
  bool vsync = true;
  bool demo = false;          // the user-side bot plays the match
  std::string server;         // room service "HOST:PORT" or "default"; empty: the stored one
  bool finishFrames = false;  // wait for the GPU every frame (honest timings in benchmarks)
  bool help = false;

  // Parses argv; false with a message in `error` for an unknown option or a bad value.
  static bool parse(int argc, char** argv, Options& out, std::string& error);
  static const char* usage();
};

// The window and everything that talks to the person: the GL context, the renderer, the
// immediate-mode pass, the devices and the sound. It presents an engine's scene after each
// simulated frame and owns none of the game's state.
class GameWindow {
 public:
  struct Timing {
    double simulation = 0, drawing = 0, total = 0;  // seconds summed over frames
    std::int64_t frames = 0;
  };

  // Throws std::runtime_error when no window or GL context can be made.
  explicit GameWindow(const Options& options);
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // Installs the window's hooks on the engine (screen size) before the first scene loads.
  void attach(platform::core::Engine& engine);
  // One frame: events, input, a simulation step, drawing, the overlay, sounds, swap.
  // False once the person closed the window or the engine asked to quit.
  bool frame(platform::core::Engine& engine);
  // Frames until quit or the --frames count; writes the --screenshot after the last one.
  int run(platform::core::Engine& engine);
  // A frame that only clears and swaps (the cost floor of the platform).
  void emptyFrame();

  // Keeps a copy of the next frame drawn (read before it is presented).
  void keepNextFrame() { keepNext_ = true; }
  // The kept frame as RGBA rows from the top; false when none was kept.
  bool readPixels(std::vector<std::uint8_t>& rgba, int& w, int& h) const;
  // Writes the kept frame as PNG.
  bool screenshot(const std::string& pngPath);

  platform::render::Renderer& renderer() { return *renderer_; }
  platform::render::Audio& audio() { return *audio_; }
  platform::render::Devices& devices() { return devices_; }
  platform::render::ImGuiGui& gui() { return *gui_; }
  SDL_Window* window() const { return window_; }
  const Timing& timing() const { return timing_; }
  bool paused() const { return paused_; }
  platform::core::Screen screen() const;

 private:
  void syncScreen(platform::core::Engine& engine);
  void toggleFullscreen();
  void grab();
  // Frees the presenter, the context and the window and leaves SDL's subsystems.
  void release();

  Options options_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::unique_ptr<platform::render::Renderer> renderer_;
  std::unique_ptr<platform::render::ImGuiGui> gui_;
  std::unique_ptr<platform::render::Audio> audio_;
  platform::render::Devices devices_;
  Timing timing_;
  std::uint64_t lastTicks_ = 0;
  FixedStepper stepper_;
  bool paused_ = false, minimised_ = false, quit_ = false;
  std::vector<std::uint8_t> pixels_;
  int keptW_ = 0, keptH_ = 0;
  bool kept_ = false, keepNext_ = false;
};

// A small scene of the renderer's own: both sides lined up on the pitch, the ball, the marker
// and a match-like interface, for looking at the art without the match.
void registerShowcase(platform::core::Engine& engine);
// The animation clock for engines that do not come with the game's bootstrap.
void installShowcaseSystems(platform::core::Engine& engine);
inline constexpr const char* kShowcaseScene = "Showcase";

}  // namespace app
