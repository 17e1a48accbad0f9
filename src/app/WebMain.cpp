// The game in a browser: the same engine and window as the desktop game, driven by the
// browser's frame callback. The window steps the game at its fixed 60 Hz whatever the
// display's rate (the steps the time since the last callback holds), as on the desktop. The
// data folder lives on the browser's storage and must be loaded before the settings store
// opens, so the first callbacks only wait for it.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameEngine.h"
#include "app/GameWindow.h"
#include "platform/core/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/storage/BrowserStorage.h"
#include "platform/ui/Elements.h"

// web/library.js: brings in the emscripten library functions SDL's JavaScript calls.
extern "C" void eleven_web_runtime();

namespace {

constexpr const char* kDataFolder = "/data/eleven";
constexpr const char* kAssetsFolder = "/assets";

struct WebGame {
  app::Options options;
  std::unique_ptr<app::GameEngine> game;
  std::unique_ptr<app::GameWindow> window;
  long long frames = 0;
  double startedMs = 0, firstFrameMs = 0;
  std::string status;  // the last answer of eleven_status
};

WebGame& web() {
  static WebGame w;
  return w;
}

// The EM_JS bodies are JavaScript: the formatter leaves them alone.
// clang-format off
// Tells the page why the game stopped (the page shows it over the canvas).
EM_JS(void, eleven_show_error, (const char* text), {
  var message = UTF8ToString(text);
  console.error('eleven: ' + message);
  if (Module.showError) Module.showError(message);
});

// A page cannot close itself: after the menu's Exit the page says how to play again.
EM_JS(void, eleven_ended, (), {
  if (Module.onGameEnded) Module.onGameEnded();
});

EM_JS(void, eleven_started, (), {
  if (Module.onGameStarted) Module.onGameStarted();
});

// The options in the page's address (?seed=3&demo&scene=Showcase) as command-line words. Only
// the options that change the play are taken from an address; the rest (files, folders, frame
// counts) belong to the command line of the desktop game.
EM_JS(char*, eleven_query_arguments, (), {
  var words = [];
  var allowed = ['seed', 'demo', 'scene', 'volume'];
  new URLSearchParams(window.location.search).forEach(function(value, key) {
    if (allowed.indexOf(key) < 0) {
      console.warn('eleven: the address option "' + key + '" is ignored');
      return;
    }
    words.push('--' + key);
    if (value.length > 0) words.push(value);
  });
  return stringToNewUTF8(words.join('\n'));
});

// Module.elevenStatus(): what the game shows, for the page's tests and benchmarks.
EM_JS(void, eleven_install_status, (), {
  Module.elevenStatus = function() { return JSON.parse(UTF8ToString(Module._eleven_status())); };
});

// clang-format on

void fail(const std::string& why) {
  eleven_show_error(why.c_str());
  emscripten_cancel_main_loop();
}

void start(WebGame& w) {
  w.game = std::make_unique<app::GameEngine>(w.options);
  w.options.volume = w.game->volume(w.options.volume);
  platform::core::Engine& engine = w.game->engine();
  w.window = std::make_unique<app::GameWindow>(w.options);
  w.window->attach(engine);
  if (!engine.loadSceneNow(w.options.scene))
    throw std::runtime_error("no scene named \"" + w.options.scene + "\"");
}

void frame(void* arg) {
  auto& w = *static_cast<WebGame*>(arg);
  try {
    if (!w.window) {
      if (platform::storage::browserDataReady()) start(w);
      return;
    }
    bool going = w.window->frame(w.game->engine());
    if (w.frames++ == 0) {
      w.firstFrameMs = emscripten_get_now();
      eleven_started();
    }
    if (!going) {
      emscripten_cancel_main_loop();
      eleven_ended();
    }
  } catch (const std::exception& e) {
    fail(e.what());
  }
}

}  // namespace

// The scene, the counters, the ball and every interface element on screen as JSON (rectangles
// in drawing-buffer pixels from the top-left corner). Read by Module.elevenStatus().
extern "C" EMSCRIPTEN_KEEPALIVE const char* eleven_status() {
  WebGame& w = web();
  nlohmann::json out;
  out["started"] = bool(w.window);
  out["steps"] = w.window ? w.window->steps() : 0;
  out["frames"] = w.frames;
  // Milliseconds since the page began loading (performance.now()).
  out["mainMs"] = w.startedMs;
  out["firstFrameMs"] = w.frames > 0 ? w.firstFrameMs : -1.0;
  out["volume"] = w.options.volume;
  if (w.window) {
    platform::core::Engine& engine = w.game->engine();
    platform::core::Screen screen = engine.screen();
    out["screen"] = {screen.width, screen.height};
    const auto& timing = w.window->timing();
    out["timing"] = {{"frames", timing.frames},
                     {"simulation", timing.simulation},
                     {"drawing", timing.drawing},
                     {"total", timing.total}};
    if (platform::core::Scene* scene = engine.scene()) {
      out["scene"] = scene->name();
      const auto& view = w.window->renderer().view();
      // World positions, and where the camera shows them (pixels from the top-left corner).
      auto place = [&](const char* key, const platform::core::GameObject* o) {
        if (!o) return;
        platform::core::Vec3 p = o->transform().position();
        out[key] = {p.x, p.y, p.z};
        if (view.camera) {
          platform::core::Vec3 sp = view.camera->worldToScreenPoint(p, screen);
          out[std::string(key) + "OnScreen"] = {sp.x, float(screen.height) - sp.y};
        }
      };
      if (view.camera) {
        platform::core::Vec3 r = view.camera->transform().right();
        out["cameraRight"] = {r.x, r.y, r.z};
      }
      place("ball", view.ball);
      place("selected", view.selectedMarker);
      nlohmann::json items = nlohmann::json::array();
      for (auto* rect : scene->findObjectsOfType<platform::ui::RectPlacement>()) {
        auto r = rect->screenRect(screen);
        nlohmann::json item = {{"name", rect->gameObject().name()},
                               {"rect", {r.x, float(screen.height) - (r.y + r.h), r.w, r.h}}};
        if (auto* text = rect->gameObject().getComponent<platform::ui::Text>(); text && text->visible)
          item["text"] = text->text;
        items.push_back(std::move(item));
      }
      out["ui"] = std::move(items);
    }
  }
  w.status = out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return w.status.c_str();
}

int main(int argc, char** argv) {
  WebGame& w = web();
  w.startedMs = emscripten_get_now();
  std::vector<std::string> words(argv, argv + argc);
  if (char* query = eleven_query_arguments()) {
    std::string text = query;
    std::free(query);
    for (std::size_t at = 0; !text.empty() && at <= text.size();) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      words.push_back(text.substr(at, end - at));
      at = end + 1;
    }
  }
  std::vector<char*> args;
  for (auto& word : words) args.push_back(word.data());
  std::string error;
  if (!app::Options::parse(int(args.size()), args.data(), w.options, error)) {
    eleven_show_error(error.c_str());
    return 2;
  }
  setenv("ELEVEN_ASSETS", kAssetsFolder, 0);
  if (w.options.dataDir.empty()) w.options.dataDir = kDataFolder;
  // The window steps by the time that passed (--fixed-dt would tie the game's speed to the
  // display's rate).
  w.options.fixedDt = false;
  eleven_web_runtime();
  eleven_install_status();
  platform::storage::mountBrowserDataFolder(w.options.dataDir);
  // 0 frames a second: the browser's own frame callback (requestAnimationFrame).
  emscripten_set_main_loop_arg(frame, &w, 0, 0);
  return 0;
}
