#pragma once
// The engine as the game, eleven-sim and the tests use it: the engine with its physics and
// animation systems, the services (input, settings store, resources, adverts) and every
// scene builder and template.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/ads/HouseAds.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/net/NetSession.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Resources.h"

namespace app {

struct BootstrapOptions {
  std::filesystem::path dataDir;  // empty: the default data folder
  std::filesystem::path assets;   // empty: found from the environment
  std::uint64_t seed = 1;
};

class Bootstrap {
 public:
  explicit Bootstrap(const BootstrapOptions& options = {});
  ~Bootstrap();
  Bootstrap(const Bootstrap&) = delete;
  Bootstrap& operator=(const Bootstrap&) = delete;

  platform::core::Engine& engine() { return *engine_; }
  platform::storage::KeyValueStore& store() { return *store_; }
  platform::storage::Resources& resources() { return *resources_; }
  platform::input::Input& input() { return input_; }
  platform::ads::HouseAds& ads() { return *ads_; }
  // The room service of online play, chosen from the stored "Server" at start.
  platform::net::NetSession& network() { return *network_; }

  // One frame: feeds the input a device frame, then steps the engine.
  void frame(const platform::input::DeviceFrame& device, float dt);

 private:
  // Services outlive the engine: the scene's objects may use them while they are torn down.
  std::unique_ptr<platform::storage::KeyValueStore> store_;
  std::unique_ptr<platform::storage::Resources> resources_;
  platform::input::Input input_;
  std::unique_ptr<platform::net::NetSession> network_;
  std::unique_ptr<platform::core::Engine> engine_;
  std::unique_ptr<platform::ads::HouseAds> ads_;
};

// Stores the fixture of the campaign's current "Round" under "Local" and "Visit" (round 1
// outside 1..10), and "4-4-2" when no formation is stored: what the pre-match screen stores.
void storeRoundFixture(platform::storage::KeyValueStore& store);

// The service named by `server` (or, when empty, by the stored "Server"); a bad name is
// reported in the log and the local default is used.
platform::net::ServiceAddress chooseService(platform::storage::KeyValueStore& store, const std::string& server);

// Installs the systems and registers every scene and template of the game on an engine.
void installSystems(platform::core::Engine& engine);
void registerScenes(platform::core::Engine& engine);
// Wires the services into an engine (the objects must outlive it).
void registerServices(platform::core::Engine& engine, platform::storage::KeyValueStore* store,
                      platform::storage::Resources* resources, platform::input::Input* input,
                      platform::ads::AdsClient* ads);

}  // namespace app
