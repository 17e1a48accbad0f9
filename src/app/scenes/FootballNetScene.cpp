// The online match scene: the offline pitch, volumes, interface and buttons with the online
// controller and ball; each phone creates its own side from the networked templates. The
// lineup of the other user that arrives while the scene loads is taken here by the lineup
// receiver's `transInformation`.
#include "app/scenes/FootballNetScene.h"

#include "app/scenes/FootballMatchScene.h"

#include <exception>
#include <string>

#include "game/online/InRoom_Net.h"
#include "game/online/LineupExchange.h"
#include "game/online/NetLink.h"
#include "game/online/Player_Net.h"
#include "game/online/Scenes.h"
#include "platform/anim/Animation.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/net/NetSession.h"
#include "platform/net/NetView.h"
#include "platform/os/Log.h"
#include "platform/storage/KeyValueStore.h"

namespace app {

namespace {

using platform::core::GameObject;
using platform::core::Scene;

std::string masterTemplate(int i) { return i == 0 ? "GoalKeeper_Net" : "Player_Net_" + std::to_string(i); }
std::string otherTemplate(int i) {
  return i == 0 ? "GoalKeeper_Oponent_Net" : "Oponent_Net_" + std::to_string(i);
}

// Takes a lineup that arrives after the waiting window is gone (the match's own board shows
// who plays whom).
class NetMatchInfo : public platform::core::Behaviour, public platform::net::NetCallbacks {
 public:
  // The own lineup goes to the other phone from here too: a room joined from the lobby had no
  // waiting window to send it, and one who joins later needs it. Receiving it twice is harmless.
  void sendOwnLineUp() {
    auto& engine = scene().engine();
    auto* session = engine.service<platform::net::NetSession>();
    auto* view = gameObject().getComponent<platform::net::NetView>();
    if (!session || !view || !session->client().inRoom()) return;
    try {
      if (auto own = online::placedOwnLineUp(online::lineUpStoreOf(engine), session->client().isMaster()))
        view->rpc(online::kTransInformation, platform::net::RpcTarget::Others, online::informationArgs(*own));
    } catch (const std::exception& ex) {
      platform::os::log(std::string("transInformation: the lineup store cannot be read: ") + ex.what());
    }
  }
  void onPlayerEnteredRoom(const platform::net::User&) override { sendOwnLineUp(); }

  void start() override {
    sendOwnLineUp();
    if (auto* view = gameObject().getComponent<platform::net::NetView>())
      view->on(std::string(online::kTransInformation), [this](const platform::net::Event& e) {
        auto& engine = scene().engine();
        auto* store = engine.service<platform::storage::KeyValueStore>();
        auto* session = engine.service<platform::net::NetSession>();
        if (!store || !session) return;
        try {
          online::receiveInformation(*store, online::lineUpStoreOf(engine), session->client().isMaster(),
                                     e.args);
        } catch (const std::exception& ex) {
          platform::os::log(std::string("transInformation: the lineup store cannot be read: ") + ex.what());
        }
      });
  }
};

}  // namespace

void registerFootballNetTemplates(platform::core::Engine& engine) {
  for (int i = 0; i < 11; ++i) {
    const std::string m = masterTemplate(i), o = otherTemplate(i);
    if (!engine.hasTemplate(m))
      engine.registerTemplate(m, [m, i](Scene& s) -> GameObject& { return buildNetPlayer(s, m, true, i); });
    if (!engine.hasTemplate(o))
      engine.registerTemplate(o, [o, i](Scene& s) -> GameObject& { return buildNetPlayer(s, o, false, i); });
  }
}

void buildFootballNetScene(Scene& scene) {
  auto& engine = scene.engine();
  // The link first: the objects built after it find it when they wake.
  scene.createObject("NetLink").addComponent<online::NetLink>();
  MatchSceneOptions options =
      MatchSceneOptions::fromStore(engine.service<platform::storage::KeyValueStore>());
  options.online = true;
  options.isExtra = false;
  buildFootballMatch(scene, options);

  auto& controller = scene.createObject("GameController");
  controller.addComponent<platform::net::NetView>().viewId = online::kInformationViewId;
  controller.addComponent<NetMatchInfo>();

  auto& room = scene.createObject("InRoom");
  room.transform().setPosition({0, 0.11f, 0});
  auto& setup = room.addComponent<online::InRoom_Net>();
  // The ball is part of the scene on both phones (see Sphere_Net).
  setup.ballTemplate.clear();
  setup.templateHeight = [](const std::string&) { return 0.05f; };
  for (int i = 0; i < 11; ++i) {
    setup.players.push_back(masterTemplate(i));
    setup.oponents.push_back(otherTemplate(i));
  }
  setup.setPlayerPositions = [](GameObject& o, platform::core::Vec3 reset, platform::core::Vec3 initial) {
    if (auto* p = o.getComponent<online::Player_Net>()) {
      p->resetPosition = reset;
      p->initialPosition = initial;
    }
  };
}

}  // namespace app
