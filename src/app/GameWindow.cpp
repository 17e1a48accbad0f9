/*
 * Reads the command line and presents an engine in an SDL window with an OpenGL context.
 * Construction goes from video to window and context, then renderer, interface and audio, and
 * release() undoes it in reverse. run() attaches the engine and repeats frame(), which takes
 * events, steps the match, draws, plays sound and swaps buffers. A picture to be saved is asked
 * for before its frame, read back within it and written as PNG afterwards.
 */
#include "app/GameWindow.h"

#include "platform/net/NetSession.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <stb/stb_image_write.h>

#include "game/match/NetMesh.h"
#include "game/menus/ScreenFadeControl.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/os/ShareSheet.h"
#include "platform/render/Gl.h"

namespace app {

using Clock = std::chrono::steady_clock;

const char* Options::usage() {
  return "usage: eleven [options]\n"
         "  --data-dir DIR     folder for saved data (default $XDG_DATA_HOME/eleven)\n"
         "  --scene NAME       scene to start (default Start: the title, then the menu)\n"
         "  --window WxH       window size in points (default 1280x720)\n"
         "  --fullscreen       start fullscreen (F11 toggles)\n"
         "  --frames N         quit after N frames\n"
         "  --screenshot FILE  write the last frame as PNG\n"
         "  --fixed-dt         step 1/60 s per frame (repeatable runs)\n"
         "  --seed N           random seed of the match\n"
         "  --volume V         sound volume 0..1, kept for later runs (default 0.8)\n"
         "  --no-vsync         do not wait for the display\n"
         "  --demo             the computer plays the user's side too\n"
         "  --server HOST:PORT room service of online play, kept for later runs\n"
         "                     (\"default\": the local one, started in the game if need be)\n"
         "  --help             this text\n"
         "environment:\n"
         "  ELEVEN_ASSETS      the assets folder (squad data, clips); default: the assets installed\n"
         "                     beside the executable (../share/eleven/assets), else the source tree's\n"
         "  ELEVEN_FONT        the interface font (default DejaVu Sans)\n";
}

// Options are written to `o` as they are read, so a repeated one takes its last value and a
// failure may leave `o` partly filled. Parsing stops at the first mistake, with its message in
// `error`.
bool Options::parse(int argc, char** argv, Options& o, std::string& error) {
  // Moves `i` on to the value, so the main loop does not read it again as an option.
  auto value = [&](int& i, const char* name) -> const char* {
    if (i + 1 >= argc) {
      error = std::string(name) + " needs a value";
      return nullptr;
    }
    return argv[++i];
  };
  auto number = [&](const char* s, long long lo, long long hi, long long& out) {
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an old error would otherwise refuse a
    // good number. The `end == s` test below catches empty text.
    errno = 0;
    long long v = std::strtoll(s, &end, 10);
    if (errno || !end || *end || end == s || v < lo || v > hi) return false;
    out = v;
    return true;
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    const char* v = nullptr;
    long long n = 0;
    if (a == "--help" || a == "-h")
      o.help = true;
    else if (a == "--fullscreen")
      o.fullscreen = true;
    else if (a == "--fixed-dt")
      o.fixedDt = true;
    else if (a == "--no-vsync")
      o.vsync = false;
    else if (a == "--demo")
      o.demo = true;
    else if (a == "--data-dir") {
      if (!(v = value(i, "--data-dir"))) return false;
      o.dataDir = v;
    } else if (a == "--scene") {
      if (!(v = value(i, "--scene"))) return false;
      o.scene = v;
    } else if (a == "--window") {
      if (!(v = value(i, "--window"))) return false;
      std::string s = v;
      // The text is split at the first x: "1280x720" gives 1280 and 720. In "800x600x2" the second
      // part is "600x2", which number() refuses because it does not end after the digits.
      size_t x = s.find('x');
      long long w = 0, h = 0;
      if (x == std::string::npos || !number(s.substr(0, x).c_str(), 64, 16384, w) ||
          !number(s.substr(x + 1).c_str(), 64, 16384, h)) {
        error = "--window wants WIDTHxHEIGHT, e.g. 1280x720 (got \"" + s + "\")";
        return false;
      }
      o.width = int(w);
      o.height = int(h);
    } else if (a == "--frames") {
      if (!(v = value(i, "--frames"))) return false;
      if (!number(v, 0, 1LL << 40, n)) {
        error = std::string("--frames wants a whole number (got \"") + v + "\")";
        return false;
      }
      // Larger counts are accepted but capped to fit an int: 5000000000 becomes 1073741824.
      o.frames = int(std::min<long long>(n, 1 << 30));
    } else if (a == "--screenshot") {
      if (!(v = value(i, "--screenshot"))) return false;
      o.screenshot = v;
    } else if (a == "--seed") {
      if (!(v = value(i, "--seed"))) return false;
      char* end = nullptr;
      errno = 0;
      unsigned long long s = std::strtoull(v, &end, 10);
      // strtoull takes "-1" and wraps it to a huge value, so a leading minus is refused
      // separately.
      if (errno || !end || *end || end == v || v[0] == '-') {
        error = std::string("--seed wants a whole number (got \"") + v + "\")";
        return false;
      }
      o.seed = s;
    } else if (a == "--server") {
      if (!(v = value(i, "--server"))) return false;
      platform::net::ServiceAddress address;
      // Parsed only to report a bad address at once; the text itself is kept, for GameEngine to
      // use.
      if (!platform::net::ServiceAddress::parse(v, address, error)) return false;
      o.server = v;
    } else if (a == "--volume") {
      if (!(v = value(i, "--volume"))) return false;
      char* end = nullptr;
      float f = std::strtof(v, &end);
      // strtof also reads "nan"; the negated range test refuses it, since every comparison with
      // NaN is false.
      if (!end || *end || end == v || !(f >= 0.0f && f <= 1.0f)) {
        error = std::string("--volume wants a number from 0 to 1 (got \"") + v + "\")";
        return false;
      }
      o.volume = f;
    } else {
      error = "unknown option " + a;
      return false;
    }
  }
  return true;
}

GameWindow::GameWindow(const Options& options) : options_(options) {
  // The mouse is already one finger of the game's input: no synthetic touches from it. Touches
  // do make mouse events, so the immediate-mode screens answer fingers on phones; the game's
  // input skips those.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    // Copied before the offscreen attempt, whose own SDL calls could replace the message. That
    // attempt is made only for runs with a frame count.
    std::string why = SDL_GetError();
    // A run that ends by itself (--frames, screenshots in CI) can do without a display.
    if (options.frames < 0 || !SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen") ||
        SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
      throw std::runtime_error("cannot start video: " + why);
    SDL_Log("no display (%s): drawing offscreen", why.c_str());
  }
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // optional: no pads is fine

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // Desktop GL 3.3 core first, then GLES 3.0 (phones, some browsers and drivers).
  const int profiles[][3] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3}, {SDL_GL_CONTEXT_PROFILE_ES, 3, 0}};
  std::string why;
  for (auto& p : profiles) {
    // SDL wants the context attributes set before the window is created, so each profile gets a
    // new window and a failed one is destroyed.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, p[0]);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, p[1]);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, p[2]);
    window_ = SDL_CreateWindow("Eleven", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                               options.height, flags);
    if (!window_) {
      why = SDL_GetError();
      continue;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (context_) break;
    // Saved before the window is destroyed, as later SDL calls may change the error. After both
    // attempts fail, the message holds the last reason.
    why = SDL_GetError();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (!context_) {
    release();
    throw std::runtime_error("cannot create an OpenGL 3.3 or GLES 3.0 context: " + why);
  }
  SDL_GL_MakeCurrent(window_, context_);
  // The swap interval applies to the current context, so this must follow SDL_GL_MakeCurrent.
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  // A constructor that throws runs no destructor: what is built so far is freed here.
  try {
    std::string font = platform::render::findUiFont(true);
    if (font.empty())
      throw std::runtime_error("no interface font found (install fonts-dejavu-core or set ELEVEN_FONT)");
    renderer_ = std::make_unique<platform::render::Renderer>(font);
    gui_ =
        std::make_unique<platform::render::ImGuiGui>(window_, context_, platform::render::findUiFont(false));
    audio_ = std::make_unique<platform::render::Audio>();
  } catch (...) {
    release();
    throw;
  }
  // A negative volume means none was given; 0.8 is also the fallback in GameEngine::volume.
  audio_->setVolume(options.volume < 0.0f ? 0.8f : options.volume);
  // The match keeps each goal's net in its own component; the goal volume moves its vertices.
  renderer_->rules().netVertices = [](const platform::core::GameObject& o, platform::render::NetView& out) {
    auto* net = o.getComponent<match::NetMesh>();
    if (!net || net->vertices.empty()) return false;
    // These are pointers into the component, not copies, so they hold only while the net lives and
    // its vectors are not replaced.
    out.vertices = &net->vertices;
    out.indices = &net->triangles;
    return true;
  };
  renderer_->rules().screenTint = [](const platform::core::GameObject& o, platform::core::Vec4& tint) {
    auto* fade = o.getComponent<menus::ScreenFadeControl>();
    // Returning false leaves `tint` alone, so a fade that is disabled or has nothing to draw adds
    // no colour.
    if (!fade || !fade->enabled || !fade->drawsTint()) return false;
    tint = fade->tint();
    return true;
  };
  // Starts the clock here so that the first frame does not count the time spent building the
  // window.
  lastTicks_ = SDL_GetPerformanceCounter();
}

GameWindow::~GameWindow() { release(); }

// Also called from a constructor that failed half way, so each part may still be null. The
// renderer and interface go before the context, because GL objects can be freed only while it
// exists.
void GameWindow::release() {
  audio_.reset();
  gui_.reset();
  renderer_.reset();
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  context_ = nullptr;
  window_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

namespace {
// The drawable in pixels; `ww`, `wh` get the window's size in points.
platform::core::Screen screenOf(SDL_Window* window, int& ww, int& wh) {
  platform::core::Screen s;
  SDL_GL_GetDrawableSize(window, &s.width, &s.height);
  SDL_GetWindowSize(window, &ww, &wh);
  // Scales the usual 96 by pixels per point: a drawable 2560 wide in a window of 1280 points gives
  // 192. A window of zero width gets plain 96, avoiding a division by zero.
  s.dpi = ww > 0 ? 96.0f * float(s.width) / float(ww) : 96.0f;
  return s;
}
}  // namespace

platform::core::Screen GameWindow::screen() const {
  int ww = 0, wh = 0;
  return screenOf(window_, ww, wh);
}

void GameWindow::syncScreen(platform::core::Engine& engine) {
  int ww = 0, wh = 0;
  platform::core::Screen s = screenOf(window_, ww, wh);
  engine.screen() = s;
  // Both sizes are passed because SDL reports the mouse in window points while the game's screen
  // is in pixels.
  devices_.setSizes(s.width, s.height, ww, wh);
}

void GameWindow::attach(platform::core::Engine& engine) {
  syncScreen(engine);
  // The privacy page and other links open in the system browser.
  engine.setUrlOpener([](const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) SDL_Log("could not open %s: %s", url.c_str(), SDL_GetError());
  });
  // SDL has no share sheet: with a window the shared text goes to the clipboard (stateless,
  // so it may outlive the window in the engine's services).
  static platform::os::ClipboardShare clipboard;
  // A share sheet that is already registered is kept.
  if (!engine.service<platform::os::ShareSheet>())
    engine.services().set<platform::os::ShareSheet>(&clipboard);
}

void GameWindow::toggleFullscreen() {
  // SDL's desktop fullscreen flag includes the plain fullscreen bit, so the test is true for
  // either kind.
  bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Returns false once the window or the engine wants to quit, but still finishes the current frame.
bool GameWindow::frame(platform::core::Engine& engine) {
  auto t0 = Clock::now();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    gui_->processEvent(e);
    if (e.type == SDL_QUIT) quit_ = true;
    // Ignoring key repeats makes a held F11 toggle once.
    if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat)
      toggleFullscreen();
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_MINIMIZED) minimised_ = true;
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_RESTORED) minimised_ = false;
    auto focus = devices_.handle(e);
    // Focus loss and minimising are the application's pause; the game hears each change once.
    if (focus == platform::render::Devices::Focus::Lost && !paused_) {
      paused_ = true;
      engine.applicationPause(true);
    } else if (focus == platform::render::Devices::Focus::Gained && paused_) {
      paused_ = false;
      engine.applicationPause(false);
    }
  }
  // Done after the events, which may have resized the window, and before the steps, so that game
  // code sees the new size.
  syncScreen(engine);

  std::uint64_t now = SDL_GetPerformanceCounter();
  const double elapsed = lastTicks_ ? double(now - lastTicks_) / double(SDL_GetPerformanceFrequency()) : 0.0;
  // This clamped time serves only the ball's sound: after a stall of 2 s it is 0.1. The stepper
  // receives the unclamped `elapsed`.
  const float dt = options_.fixedDt ? 1.0f / 60.0f : std::clamp(float(elapsed), 0.0f, 0.1f);
  // Updated while minimised too, so time spent in the background is not handed to the stepper on
  // return.
  lastTicks_ = now;

  // A minimised game stands still, as a phone app does in the background. Otherwise the
  // match steps at a fixed 60 a second, whatever the display's rate; the picture shows the
  // latest step.
  auto t1 = Clock::now();
  if (!minimised_) {
    auto step = [&engine](const platform::input::DeviceFrame& device, float stepDt) {
      // The device state goes in before the engine steps, so the step reads the input meant for
      // it.
      if (auto* in = engine.service<platform::input::Input>()) in->beginFrame(device, stepDt);
      engine.step(stepDt);
    };
    if (options_.fixedDt)
      stepper_.singleStep(devices_.frame(), step);
    else
      stepper_.frame(devices_.frame(), elapsed, step);
  }
  auto t2 = Clock::now();

  platform::core::Screen s = engine.screen();
  // Fetched after the steps, since a step may have changed the scene. It can be null, which the
  // overlay and sound calls below check for.
  platform::core::Scene* scene = engine.scene();
  renderer_->draw(scene, s);
  gui_->beginFrame(s);
  if (scene) scene->overlay(*gui_);
  gui_->endFrame();
  if (scene) audio_->playQueued(*scene);
  if (!minimised_) {
    const auto& view = renderer_->view();
    audio_->ballMoved(view.ball, view.ball ? view.ball->transform().position() : platform::core::Vec3(0), dt);
  }
  // The pixels must be read before the swap, after which the back buffer's contents are undefined.
  if (keepNext_) {
    grab();
    keepNext_ = false;
  }
  SDL_GL_SwapWindow(window_);
  // Waits for the GPU, so that the drawing time below includes its work and not just the queuing
  // of commands.
  if (options_.finishFrames) glFinish();
  auto t3 = Clock::now();

  // Simulation covers the steps alone; drawing also covers sound, any read-back and the wait in
  // the swap. The total starts before the events, so it is a little more than the two together.
  timing_.simulation += std::chrono::duration<double>(t2 - t1).count();
  timing_.drawing += std::chrono::duration<double>(t3 - t2).count();
  timing_.total += std::chrono::duration<double>(t3 - t0).count();
  ++timing_.frames;
  // With nothing to show, a rest of 30 ms holds the loop to about 33 passes a second. Fixed-step
  // runs skip it to finish sooner.
  if (minimised_ && !options_.fixedDt) SDL_Delay(30);
  return !quit_ && !engine.quitRequested();
}

