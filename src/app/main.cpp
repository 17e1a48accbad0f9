// The game: a window presenting the engine's scenes, starting with the offline match.
#include <cstdio>
#include <exception>

#include "app/GameEngine.h"
#include "app/GameWindow.h"
#include "platform/storage/Resources.h"

// Exits with 2 for a bad command line or an unknown scene and 1 for an exception; otherwise the
// window's run gives the code.
int main(int argc, char** argv) {
  app::Options options;
  std::string error;
  if (!app::Options::parse(argc, argv, options, error)) {
    std::fprintf(stderr, "eleven: %s\n%s", error.c_str(), app::Options::usage());
    return 2;
  }
  if (options.help) {
    std::fputs(app::Options::usage(), stdout);
    std::printf("assets in use: %s\n", platform::storage::Resources::fromEnvironment().folder().c_str());
    return 0;
  }
  try {
    // The game comes first because it resolves the stored volume, which must be in options before
    // the window copies them. Being declared later, the window is also destroyed before the engine
    // it presents.
    app::GameEngine game(options);
    options.volume = game.volume(options.volume);
    platform::core::Engine& engine = game.engine();
    app::GameWindow window(options);
    window.attach(engine);
    if (!engine.loadSceneNow(options.scene)) {
      std::fprintf(stderr, "eleven: no scene named \"%s\"\n", options.scene.c_str());
      return 2;
    }
    return window.run(engine);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "eleven: %s\n", e.what());
    return 1;
  }
}
