#pragma once
// The game's engine set up for one offline match: a data folder, the stored fixture, a lineup
// for the user's side, and the "Football_match" scene.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace app {
class Bootstrap;
}
namespace platform::core {
class Engine;
}

namespace sim {

class MatchEnvironment {
 public:
  MatchEnvironment(const std::filesystem::path& dataFolder, std::uint64_t seed);
  ~MatchEnvironment();

  platform::core::Engine& engine();
  // Stores "Local", "Visit" and "Information" and writes the user's lineup (the first eleven
  // of the "Viet Nam" squad) as the pre-match screen would.
  void prepareFixture(const std::string& local, const std::string& visit, const std::string& formation);
  // Loads the match scene; false when the game has none.
  bool loadMatch(bool extra);
  // One frame with no device input.
  void frame(float dt);

  int finalScorePlayer = -1, finalScoreVisiting = -1;

 private:
  std::unique_ptr<app::Bootstrap> boot_;
};

}  // namespace sim
