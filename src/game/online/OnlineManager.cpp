/*
 * Carries the waiting window from connecting to the match scene. update() opens the connection,
 * and the service's callbacks then lead on: a random room is joined, or a new one created, and on
 * joining this phone's lineup is kept in own_ and sent. startMatchWhenTwo() runs from update() and
 * from the room callbacks and loads the match once one other user is present. leaving_ is the
 * shared latch: it is set before a scene change or a deliberate disconnect, so that callbacks
 * arriving afterwards start nothing more, and windowStart() clears it.
 */
#include "game/online/OnlineManager.h"

#include <exception>

#include "game/league/SettingsKeys.h"
#include "game/menus/AdmobInGame.h"
#include "game/online/LineupExchange.h"
#include "game/online/Scenes.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/net/NetView.h"
#include "platform/os/Log.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/Elements.h"

namespace online {

using platform::os::log;
namespace keys = league::keys;

platform::net::NetSession* OnlineManager::session() const {
  return scene().engine().service<platform::net::NetSession>();
}

std::string OnlineManager::gameVersion() const {
  // The scene's place in the build list becomes the second part: "Setting_Team" has index 3 and
  // gives "2.3". A scene that is not in the list counts as 0 and gives "2.0".
  return "2." + std::to_string(sceneBuildIndex(scene().name()));
}

void OnlineManager::setStatus(const std::string& text) {
  if (statusText) statusText->text = text;
}

void OnlineManager::showNetPlayer(const std::string& nation) {
  if (!netPlayerIcon) return;
  netPlayerIcon->sprite = nation.empty() ? std::string() : "Textures/" + nation;
  netPlayerIcon->visible = !nation.empty();
}

void OnlineManager::setChat(const std::string& text) {
  if (!ChatBox) return;
  if (auto* t = ChatBox->getComponent<platform::ui::Text>()) t->text = text;
}

void OnlineManager::start() {
  // Registered before windowStart(), so the handler is in place before update() can open a
  // connection.
  if (auto* view = gameObject().getComponent<platform::net::NetView>())
    view->on(std::string(kTransInformation), [this](const platform::net::Event& e) { transInformation(e); });
  windowStart();
}

void OnlineManager::windowStart() {
  setChat(kWaitingText);
  auto* store = scene().engine().service<platform::storage::KeyValueStore>();
  if (playerIcon && store) playerIcon->sprite = "Textures/" + store->getString(keys::Local);
  showNetPlayer("");
  // OnClickExit() leaves the flag set on a hidden window; without this reset, showing it again
  // would neither connect nor react to the service.
  leaving_ = false;
  if (auto* s = session()) {
    // No lobby step is wanted on the way: onConnectedToMaster() goes straight on to a random room.
    s->client().setAutoJoinLobby(false);
    // A window shown again after its connection ended (cancelled, dropped) connects again;
    // one shown while still connected does not.
    if (!s->client().isConnected() && !s->client().isConnecting()) ConnectInUpdate = true;
    // With the connection already up, onConnectedToMaster() is not there to write the status, so
    // it is taken from the client's present state.
    if (s->client().isConnected())
      setStatus(s->client().inRoom() ? "Waiting for a second player..." : "Connected");
  }
}

void OnlineManager::update() {
  // Shown again after being hidden: the steps of a newly shown window run first.
  const std::int64_t frame = scene().engine().totalFrames();
  // update() does not run while the window is hidden, so a gap in frame numbers means it was shown
  // again: 100 then 101 is normal running, 100 then 250 calls windowStart(). The initial -2 keeps
  // the first update() out of this, as start() has already done those steps.
  if (lastFrame_ >= 0 && frame > lastFrame_ + 1) windowStart();
  lastFrame_ = frame;

  auto* s = session();
  if (!s || leaving_) return;
  auto& client = s->client();
  if (ConnectInUpdate && AutoConnect && !client.isConnected()) {
    log("OnlineManager: connecting to " + s->service().text());
    // Cleared before connecting, so one showing makes one attempt and not one in each frame.
    ConnectInUpdate = false;
    setStatus("Connecting to " + s->service().text() + "...");
    s->connect(gameVersion());
  }
  // Checked each frame as well as from the events, which covers a window shown again while the
  // room already holds both users.
  startMatchWhenTwo();
}

void OnlineManager::startMatchWhenTwo() {
  auto* s = session();
  if (!s || leaving_) return;
  auto& client = s->client();
  // otherUsers() leaves this phone out, so exactly 1 means two players. The scene name check keeps
  // the match from being loaded again from within itself.
  if (!client.inRoom() || client.otherUsers().size() != 1 || scene().name() == kFootballNet) return;
  // Set before the load, because update() and the room events could otherwise ask for the same
  // load again.
  leaving_ = true;
  log("OnlineManager: both players in room " + client.roomName() + ", loading " + std::string(kFootballNet));
  // Called from the service's events too: the networked load holds what follows (the other's
  // lineup and his objects) for the match scene.
  s->loadLevel(kFootballNet);
}

void OnlineManager::onConnectedToMaster() {
  if (leaving_) return;
  log("OnConnectedToMaster: joining a random room");
  setStatus("Looking for a room...");
  session()->client().joinRandomRoom();
}

void OnlineManager::onJoinRandomFailed(const platform::net::Event&) {
  if (leaving_) return;
  log("OnJoinRandomFailed: creating a room for two");
  // The limit of two fits startMatchWhenTwo(), which wants exactly one other user.
  session()->client().createRoom("", 2);
}

void OnlineManager::onJoinedLobby() { log("OnJoinedLobby"); }

void OnlineManager::onJoinedRoom() {
  if (leaving_) return;
  auto& client = session()->client();
  log("OnJoinedRoom: " + client.roomName() + (client.isMaster() ? " (master)" : ""));
  // The count includes this phone, so 1 means nobody else is here yet.
  if (client.playerCount() <= 1) {
    setChat(kWaitingText);
    setStatus("Waiting for a second player...");
    log("joined room");
  }
  // Kept in own_ because onPlayerEnteredRoom() sends the same lineup again. It stays empty when no
  // lineup is stored.
  own_ = placeOwnLineUpOnJoin(scene().engine(), client.isMaster());
  // Reaches a user who was already in the room. For a phone that is first in, nobody hears this
  // one, and the send in onPlayerEnteredRoom() does the work. It comes before startMatchWhenTwo(),
  // which may begin the scene change.
  sendOwnLineUp("Send infomation OnJoinedRoom!");
  startMatchWhenTwo();
}

void OnlineManager::onPlayerEnteredRoom(const platform::net::User&) {
  if (leaving_) return;
  auto& client = session()->client();
  if (client.playerCount() != 2) return;
  // His flag shows once his lineup arrives: what "Visit" holds now may be from an earlier game.
  setStatus("A second player is here");
  sendOwnLineUp("Send infomation OnPlayerEnteredRoom!");
  startMatchWhenTwo();
}

void OnlineManager::sendOwnLineUp(const char* why) {
  if (!own_) {
    log(std::string(why) + " nothing: no lineup is stored");
    return;
  }
  auto* view = gameObject().getComponent<platform::net::NetView>();
  auto args = informationArgs(*own_);
  if (view) view->rpc(kTransInformation, platform::net::RpcTarget::Others, args);
  log(std::string(why) + own_->name.value_or(""));
}

void OnlineManager::transInformation(const platform::net::Event& call) {
  auto* store = scene().engine().service<platform::storage::KeyValueStore>();
  auto* s = session();
  // leaving_ is deliberately not tested here: a lineup that arrives once the match load has begun
  // is still passed to receiveInformation().
  if (!store || !s) return;
  try {
    auto got = receiveInformation(*store, lineUpStoreOf(scene().engine()), s->client().isMaster(), call.args);
    // The other user's own flag, now that his nation is known.
    if (got) showNetPlayer(got->name.value_or(""));
    if (got) setStatus("Playing against " + got->name.value_or(""));
  } catch (const std::exception& e) {
    log(std::string("transInformation: the lineup store cannot be read: ") + e.what());
  }
}

void OnlineManager::backToSettingTeam(bool leaveLobby) {
  // One lost connection can raise several callbacks. The first to get here wins, so the advert and
  // the scene load happen once.
  if (leaving_) return;
  leaving_ = true;
  if (initAds) initAds->FullBanner();
  if (leaveLobby) session()->client().leaveLobby();
  scene().engine().loadScene(kSettingTeam);
}

void OnlineManager::onPlayerLeftRoom(std::int32_t) {
  // Called with the count after the departure: while more than one user remains, the window stays.
  if (session()->client().playerCount() > 1) return;
  log("OnPlayerLeftRoom: back to " + std::string(kSettingTeam));
  backToSettingTeam(true);
}

void OnlineManager::onLeftRoom() {
  log("OnLeftRoom");
  backToSettingTeam(false);
}

void OnlineManager::onDisconnected(const platform::net::Event& e) {
  log("OnDisconnected: " + e.text);
  backToSettingTeam(true);
}

void OnlineManager::onConnectFailed(const platform::net::Event& e) {
  log("OnFailedToConnect: " + e.text + " (" + session()->service().text() + ")");
  backToSettingTeam(false);
}

void OnlineManager::OnClickExit() {
  auto& client = session()->client();
  // Must come before leaveRoom() and disconnect(), whose callbacks would otherwise load
  // "Setting_Team" and show the advert.
  leaving_ = true;  // the window closes itself; what the service reports next is not acted on
  client.leaveRoom();
  client.disconnect();
  // Hiding stops update(), and the frame gap this leaves is what makes the next showing run
  // windowStart() and connect again.
  gameObject().setActive(false);
}

void OnlineManager::BackToMenu() {
  auto& client = session()->client();
  leaving_ = true;
  if (initAds) initAds->FullBanner();
  client.leaveRoom();
  client.disconnect();
  // loadScene() reports whether it succeeded; if the menu cannot be loaded, the team screen takes
  // its place.
  if (!scene().engine().loadScene(kMenu)) scene().engine().loadScene(kSettingTeam);
}

void OnlineManager::OpenRooms() {
  auto& client = session()->client();
  leaving_ = true;
  // Only the room is left. The connection is kept for the lobby screen, unlike in BackToMenu().
  client.leaveRoom();
  scene().engine().loadScene(kLobbyScene);
}

}  // namespace online
