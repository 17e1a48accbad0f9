/*
 * Draws the room-creation form in immediate mode and reacts to what the network session reports.
 * The button in onGui() sends the request; the outcome arrives later through the on... callbacks,
 * which either load the match level or put a message in errorDialog for onGui() to draw. done_
 * marks that the screen is being left and stops further drawing.
 */
#include "game/online/CreateRoom.h"

#include <algorithm>
#include <cmath>

#include "game/menus/AdmobInGame.h"
#include "game/online/LineupExchange.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/net/protocol/Wire.h"
#include "platform/os/Log.h"
#include "platform/ui/Gui.h"

namespace online {

using platform::os::log;
using Rect = platform::ui::Gui::Rect;

void dragScroll(platform::core::Scene& scene, platform::core::Vec2& scrollPos) {
  auto* input = scene.engine().service<platform::input::Input>();
  if (!input || input->touchCount() == 0) return;
  // Only the first touch scrolls; additional fingers are ignored.
  const auto& t = input->touches().front();
  // Our touches carry no time of their own since their last change: one frame's movement.
  if (t.phase == platform::input::TouchPhase::Moved) scrollPos.y += t.deltaPosition.y;
}

platform::net::NetSession* CreateRoom::session() const {
  return scene().engine().service<platform::net::NetSession>();
}
double CreateRoom::now() const { return scene().engine().applicationTime(); }

void CreateRoom::ErrorDialog(const std::string& value) {
  errorDialog = value;
  // An empty value clears the message without starting the timer again.
  if (!value.empty()) timeToClearDialog = now() + 4.0;
}

void CreateRoom::start() {
  auto* s = session();
  // Creating a room needs a live connection, so without one the player goes straight back to the
  // settings scene, and done_ keeps the form from appearing meanwhile.
  if (!s || !s->client().isConnected()) {
    done_ = true;
    scene().engine().loadScene(SceneSetting);
    return;
  }
  Tittle = "CREATING ROOM";
  Roomname = "Room name: ";
  Back = "Back";
  Create_room = "Create room";
  Score = "Score: ";
  Mode = "Fast game";
  const auto& screen = scene().engine().screen();
  // The division is on integers before the cast: a height of 1000 gives 166.
  high = float(screen.height / 6);
  WidthAndHeight = {float(screen.width), float(screen.height)};
  // Guards the suffix, so running start() again does not append a second number to the name.
  if (!named_) {
    named_ = true;
    roomName += std::to_string(random().range(0, 100));
  }
}

void CreateRoom::update() {
  const auto& screen = scene().engine().screen();
  // Read again each frame so the layout follows a change of screen size.
  WidthAndHeight = {float(screen.width), float(screen.height)};
  dragScroll(scene(), scrollPos);
}

void CreateRoom::onGui(platform::ui::Gui& gui) {
  auto* s = session();
  if (!s || done_) return;
  const float w = WidthAndHeight.x, h = WidthAndHeight.y;
  gui.beginArea(Rect{0, 0, w, h});
  gui.label(Rect{0, 8, w, 30}, Tittle);
  gui.endArea();
  gui.beginArea(Rect{0, h / 20, w, h * 0.95f});
  float y = h / 12;
  gui.label(Rect{0, y, w / 3, high * 0.8f}, Roomname);
  gui.beginArea(Rect{w / 3, y + high * 0.3f, w / 3, high * 0.8f});
  roomName = gui.textField("Name room", roomName, kMaxRoomName);
  gui.endArea();
  // Moves past the name row plus two gaps. With h = 1080 and high = 180, y goes from 90 to 90 +
  // 144 + 45 + 90 = 369.
  y += high * 0.8f + h / 24 + h / 12;
  if (!errorDialog.empty()) {
    gui.label(Rect{0, y, w, 30}, errorDialog);
    // The buttons move down by 30 only while a message is showing.
    y += 30;
  }
  // A message set at 20 s is cleared at the first draw after 24 s. With the timer at 0 this branch
  // keeps running, which only clears an already empty text.
  if (timeToClearDialog < now()) {
    timeToClearDialog = 0;
    ErrorDialog("");
  }
  // Whatever its label says, this button leads to createRoom(), using the name in the text field.
  if (gui.button(Rect{w / 2 - w / 6, y, w / 3, high}, "Join Room")) {
    auto& client = s->client();
    // A name the service cannot take is the user's to correct, not a reason to disconnect.
    if (!platform::net::protocol::isValidName(roomName, platform::net::protocol::kMaxNameLength, true) ||
        roomName.empty()) {
      ErrorDialog("Notification: Can't create room (invalid room name).");
    } else if (!client.createRoom(roomName, 2)) {
      // A valid name whose request is refused at once ends the connection, unlike a bad name,
      // which only shows a message.
      client.disconnect();
    }
  }
  y += high;
  if (gui.button(Rect{w - w / 4, y, w / 4, high}, Back)) {
    // Set before the scene change so that onGui() draws nothing more while the load is pending;
    // the current pass still reaches endArea() below.
    done_ = true;
    if (initAds) initAds->FullBanner();
    s->client().leaveLobby();
    scene().engine().loadScene(SceneSetting);
  }
  gui.endArea();
}

// Whether this client is the room's master is passed along, since it decides where the lineup
// belongs.
void CreateRoom::onJoinedRoom() {
  log("OnJoinedRoom");
  // As the waiting window does: the own lineup where it belongs in this room, sent from the
  // match scene.
  if (auto* s = session()) placeOwnLineUpOnJoin(scene().engine(), s->client().isMaster());
}

void CreateRoom::onCreatedRoom() {
  log("OnCreatedRoom");
  // The level is loaded through the session rather than directly by the engine, as the Back button
  // does it.
  session()->loadLevel(SceneNameGame);
}

void CreateRoom::onCreateRoomFailed(const platform::net::Event& e) {
  // The player sees this fixed sentence, while the event's own text goes to the log; the two join
  // failures below work the same way.
  ErrorDialog("Notification: Can't create room (room name already used).");
  log("OnCreateRoomFailed: " + e.text);
}

void CreateRoom::onJoinRoomFailed(const platform::net::Event& e) {
  ErrorDialog("Notification: Can't join room (full or unknown room name).");
  log("OnJoinRoomFailed: " + e.text);
}

void CreateRoom::onJoinRandomFailed(const platform::net::Event& e) {
  ErrorDialog("Notification: Can't join random room (none found).");
  log("OnJoinRandomFailed: " + e.text);
}

void CreateRoom::onDisconnected(const platform::net::Event& e) { log("OnDisconnected: " + e.text); }

void CreateRoom::onConnectFailed(const platform::net::Event& e) {
  // Logs the reason as its number, together with the server address, to help tell connection
  // failures apart.
  log("OnFailedToConnect: " + std::to_string(static_cast<int>(e.reason)) + " " + e.text + " server " +
      session()->client().serverAddress());
}

}  // namespace online
