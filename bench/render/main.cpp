// Frames per second of the match at 1280x720, split into simulation and drawing, against
// the same window's empty frame (clear and swap only). Run with LP_NUM_THREADS=2 to see the
// two-core software-rendering case.
//   bench-render [--frames N] [--scene NAME] [--window WxH] [--screenshot FILE]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "app/GameEngine.h"
#include "app/GameWindow.h"
#include "platform/ui/Elements.h"

// Every allocation of the process is counted, to show what drawing a frame allocates.
static std::atomic<long long> gAllocations{0};
void* operator new(std::size_t n) {
  ++gAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Presses a key through SDL's event queue, as a person would (the kick-off waits for pass).
void pushKey(SDL_Window* w, SDL_Scancode sc, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = SDL_GetWindowID(w);
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
  SDL_PushEvent(&e);
}

}  // namespace

int main(int argc, char** argv) {
  app::Options o;
  o.fixedDt = true;
  o.vsync = false;
  o.finishFrames = true;
  o.frames = 300;
  o.scene = "";
  std::string error;
  if (!app::Options::parse(argc, argv, o, error) || o.help) {
    std::fprintf(stderr, "%s\nbench-render [--frames N] [--scene NAME] [--window WxH]\n", error.c_str());
    return o.help ? 0 : 2;
  }
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // A benchmark never touches the person's own saves; a folder it made itself goes at exit.
  struct OwnFolder {
    std::string path;
    ~OwnFolder() {
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
  } own;
  if (o.dataDir.empty()) {
    char tmpl[] = "/tmp/bench-render-XXXXXX";
    const char* d = mkdtemp(tmpl);
    if (!d) {
      std::fprintf(stderr, "bench-render: cannot make a data folder in /tmp (use --data-dir)\n");
      return 1;
    }
    o.dataDir = own.path = d;
  }
  try {
    app::GameEngine game(o);
    platform::core::Engine& engine = game.engine();
    std::string scene = o.scene.empty() ? "Football_match" : o.scene;
    app::GameWindow window(o);
    window.attach(engine);
    if (!engine.loadSceneNow(scene)) {
      std::fprintf(stderr, "no scene %s\n", scene.c_str());
      return 2;
    }
    for (int i = 0; i < 30; ++i)
      window.frame(engine);  // warm-up: first uploads, first immediate-mode windows
    auto before = window.timing();
    for (int i = 0; i < o.frames; ++i) {
      // Pass now and then, so the match kicks off and plays instead of waiting.
      if (i % 120 == 0) pushKey(window.window(), SDL_SCANCODE_SPACE, true);
      if (i % 120 == 6) pushKey(window.window(), SDL_SCANCODE_SPACE, false);
      if (i == o.frames - 1 && !o.screenshot.empty()) window.keepNextFrame();
      window.frame(engine);
    }
    auto after = window.timing();
    double frames = double(after.frames - before.frames);
    double total = after.total - before.total, sim = after.simulation - before.simulation,
           draw = after.drawing - before.drawing;

    // Allocations of the renderer alone, drawing the scene as it stands.
    long long a0 = gAllocations;
    for (int i = 0; i < 100; ++i) window.renderer().draw(engine.scene(), engine.screen());
    double drawAllocs = double(gAllocations - a0) / 100.0;
    if (!o.screenshot.empty() && !window.screenshot(o.screenshot))
      std::fprintf(stderr, "could not write %s\n", o.screenshot.c_str());
    auto e0 = std::chrono::steady_clock::now();
    for (int i = 0; i < o.frames; ++i) window.emptyFrame();
    double empty = std::chrono::duration<double>(std::chrono::steady_clock::now() - e0).count();

    const auto& st = window.renderer().stats();
    const char* clock = "";
    for (const auto& item : window.renderer().view().ui)
      if (item.text && item.text->text.size() == 5 && item.text->text[2] == ':')
        clock = item.text->text.c_str();
    auto s = window.screen();
    std::printf("bench-render: scene %s at %dx%d, %d frames, LP_NUM_THREADS=%s\n", scene.c_str(), s.width,
                s.height, o.frames,
                std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "(default)");
    std::printf("  match frame rate   %8.1f fps  (%.2f ms per frame)\n", frames / total,
                1000.0 * total / frames);
    std::printf("    simulation       %8.2f ms per frame (%4.1f %%)\n", 1000.0 * sim / frames,
                100.0 * sim / total);
    std::printf("    drawing + swap   %8.2f ms per frame (%4.1f %%)\n", 1000.0 * draw / frames,
                100.0 * draw / total);
    std::printf("    draw calls %d, instances %d, interface quads %d, match clock %s\n", st.drawCalls,
                st.instances, st.uiQuads, clock);
    std::printf("    renderer allocations per frame %.1f, sounds played %d\n", drawAllocs,
                window.audio().played());
    std::printf("  empty frame rate   %8.1f fps  (%.2f ms per clear + swap)\n", o.frames / empty,
                1000.0 * empty / o.frames);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench-render: %s\n", e.what());
    return 1;
  }
  return 0;
}
