/*
 * Draws the lobby in immediate mode and turns button presses into calls on the session's room
 * client. start() asks for a connection or for the lobby, and onGui() then rebuilds the whole
 * screen on each pass from the client's current state, so nothing about the rooms is kept here.
 * The room callbacks either move on to the match scene or leave a text or flag that a later
 * onGui() shows. Once a button has chosen another scene, done_ ends the drawing.
 */
#include "game/online/Login.h"

#include "game/online/CreateRoom.h"
#include "game/online/LineupExchange.h"
#include "game/online/Scenes.h"
#include "platform/core/Engine.h"
#include "platform/os/Log.h"
#include "platform/ui/Gui.h"

namespace online {

using platform::os::log;
using Rect = platform::ui::Gui::Rect;

namespace {
constexpr float kLine = 30.0f;  // height of a label row
}

platform::net::NetSession* Login::session() const {
  return scene().engine().service<platform::net::NetSession>();
}
double Login::now() const { return scene().engine().applicationTime(); }

// An empty value removes the text but leaves the deadline alone, so notification() resets the
// deadline itself. A text set at time 10 is due for removal once now() passes 14.
void Login::ErrorDialog(const std::string& value) {
  errorDialog = value;
  if (!value.empty()) timeToClearDialog = now() + 4.0;
}

void Login::start() {
  const auto& screen = scene().engine().screen();
  WidthAndHeight = {float(screen.width), float(screen.height)};
  Login_text = "LOGIN";
  Name = "Name";
  LeaderBoard = "Leader board";
  Join_Random = "Join Random";
  Find_Room = "Find Room";
  BackToMain = "Back to Menu";
  high = float(screen.height / 6);
  auto* s = session();
  if (!s) return;
  auto& client = s->client();
  client.setAutomaticSceneSync(true);
  // The room list comes with the lobby: join it now, or as soon as a room being left is left.
  client.setAutoJoinLobby(true);
  // A client in its initial state must connect first, and the automatic join then brings it into
  // the lobby. One that is connected but in neither room nor lobby has nothing left to trigger
  // that join, so it asks directly. Other states, such as still being in a room, are left to the
  // setting above.
  if (client.state() == platform::net::ClientState::Initial)
    s->connect(kGameVersion);
  else if (client.isConnected() && !client.inRoom() && !client.inLobby())
    client.joinLobby();
}

void Login::update() {
  const auto& screen = scene().engine().screen();
  WidthAndHeight = {float(screen.width), float(screen.height)};
  dragScroll(scene(), scrollPos);
}

// Moves y down a row only when there is text, so the controls below close up once it is gone. The
// deadline is checked after drawing, so an expired text is still drawn in the pass that clears it.
void Login::notification(platform::ui::Gui& gui, float x, float& y, float w) {
  if (!errorDialog.empty()) {
    gui.label(Rect{x, y, w, kLine}, errorDialog);
    y += kLine;
  }
  if (timeToClearDialog < now()) {
    timeToClearDialog = 0;
    ErrorDialog("");
  }
}

// Positions run from top to bottom through y, and each early return has to close the area it
// opened.
void Login::onGui(platform::ui::Gui& gui) {
  auto* s = session();
  if (!s || done_) return;
  auto& client = s->client();
  const float w = WidthAndHeight.x, h = WidthAndHeight.y;
  if (!client.isConnected()) {
    gui.beginArea(Rect{0, 0, w, h});
    gui.label(Rect{0, h / 3, w, kLine},
              client.isConnecting() ? "Connecting..." : "Not connected. Check internet connection");
    if (connectFailed) {
      gui.label(Rect{0, h / 3 + kLine, w, kLine}, "Connection failed");
      if (gui.button(Rect{w / 2 - w / 6, h / 3 + 2 * kLine, w / 3, high}, TryAgain)) {
        connectFailed = false;
        s->connect(kGameVersion);
      }
    }
    gui.endArea();
    return;
  }
  gui.beginArea(Rect{0, h / 20, w, h * 0.95f});
  float y = 0;
  notification(gui, 0, y, w);
  y += h / 100;
  const auto& rooms = client.roomList();
  if (!rooms.empty()) {
    gui.label(Rect{0, y, w, kLine}, std::to_string(rooms.size()) + Label3);
    y += kLine;
    notification(gui, 0, y, w);
    // The list gets what is left after three button rows and two gaps, but at least one row. With
    // h = 1200, high = 200 and y = 42 that is 1140 - 42 - 600 - 24 = 474.
    const float listH = std::max(high, h * 0.95f - y - 3 * high - 2 * (h / 100));
    gui.beginScrollView("rooms", Rect{0, y, w, listH});
    // Rows are shifted by hand: with a scroll of 50 and rows 200 high, the first starts at -50 and
    // the second at 150.
    float ry = -scrollPos.y;
    for (const auto& room : rooms) {
      gui.label(Rect{0, ry, w / 4, high}, room.name + "(" + std::to_string(room.playerCount) + ")");
      if (gui.button(Rect{w / 4, ry, w / 4, high}, "Join")) {
        // The count comes from the last list received, so a join may still be refused;
        // onJoinRoomFailed() then tells the user.
        if (room.playerCount < 2)
          client.joinRoom(room.name);
        else
          ErrorDialog("Notification: Room was enough players. Please chose another room");
      }
      ry += high;
    }
    gui.endScrollView();
    y += listH;
  } else {
    gui.label(Rect{0, y, w, kLine}, Label1);
    y += kLine;
  }
  y += h / 100;
  if (gui.button(Rect{w / 2 - w / 6, y, w / 3, high}, "CreateRoom")) {
    // Set before the scene load so that a further pass cannot press a button of a screen being
    // left.
    done_ = true;
    scene().engine().loadScene(kCreateRoomScene);
    gui.endArea();
    return;
  }
  y += high;
  gui.button(Rect{w / 2 - w / 6, y, w / 3, high}, "Invite friends");
  y += high;
  if (gui.button(Rect{w - w / 4, y, w / 4, std::min(high, h * 0.95f - y)}, Back)) {
    done_ = true;
    client.leaveLobby();
    scene().engine().loadScene(kSettingTeam);
  }
  gui.endArea();
}

void Login::onJoinedRoom() {
  log("OnJoinedRoom");
  // As the waiting window does: the own lineup where it belongs in this room, sent from the
  // match scene.
  if (auto* s = session()) placeOwnLineUpOnJoin(scene().engine(), s->client().isMaster());
}

void Login::onCreatedRoom() {
  log("OnCreatedRoom");
  // Goes through the session, unlike the buttons' plain scene loads, because the scene sync turned
  // on in start() is what brings the second phone along.
  session()->loadLevel(SceneNameGame);
}

void Login::onCreateRoomFailed(const platform::net::Event& e) {
  ErrorDialog("Can't create room (room name maybe already used).");
  log("OnCreateRoomFailed: " + e.text);
}

void Login::onJoinRoomFailed(const platform::net::Event& e) {
  ErrorDialog("Can't join room (full or unknown room name).");
  log("OnJoinRoomFailed: " + e.text);
}

// With no room to join at random, this phone opens one for two players and becomes the one that
// waits. A refused creation ends in onCreateRoomFailed().
void Login::onJoinRandomFailed(const platform::net::Event&) {
  log("OnJoinRandomFailed: creating Room01");
  session()->client().createRoom("Room01", 2);
}

void Login::onDisconnected(const platform::net::Event& e) { log("OnDisconnected: " + e.text); }

void Login::onConnectFailed(const platform::net::Event& e) {
  // Stays set until Try Again is pressed; onGui() looks at it only while there is no connection.
  connectFailed = true;
  log("OnFailedToConnect: " + std::to_string(static_cast<int>(e.reason)) + " " + e.text + " server " +
      session()->client().serverAddress());
}

}  // namespace online
