/*
 * Builds the game's engine through Bootstrap and adjusts it to the command-line options. The
 * stored fixture comes first, then the room service, the showcase scene and the demo player. Later
 * the window asks it for the engine and the sound volume.
 */
#include "app/GameEngine.h"

#include "app/scenes/Bootstrap.h"
#include "game/league/SettingsKeys.h"
#include "game/players/UserBot.h"
#include "platform/os/Log.h"

namespace app {

void prepareDirectMatch(platform::storage::KeyValueStore& store) {
  // A match started directly (--scene Football_match) on a fresh installation gets the
  // fixture and formation the pre-match screen would have stored.
  namespace keys = league::keys;
  // One stored name is enough to keep the fixture as it is; the formation below is checked
  // separately.
  if (store.getString(keys::Local).empty() && store.getString(keys::Visit).empty()) {
    storeRoundFixture(store);
    platform::os::log("direct match: " + store.getString(keys::Local) + " v " + store.getString(keys::Visit));
  }
  if (store.getString(keys::Information).empty()) store.setString(keys::Information, "4-4-2");
}

GameEngine::GameEngine(const Options& options) {
  BootstrapOptions b;
  b.dataDir = options.dataDir;
  b.seed = options.seed;
  boot_ = std::make_unique<Bootstrap>(b);
  engine_ = &boot_->engine();
  prepareDirectMatch(boot_->store());
  if (!options.server.empty()) {
    // "default" replaces an address kept from an earlier run with an empty one, while
    // chooseService still receives the word itself.
    boot_->store().setString(league::keys::Server, options.server == "default" ? "" : options.server);
    boot_->network().setService(chooseService(boot_->store(), options.server));
  }
  registerShowcase(*engine_);
  if (options.demo)
    engine_->onSceneLoaded([](platform::core::Scene& s) {
      if (s.name() == "Football_match") s.createObject("Demo").addComponent<players::UserBot>();
    });
}

GameEngine::~GameEngine() = default;

float GameEngine::volume(float requested) {
  constexpr std::string_view kVolume = "Volume";
  auto& store = boot_->store();
  if (requested >= 0.0f) {
    store.setFloat(kVolume, requested);
    return requested;
  }
  // A stored value outside 0..1, NaN included, falls back to 0.8.
  float v = store.getFloat(kVolume, 0.8f);
  return v >= 0.0f && v <= 1.0f ? v : 0.8f;
}

}  // namespace app
