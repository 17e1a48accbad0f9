/*
 * Links a RoomClient to the engine's scenes. install gives each scene a system that calls pump
 * every frame step; pump services the client, polls its events and passes them to deliver, which
 * routes them to a NetView or to the scene's NetCallbacks. NetView's own calls go the other way,
 * through the session to the client. A networked scene load pauses incoming events, and pump
 * resumes them once the new scene is current, so events meant for that scene do not reach the old
 * one.
 */
#include "platform/net/NetSession.h"

#include <cctype>
#include <charconv>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/net/NetView.h"
#include "platform/os/Log.h"

namespace platform::net {

// Accepts empty text or "default" for the built-in address, otherwise HOST:PORT. out changes only
// on success and error only on failure.
bool ServiceAddress::parse(std::string_view text, ServiceAddress& out, std::string& error) {
  if (text.empty() || text == "default") {
    out = ServiceAddress{};
    return true;
  }
  // Splits at the last colon. Any earlier colon stays in the host and is refused by the character
  // check below.
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) {
    error = "a service is named HOST:PORT (got \"" + std::string(text) + "\")";
    return false;
  }
  std::string_view host = text.substr(0, colon), port = text.substr(colon + 1);
  unsigned value = 0;
  auto [p, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
  // The whole port must be digits in range: "80a" stops early, "0" and "70000" are out of range.
  // The later cast to 16 bits therefore loses nothing.
  if (ec != std::errc() || p != port.data() + port.size() || value == 0 || value > 65535) {
    error = "the port of a service is a number from 1 to 65535 (got \"" + std::string(port) + "\")";
    return false;
  }
  for (char c : host)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_')) {
      error = "the host of a service is a name or an address (got \"" + std::string(host) + "\")";
      return false;
    }
  out.host.assign(host);
  out.port = static_cast<std::uint16_t>(value);
  // An address given explicitly keeps connect from starting the local service.
  out.localDefault = false;
  return true;
}

std::string ServiceAddress::text() const { return host + ":" + std::to_string(port); }

// Without a session in the engine no object counts as owned, and rpc below likewise returns false.
bool NetView::isMine() const {
  auto* session = scene().engine().service<NetSession>();
  return session && session->client().isMine(viewId);
}

bool NetView::rpc(std::string_view name, RpcTarget target, std::span<const Value> args) {
  auto* session = scene().engine().service<NetSession>();
  return session && session->client().rpc(viewId, target, name, args);
}

// Looks up handlers by the call's name and returns false when there is none, which deliver logs.
bool NetView::receive(const Event& call) {
  auto it = handlers_.find(call.text);
  if (it == handlers_.end()) return false;
  // A handler may add handlers; run the ones present when the call arrived.
  auto list = it->second;
  for (auto& h : list) h(call);
  return true;
}

namespace {

// Small adapter that ties one scene to the session, so the session is pumped with the scene that
// is being stepped.
class NetSystem : public core::SceneSystem {
 public:
  NetSystem(NetSession& session, core::Scene& scene) : session_(session), scene_(scene) {}
  void frameStep(float) override { session_.pump(scene_); }

 private:
  NetSession& session_;
  core::Scene& scene_;
};

}  // namespace

NetSession::NetSession(core::Engine& engine) : engine_(engine) {}
NetSession::~NetSession() {
  client_.reset();  // says goodbye while the local service still runs
  localService_.reset();
}

// The session is looked up when a scene is built, not here, so it may be registered after install.
// The factory keeps a reference to the engine, and a null result means the scene gets no network
// system.
void NetSession::install(core::Engine& engine) {
  engine.addSystemFactory([&engine](core::Scene& scene) -> std::unique_ptr<core::SceneSystem> {
    auto* session = engine.service<NetSession>();
    if (!session) return nullptr;
    return std::make_unique<NetSystem>(*session, scene);
  });
}

