// The game in a browser: the same engine and window as the desktop game, driven by the
// browser's frame callback. The data folder lives on the browser's storage and must be loaded
// before the settings store opens, so the first frames only wait for it.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/GameEngine.h"
#include "app/GameWindow.h"
#include "platform/storage/BrowserStorage.h"

namespace {

constexpr const char* kDataFolder = "/data/eleven";
constexpr const char* kAssetsFolder = "/assets";

struct WebGame {
  app::Options options;
  std::unique_ptr<app::GameEngine> game;
  std::unique_ptr<app::GameWindow> window;
};

// Tells the page why the game stopped (the page shows it over the canvas).
EM_JS(void, eleven_show_error, (const char* text), {
  var message = UTF8ToString(text);
  console.error('eleven: ' + message);
  if (Module.showError) Module.showError(message);
});

// The options in the page's address (?seed=3&demo&scene=Showcase) as command-line words.
EM_JS(char*, eleven_query_arguments, (), {
  var words = [];
  new URLSearchParams(window.location.search).forEach(function(value, key) {
    words.push('--' + key);
    if (value.length > 0) words.push(value);
  });
  return stringToNewUTF8(words.join('\n'));
});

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
  if (!engine.loadSceneNow(w.options.scene)) throw std::runtime_error("no scene named \"" + w.options.scene + "\"");
  EM_ASM({
    if (Module.onGameStarted) Module.onGameStarted();
  });
}

void frame(void* arg) {
  auto& w = *static_cast<WebGame*>(arg);
  try {
    if (!w.window) {
      if (platform::storage::browserDataReady()) start(w);
      return;
    }
    if (!w.window->frame(w.game->engine())) emscripten_cancel_main_loop();
  } catch (const std::exception& e) {
    fail(e.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  static WebGame w;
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
  platform::storage::mountBrowserDataFolder(w.options.dataDir);
  // 0 frames a second: the browser's own frame callback (requestAnimationFrame).
  emscripten_set_main_loop_arg(frame, &w, 0, 0);
  return 0;
}
