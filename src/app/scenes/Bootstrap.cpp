/*
 * Builds everything a running game needs around one engine and ties their lifetimes together. The
 * constructor opens the data folder and the settings store, loads resources and clips, then
 * creates the engine and hands it the services as raw pointers before registering the scenes.
 * Scene builders later fetch what they need from the engine, so the services must outlive it. Each
 * frame passes device input to the shared input object and then steps the engine. Two helpers turn
 * stored settings into a fixture and a room service address.
 */
#include "app/scenes/Bootstrap.h"

#include "app/scenes/ChooseTeamScene.h"
#include "app/scenes/FootballMatchScene.h"
#include "app/scenes/FootballNetScene.h"
#include "app/scenes/LobbyScenes.h"
#include "app/scenes/MenuScenes.h"
#include "app/scenes/PreMatchScenes.h"
#include "app/scenes/StandingsPanel.h"
#include "app/scenes/WaitingWindow.h"
#include "game/league/Fixtures.h"
#include "game/league/Ranking.h"
#include "game/league/SettingsKeys.h"
#include "game/menus/UILoadScene.h"
#include "game/menus/UIMsg.h"
#include "platform/anim/Animation.h"
#include "platform/os/Log.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "server/EmbeddedServer.h"

namespace app {

// Writes the two team names of the current round. A round outside 1..kRounds, including the
// default 0, is read as round 1, but the stored number is left alone.
void storeRoundFixture(platform::storage::KeyValueStore& store) {
  namespace keys = league::keys;
  int r = store.getInt(keys::Round, 0);
  const league::Round* round = league::roundOf(r >= 1 && r <= league::kRounds ? r : 1);
  std::string other(round->opponent);
  store.setString(keys::Local, round->vietNamAtHome ? "Viet Nam" : other);
  store.setString(keys::Visit, round->vietNamAtHome ? other : "Viet Nam");
  // Fills in a formation only when none is stored, so the player's choice survives.
  if (store.getString(keys::Information).empty()) store.setString(keys::Information, "4-4-2");
}

// A given server wins over the stored one. Text that does not parse is logged and replaced by a
// default address, so a bad setting cannot stop the start.
platform::net::ServiceAddress chooseService(platform::storage::KeyValueStore& store,
                                            const std::string& server) {
  std::string text = server;
  if (text.empty()) text = store.getString(league::keys::Server);
  platform::net::ServiceAddress address;
  std::string error;
  if (!platform::net::ServiceAddress::parse(text, address, error)) {
    platform::os::log("room service: " + error + "; using the local one");
    address = {};
  }
  return address;
}

Bootstrap::Bootstrap(const BootstrapOptions& options) {
  using namespace platform::storage;
  data_ = std::make_unique<DataFolder>(options.dataDir.empty() ? DataFolder::fromEnvironment()
                                                               : DataFolder(options.dataDir));
  store_ = std::make_unique<KeyValueStore>(KeyValueStore::fileIn(*data_));
  try {
    // Runs before any scene can read the standings. A failure is logged and the start goes on.
    league::Ranking(*data_).settleRound(*store_);  // a round a kill interrupted
  } catch (const std::exception& e) {
    platform::os::log(std::string("standings: ") + e.what());
  }
  resources_ = std::make_unique<Resources>(options.assets.empty() ? Resources::fromEnvironment()
                                                                  : Resources(options.assets));
  clips_ = std::make_unique<platform::anim::ClipLibrary>(platform::anim::ClipLibrary::load(*resources_));
  engine_ = std::make_unique<platform::core::Engine>();
  engine_->setSeed(options.seed);
  ads_ = std::make_unique<platform::ads::HouseAds>(*engine_);
  // Ads are on unless the store holds 0.
  ads_->enabled = store_->getInt(league::keys::AdsEnabled, 1) != 0;
  network_ = std::make_unique<platform::net::NetSession>(*engine_);
  network_->setService(chooseService(*store_, {}));
  // shared_ptr<void> hides the server's type from the network code and still destroys it
  // correctly.
  network_->setLocalServiceStarter(
      [](std::uint16_t port) -> std::shared_ptr<void> { return server::startLocalServiceIfAbsent(port); });
  // Set here because EngineServices has no field for the session.
  engine_->services().set<platform::net::NetSession>(network_.get());
  installSystems(*engine_);
  registerServices(*engine_,
                   {data_.get(), store_.get(), resources_.get(), clips_.get(), &input_, ads_.get()});
  registerScenes(*engine_);
}

// The explicit reset keeps this order whatever order the members are declared in.
Bootstrap::~Bootstrap() {
  engine_.reset();  // scenes end while the services still exist
}

// Input is taken in first so that the step sees this frame's devices, not the last one's.
void Bootstrap::frame(const platform::input::DeviceFrame& device, float dt) {
  input_.beginFrame(device, dt);
  engine_->step(dt);
}

void installSystems(platform::core::Engine& engine) {
  platform::physics::PhysicsWorld::install(engine);
  platform::anim::AnimationSystem::install(engine);
  platform::net::NetSession::install(engine);
  platform::particles::ParticleWorld::install(engine);
}

void registerServices(platform::core::Engine& engine, const EngineServices& services) {
  auto& s = engine.services();
  s.set<platform::storage::DataFolder>(services.dataFolder);
  s.set<platform::storage::KeyValueStore>(services.store);
  s.set<platform::storage::Resources>(services.resources);
  s.set<platform::anim::ClipLibrary>(services.clips);
  s.set<platform::input::Input>(services.input);
  s.set<platform::ads::AdsClient>(services.ads);
}

void registerScenes(platform::core::Engine& engine) {
  // The options are read from the store each time the scene is built, so settings changed in the
  // menus reach the next match.
  engine.registerScene("Football_match", [&engine](platform::core::Scene& scene) {
    buildFootballMatch(scene,
                       MatchSceneOptions::fromStore(engine.service<platform::storage::KeyValueStore>()));
  });
  engine.registerScene(kStartScene, buildStartScene);
  engine.registerScene("Menu", buildMenu);
  engine.registerScene("Select_Team", buildSelectTeam);
  engine.registerScene("Setting_Team", [](platform::core::Scene& scene) {
    buildSettingTeam(scene, [](platform::core::Scene& s, platform::core::GameObject& roomPanel) {
      buildWaitingWindow(s, roomPanel);
    });
  });
  engine.registerScene("Football_Net", buildFootballNetScene);
  engine.registerScene("Lobby", buildLobbyScene);
  engine.registerScene("CreateRoom_Scene", buildCreateRoomScene);
  registerFootballNetTemplates(engine);
  engine.registerScene("ChooseTeam_Scene", buildChooseTeamScene);
  engine.registerScene("Standings", buildStandingsScene);
  // The return type is spelled out because a deduced one would drop the reference.
  engine.registerTemplate("UIMsg", [](platform::core::Scene& scene) -> platform::core::GameObject& {
    return menus::UIMsg::build(scene);
  });
  engine.registerTemplate("UILoadScene", [](platform::core::Scene& scene) -> platform::core::GameObject& {
    return menus::UILoadScene::build(scene);
  });
}

}  // namespace app