// Creates the client on first use, so callers can set it up before connect is called.
RoomClient& NetSession::client() {
  if (!client_) client_ = std::make_unique<RoomClient>(settings_);
  return *client_;
}

// Refuses while a connection exists or is being made. Otherwise it replaces the client, so
// references obtained earlier from client() no longer hold after a successful pass through here.
bool NetSession::connect(std::string_view gameVersion) {
  if (client_ && (client_->isConnected() || client_->isConnecting())) return false;
  ClientSettings s = settings_;
  s.serverHost = address_.host;
  s.serverPort = address_.port;
  // The local service is started at most once and kept for later attempts, and only for the
  // default address.
  if (address_.localDefault && starter_ && !localService_) localService_ = starter_(address_.port);
  // A fresh client for each attempt, so that the chosen service and settings apply; what the
  // old one was set to (lobby joining, scene sync) carries over.
  const bool autoLobby = client_ ? client_->autoJoinLobby() : true;
  // With no earlier client, lobby joining defaults to on and scene sync to off.
  const bool sceneSync = client_ && client_->automaticSceneSync();
  client_ = std::make_unique<RoomClient>(s);
  client_->setAutoJoinLobby(autoLobby);
  client_->setAutomaticSceneSync(sceneSync);
  platform::os::log("connect to " + s.serverHost + ":" + std::to_string(s.serverPort) + " as version " +
                    std::string(gameVersion));
  return client_->connect(gameVersion);
}

// Checks the scene first, so an unknown name changes nothing. Incoming events are paused before
// the load is announced and requested; loadingScene_ then tells pump that it has to resume them.
bool NetSession::loadLevel(std::string_view sceneName) {
  if (!engine_.hasScene(sceneName)) return false;
  RoomClient& c = client();
  c.setIncomingPaused(true);
  c.loadScene(sceneName);
  loadingScene_.assign(sceneName);
  return engine_.loadScene(sceneName);
}

core::GameObject* NetSession::instantiate(std::string_view templateName, const core::Vec3& position,
                                          const core::Quat& rotation, std::uint8_t group) {
  core::Scene* scene = engine_.scene();
  // Both checks come before the client is asked, so a missing scene or template uses up no network
  // id.
  if (!scene || !engine_.hasTemplate(templateName)) return nullptr;
  const std::int32_t id = client().instantiate(templateName, position, rotation, group);
  // An id of 0 means the client did not create the object, so no local copy is made.
  if (id == 0) return nullptr;
  core::GameObject* o = scene->instantiate(templateName, position, rotation);
  if (!o) return nullptr;
  auto* view = o->getComponent<NetView>();
  // A template without a NetView gets one, since deliver finds networked objects by their view's
  // id.
  if (!view) view = &o->addComponent<NetView>();
  view->viewId = id;
  view->templateName.assign(templateName);
  return o;
}

// Local half of a creation that arrived as an event: the object is built the same way as in
// instantiate, but takes the id from the event instead of requesting one.
void NetSession::createRemote(core::Scene& scene, const Event& e) {
  if (!engine_.hasTemplate(e.text)) {
    platform::os::log("networked creation of unknown template \"" + e.text + "\" ignored");
    return;
  }
  core::GameObject* o = scene.instantiate(e.text, e.position, e.rotation);
  if (!o) return;
  auto* view = o->getComponent<NetView>();
  if (!view) view = &o->addComponent<NetView>();
  view->viewId = e.objectId;
  view->templateName = e.text;
}

void NetSession::pump(core::Scene& scene) {
  if (!client_) return;
  // The networked load has taken effect once no load is pending: this scene has been built
  // and started, so what was held can now be delivered to it.
  if (!loadingScene_.empty() && engine_.pendingScene().empty() && engine_.scene() == &scene) {
    loadingScene_.clear();
    client_->setIncomingPaused(false);
  }
  client_->service();
  Event e;
  // client_ is read again on every pass because a handler may call connect, which replaces the
  // client.
  while (client_ && client_->poll(e)) {
    deliver(scene, e);
    // A handler that asked for a networked load holds the rest for the next scene.
    if (client_->incomingPaused()) break;
  }
}

