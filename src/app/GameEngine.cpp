#include "app/GameEngine.h"

#ifdef ELEVEN_HAVE_BOOTSTRAP
#include "app/scenes/Bootstrap.h"
#endif

namespace app {

#ifndef ELEVEN_HAVE_BOOTSTRAP
class Bootstrap {};
#endif

GameEngine::GameEngine(const Options& options) {
#ifdef ELEVEN_HAVE_BOOTSTRAP
  BootstrapOptions b;
  b.dataDir = options.dataDir;
  b.seed = options.seed;
  boot_ = std::make_unique<Bootstrap>(b);
  engine_ = &boot_->engine();
#else
  own_ = std::make_unique<platform::core::Engine>();
  engine_ = own_.get();
  engine_->setSeed(options.seed);
  installShowcaseSystems(*engine_);
#endif
  registerShowcase(*engine_);
}

GameEngine::~GameEngine() = default;

std::string GameEngine::startScene(const std::string& requested) const {
  if (engine_->hasScene(requested)) return requested;
  if (requested == "Football_match") return kShowcaseScene;
  return requested;
}

}  // namespace app
