#pragma once
// Phones for online tests: each a whole game engine with its own data folder, talking to one
// room service on loopback. Frames are stepped by the test, with real time passing between
// them so that the service's replies arrive.
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "app/scenes/Bootstrap.h"
#include "game/league/SettingsKeys.h"
#include "game/league/lineUps.h"
#include "game/online/LineupExchange.h"
#include "game/online/OnlineManager.h"
#include "game/online/Scenes.h"
#include "platform/net/NetView.h"
#include "platform/ui/Elements.h"
#include "platform/ui/ScriptedGui.h"
#include "server/EmbeddedServer.h"
#include "server/EnetServer.h"

namespace onlinetest {

struct Phone {
  testutil::TempFolder dir;
  std::unique_ptr<app::Bootstrap> boot;
  std::vector<platform::input::DeviceFrame> script;  // device frames still to feed, in order
  ScriptedGui* gui = nullptr;                        // drawn after every frame when set
  int loads = 0;                                     // scenes built since the phone started

  explicit Phone(std::uint16_t port) {
    boot = std::make_unique<app::Bootstrap>(app::BootstrapOptions{dir.path(), {}, 7});
    platform::net::ServiceAddress a;
    a.port = port;
    a.localDefault = false;
    boot->network().setService(a);
    boot->network().clientSettings().connectTimeout = 1.0;
    engine().onSceneLoaded([this](platform::core::Scene&) { ++loads; });
  }
  platform::core::Engine& engine() { return boot->engine(); }
  platform::storage::KeyValueStore& store() { return boot->store(); }
  platform::net::RoomClient& client() { return boot->network().client(); }
  league::lineUps lineups() { return online::lineUpStoreOf(engine()); }
  std::string scene() { return engine().scene() ? engine().scene()->name() : ""; }

  void frame() {
    platform::input::DeviceFrame f;
    if (!script.empty()) {
      f = script.front();
      script.erase(script.begin());
    }
    boot->frame(f, 1.0f / 60.0f);
    if (gui && engine().scene()) {
      gui->clear();
      engine().scene()->overlay(*gui);
    }
  }

  // A finger on the centre of an object's rectangle for a frame, then lifted.
  void tap(platform::core::GameObject& o) {
    auto r = o.getComponent<platform::ui::RectPlacement>()->screenRect(engine().screen());
    platform::core::Vec2 at{r.x + r.w / 2, r.y + r.h / 2};
    platform::input::DeviceFrame down, up;
    down.fingers.push_back({1, at, true});
    up.fingers.push_back({1, at, false});
    script.push_back(down);
    script.push_back(up);
  }

  online::OnlineManager* window() {
    return engine().scene() ? engine().scene()->findObjectOfType<online::OnlineManager>(true) : nullptr;
  }

  // The pre-match screen with the user's choice stored as the play control stores it, and
  // the waiting window shown.
  void openWindow(const std::string& nation, const std::string& formation,
                  std::vector<std::int32_t> numbers = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) {
    engine().loadSceneNow(online::kSettingTeam);
    frame();
    namespace keys = league::keys;
    store().setString(keys::Local, nation);
    store().setString(keys::Information, formation);
    lineups().addLineUp(league::lineUp(std::move(numbers), nation, formation), 1);
    window()->gameObject().setActive(true);
  }

  // A control of the waiting window.
  platform::core::GameObject* windowControl(const std::string& name) {
    for (auto& o : engine().scene()->objects())
      if (o->name() == name && o->transform().parent() == &window()->transform()) return o.get();
    return nullptr;
  }

  // The networked objects that came from templates, by object name.
  std::vector<platform::net::NetView*> networked() {
    std::vector<platform::net::NetView*> out;
    if (engine().scene())
      for (auto* v : engine().scene()->findObjectsOfType<platform::net::NetView>())
        if (!v->templateName.empty()) out.push_back(v);
    return out;
  }
  platform::core::GameObject* object(const std::string& name) {
    return engine().scene() ? engine().scene()->find(name) : nullptr;
  }
};

// Steps every phone until `done` holds or `seconds` of real time pass; true when it held.
inline bool runUntil(std::initializer_list<Phone*> phones, const std::function<bool()>& done,
                     double seconds = 8.0) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    for (Phone* p : phones) p->frame();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

struct Service {
  std::unique_ptr<server::EmbeddedServer> server = server::startEmbeddedServer(0);
  std::uint16_t port() const { return server->port(); }
};

}  // namespace onlinetest
