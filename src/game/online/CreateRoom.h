#pragma once
// The room creation screen: the user names a room and creates it for two; once the service
// reports it created, the online match scene is loaded through the networked scene load.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/net/NetSession.h"

namespace menus {
class AdmobInGame;
}

namespace online {

class CreateRoom : public platform::core::Behaviour, public platform::net::NetCallbacks {
 public:
  static inline std::string SceneSetting = "Setting_Team";
  static inline std::string SceneNameGame = "Football_Net";
  static constexpr int kMaxRoomName = 20;

  platform::core::Vec2 WidthAndHeight{0.0f};
  std::string roomName = "myRoom";
  menus::AdmobInGame* initAds = nullptr;
  platform::core::Vec2 scrollPos{0.0f};
  std::string errorDialog;
  double timeToClearDialog = 0;
  std::string Name;
  float high = 0;
  std::string Tittle = "CREATING ROOM";
  std::string Roomname = "Room name: ";
  std::string Back = "Back";
  std::string Create_room = "Create room", Score = "Score: ", Mode = "Fast game";

  const std::string& ErrorDialog() const { return errorDialog; }
  void ErrorDialog(const std::string& value);

  void start() override;
  void update() override;
  void onGui(platform::ui::Gui& gui) override;

  void onJoinedRoom() override;
  void onCreatedRoom() override;
  void onCreateRoomFailed(const platform::net::Event& e) override;
  void onJoinRoomFailed(const platform::net::Event& e) override;
  void onJoinRandomFailed(const platform::net::Event& e) override;
  void onDisconnected(const platform::net::Event& e) override;
  void onConnectFailed(const platform::net::Event& e) override;

 private:
  platform::net::NetSession* session() const;
  double now() const;
  bool done_ = false;
  bool named_ = false;
};

// Drags of the first touch move a list: its vertical movement since the last frame.
void dragScroll(platform::core::Scene& scene, platform::core::Vec2& scrollPos);

}  // namespace online