// Shows a cleared picture without an engine. A quit request is remembered in quit_, and the next
// frame() reports it.
void GameWindow::emptyFrame() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) quit_ = true;
  }
  renderer_->clear(screen());
  SDL_GL_SwapWindow(window_);
  if (options_.finishFrames) glFinish();
}

void GameWindow::grab() {
  platform::core::Screen s = screen();
  keptW_ = s.width;
  keptH_ = s.height;
  if (keptW_ <= 0 || keptH_ <= 0) return;
  // Four bytes a pixel: 1280x720 needs 3686400. Widening to size_t before multiplying keeps large
  // sizes from overflowing an int.
  pixels_.resize(size_t(keptW_) * size_t(keptH_) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, keptW_, keptH_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
  // glGetError also reports an error left by an earlier call, and the picture then counts as not
  // kept.
  kept_ = glGetError() == GL_NO_ERROR;
}

bool GameWindow::readPixels(std::vector<std::uint8_t>& rgba, int& w, int& h) const {
  if (!kept_) return false;
  w = keptW_;
  h = keptH_;
  rgba.resize(pixels_.size());
  size_t row = size_t(w) * 4;
  // OpenGL stores the bottom row first and images the top one, so rows are copied in reverse: with
  // h = 720, row 0 comes from row 719.
  for (int y = 0; y < h; ++y) std::memcpy(&rgba[size_t(y) * row], &pixels_[size_t(h - 1 - y) * row], row);
  return true;
}

bool GameWindow::screenshot(const std::string& path) {
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  if (!readPixels(rgba, w, h)) return false;
  return stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
}

int GameWindow::run(platform::core::Engine& engine) {
  attach(engine);
  int n = 0;
  // A negative count runs until something quits; zero draws nothing.
  while (options_.frames < 0 || n < options_.frames) {
    // The request has to precede the frame it is for: with 3 frames it is made when n is 2.
    if (n + 1 == options_.frames && !options_.screenshot.empty()) keepNextFrame();
    bool more = frame(engine);
    ++n;
    if (!more) break;
  }
  // A run that quits before its last counted frame has kept no picture, so it returns 1 just as a
  // failed write does.
  if (!options_.screenshot.empty() && (!kept_ || !screenshot(options_.screenshot))) {
    SDL_Log("could not write the screenshot %s", options_.screenshot.c_str());
    return 1;
  }
  return 0;
}

}  // namespace app