// Handles events for one object or for scene loading first and returns; connection, lobby and room
// events go on to the callbacks. Object lookups stop at the first view with the matching id.
void NetSession::deliver(core::Scene& scene, Event& e) {
  switch (e.type) {
    case EventType::RpcReceived: {
      for (NetView* v : scene.findObjectsOfType<NetView>())
        if (v->viewId == e.objectId) {
          if (!v->receive(e)) platform::os::log("remote call " + e.text + " has no handler here");
          return;
        }
      platform::os::log("remote call " + e.text + " for object " + std::to_string(e.objectId) +
                        " that is not in this scene");
      return;
    }
    case EventType::StreamRecord:
      for (NetView* v : scene.findObjectsOfType<NetView>())
        if (v->viewId == e.objectId) {
          // A record for a view without an onStream handler is dropped silently, unlike a remote
          // call, which is logged.
          if (v->onStream) v->onStream(e);
          return;
        }
      return;
    case EventType::ObjectInstantiated:
      createRemote(scene, e);
      return;
    case EventType::ObjectIdChanged:
      for (NetView* v : scene.findObjectsOfType<NetView>(true))
        if (v->viewId == e.objectId) v->viewId = e.newObjectId;
      return;
    case EventType::SceneLoadRequested:
      // A request for the scene already running is ignored, so it is not reloaded. Otherwise this
      // takes the same steps as loadLevel, but does not announce the load through the client.
      if (engine_.hasScene(e.text) && e.text != scene.name()) {
        client_->setIncomingPaused(true);
        loadingScene_ = e.text;
        engine_.loadScene(e.text);
      }
      return;
    default:
      break;
  }
  // Logged before the callbacks run, while client_ is still the one that failed; a callback may
  // start a new attempt.
  if (e.type == EventType::ConnectFailed)
    platform::os::log("failed to connect to " + client_->serverAddress() + ": " + e.text);
  else if (e.type == EventType::Disconnected)
    platform::os::log("disconnected from " + client_->serverAddress() + ": " + e.text);
  for (NetCallbacks* l : scene.findObjectsOfType<NetCallbacks>()) {
    // NetCallbacks is a separate interface, so the cast finds out whether the listener is also a
    // Behaviour. Inactive or disabled ones are skipped; a listener that is no Behaviour has no
    // such state and is called.
    auto* b = dynamic_cast<core::Behaviour*>(l);
    if (b && !b->isActiveAndEnabled()) continue;
    switch (e.type) {
      case EventType::ConnectedToServer:
        l->onConnectedToMaster();
        break;
      case EventType::ConnectFailed:
        l->onConnectFailed(e);
        break;
      case EventType::Disconnected:
        l->onDisconnected(e);
        break;
      case EventType::JoinedLobby:
        l->onJoinedLobby();
        break;
      case EventType::RoomListUpdated:
        l->onRoomListUpdate();
        break;
      case EventType::CreatedRoom:
        l->onCreatedRoom();
        break;
      case EventType::CreateRoomFailed:
        l->onCreateRoomFailed(e);
        break;
      case EventType::JoinRoomFailed:
        l->onJoinRoomFailed(e);
        break;
      case EventType::JoinRandomFailed:
        l->onJoinRandomFailed(e);
        break;
      case EventType::JoinedRoom:
        l->onJoinedRoom();
        break;
      case EventType::LeftRoom:
        l->onLeftRoom();
        break;
      case EventType::UserEntered:
        l->onPlayerEnteredRoom(User{e.actor, e.text});
        break;
      case EventType::UserLeft:
        l->onPlayerLeftRoom(e.actor);
        break;
      case EventType::MasterSwitched:
        l->onMasterClientSwitched(e.actor);
        break;
      default:
        break;
    }
  }
}

}  // namespace platform::net
