#pragma once
#include <memory>

#include "app/GameWindow.h"

namespace app {

class Bootstrap;

// The engine a window presents: the game's own bootstrap (services, systems, every scene)
// when the game is built in, else a bare engine; the showcase scene is always there too.
class GameEngine {
 public:
  explicit GameEngine(const Options& options);
  ~GameEngine();
  platform::core::Engine& engine() { return *engine_; }
  // The scene to start for a requested name: the showcase stands in for the match when the
  // match is not built in.
  std::string startScene(const std::string& requested) const;

 private:
  std::unique_ptr<Bootstrap> boot_;
  std::unique_ptr<platform::core::Engine> own_;
  platform::core::Engine* engine_ = nullptr;
};

}  // namespace app
