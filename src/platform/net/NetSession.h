#pragma once
// The networking service as the game's scenes see it: one room client for the whole run (it
// outlives scene changes), pumped once per frame, whose events are handed to the behaviours
// of the loaded scene that listen (NetCallbacks) and whose remote calls and networked
// creations reach the scene's networked objects (NetView).
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/net/RoomClient.h"

namespace platform::core {
class Engine;
class GameObject;
class Scene;
}  // namespace platform::core

namespace platform::net {

// Which service to talk to: "HOST:PORT", or empty for the local default (127.0.0.1 on the
// default port, started in this process when nothing holds that port yet).
struct ServiceAddress {
  std::string host = "127.0.0.1";
  std::uint16_t port = kDefaultPort;
  bool localDefault = true;
  static constexpr std::uint16_t kDefaultPort = 47777;

  // Parses "HOST:PORT" (an empty text or "default" gives the local default). False with the
  // reason in `error` for anything else.
  static bool parse(std::string_view text, ServiceAddress& out, std::string& error);
  std::string text() const;
};

// A behaviour that wants the service's events derives from this as well. Every listener
// of the loaded scene that is active and enabled gets each event, in scene order.
class NetCallbacks {
 public:
  virtual ~NetCallbacks() = default;
  virtual void onConnectedToMaster() {}
  virtual void onConnectFailed(const Event& /*e*/) {}
  virtual void onDisconnected(const Event& /*e*/) {}
  virtual void onJoinedLobby() {}
  virtual void onRoomListUpdate() {}
  virtual void onCreatedRoom() {}
  virtual void onCreateRoomFailed(const Event& /*e*/) {}
  virtual void onJoinRoomFailed(const Event& /*e*/) {}
  virtual void onJoinRandomFailed(const Event& /*e*/) {}
  virtual void onJoinedRoom() {}
  virtual void onLeftRoom() {}
  virtual void onPlayerEnteredRoom(const User& /*user*/) {}
  virtual void onPlayerLeftRoom(std::int32_t /*actor*/) {}
  virtual void onMasterClientSwitched(std::int32_t /*actor*/) {}
};

class NetSession {
 public:
  // Starts the local service when nothing answers on its port; returns what keeps it
  // running (null when it was not started, e.g. another window already runs it).
  using LocalServiceStarter = std::function<std::shared_ptr<void>(std::uint16_t port)>;

  explicit NetSession(core::Engine& engine);
  ~NetSession();
  NetSession(const NetSession&) = delete;
  NetSession& operator=(const NetSession&) = delete;

  // Where the next connect goes, and the client's other settings (time-outs, rates).
  void setService(const ServiceAddress& address) { address_ = address; }
  const ServiceAddress& service() const { return address_; }
  ClientSettings& clientSettings() { return settings_; }
  void setLocalServiceStarter(LocalServiceStarter f) { starter_ = std::move(f); }
  // True once this session started the local service (it runs until the session ends).
  bool runsLocalService() const { return localService_ != nullptr; }

  // The client (made on first use; a new one for each connect from a disconnected state).
  RoomClient& client();
  // Connects to the chosen service; starts the local one first for the local default.
  bool connect(std::string_view gameVersion);

  // Services the client and delivers its events into `scene` (called once per frame).
  void pump(core::Scene& scene);

  // The networked scene load: incoming processing is held, the room records the scene (on
  // the master), and the scene is loaded; what arrived meanwhile is delivered once the new
  // scene has started.
  bool loadLevel(std::string_view sceneName);
  bool loadingLevel() const { return !loadingScene_.empty(); }

  // Networked creation: builds the template in the loaded scene at once, owned here, and
  // asks the service to create the same on the other clients. Null when it cannot be sent.
  core::GameObject* instantiate(std::string_view templateName, const core::Vec3& position,
                                const core::Quat& rotation, std::uint8_t group = 0);

  // Engine hook: installs the per-scene system that pumps the session.
  static void install(core::Engine& engine);

 private:
  void deliver(core::Scene& scene, Event& e);
  void createRemote(core::Scene& scene, const Event& e);

  core::Engine& engine_;
  ServiceAddress address_;
  ClientSettings settings_;
  LocalServiceStarter starter_;
  std::shared_ptr<void> localService_;
  std::unique_ptr<RoomClient> client_;
  std::string loadingScene_;
};

}  // namespace platform::net
