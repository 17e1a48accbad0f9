#pragma once
// The engine as the game, eleven-sim and the tests use it: the engine with its physics and
// animation systems, the services (data folder, settings store, resources, clip library,
// input, adverts) and every scene builder and template. Each bootstrap owns its services, so
// two in one process share nothing but the log.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/ads/HouseAds.h"
#include "platform/anim/Clip.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/net/NetSession.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Resources.h"

namespace app {

struct BootstrapOptions {
  std::filesystem::path dataDir;  // empty: the default data folder
  std::filesystem::path assets;   // empty: found by the resource rule (Resources::fromEnvironment)
  std::uint64_t seed = 1;
};

// Throws (storage::IoError, std::runtime_error) when the data folder cannot be made or the
// clips cannot be loaded: nothing can run without them.

class Bootstrap {
 public:
  explicit Bootstrap(const BootstrapOptions& options = {});
  ~Bootstrap();
  Bootstrap(const Bootstrap&) = delete;
  Bootstrap& operator=(const Bootstrap&) = delete;

  platform::core::Engine& engine() { return *engine_; }
  const platform::storage::DataFolder& dataFolder() const { return *data_; }
  platform::storage::KeyValueStore& store() { return *store_; }
  platform::storage::Resources& resources() { return *resources_; }
  const platform::anim::ClipLibrary& clips() const { return *clips_; }
  platform::input::Input& input() { return input_; }
  platform::ads::HouseAds& ads() { return *ads_; }
  // The room service of online play, chosen from the stored "Server" at start.
  platform::net::NetSession& network() { return *network_; }

  // One frame: feeds the input a device frame, then steps the engine.
  void frame(const platform::input::DeviceFrame& device, float dt);

 private:
  // Services outlive the engine: the scene's objects may use them while they are torn down.
  std::unique_ptr<platform::storage::DataFolder> data_;
  std::unique_ptr<platform::storage::KeyValueStore> store_;
  std::unique_ptr<platform::storage::Resources> resources_;
  std::unique_ptr<platform::anim::ClipLibrary> clips_;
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
platform::net::ServiceAddress chooseService(platform::storage::KeyValueStore& store,
                                            const std::string& server);

// Installs the systems and registers every scene and template of the game on an engine.
void installSystems(platform::core::Engine& engine);
void registerScenes(platform::core::Engine& engine);
// The services an engine reaches (not owned; each must outlive the engine). Null leaves one out.
struct EngineServices {
  platform::storage::DataFolder* dataFolder = nullptr;
  platform::storage::KeyValueStore* store = nullptr;
  platform::storage::Resources* resources = nullptr;
  platform::anim::ClipLibrary* clips = nullptr;
  platform::input::Input* input = nullptr;
  platform::ads::AdsClient* ads = nullptr;
};
void registerServices(platform::core::Engine& engine, const EngineServices& services);

}  // namespace app
