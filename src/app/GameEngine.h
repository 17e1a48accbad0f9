#pragma once
#include <memory>

#include "app/GameWindow.h"

namespace platform::storage {
class KeyValueStore;
}

namespace app {

class Bootstrap;

// Stores the fixture and formation of the campaign's current round when none is stored yet.
void prepareDirectMatch(platform::storage::KeyValueStore& store);

// The engine a window presents: the game's own bootstrap (services, systems, every scene)
// plus the renderer's showcase scene.
class GameEngine {
 public:
  explicit GameEngine(const Options& options);
  ~GameEngine();
  platform::core::Engine& engine() { return *engine_; }
  // The sound volume to use: the one given (and stored for later runs), else the stored one.
  float volume(float requested);

 private:
  std::unique_ptr<Bootstrap> boot_;
  platform::core::Engine* engine_ = nullptr;
};

}  // namespace app
