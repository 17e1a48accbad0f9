#pragma once
// The lobby screen: lists the open rooms with their player counts, joins one that has room
// for a second player, and leads to the room creation screen. Joining relies on the
// service's automatic scene sync to load the scene the room's master loaded.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/net/NetSession.h"

namespace online {

class Login : public platform::core::Behaviour, public platform::net::NetCallbacks {
 public:
  static inline std::string SceneNameGame = "Football_Net";
  static inline std::string PlayPrefname;  // not used

  platform::core::Vec2 WidthAndHeight{0.0f};
  platform::core::Vec2 scrollPos{0.0f};
  bool connectFailed = false;
  std::string errorDialog;
  double timeToClearDialog = 0;
  float high = 0;
  std::string Label1 =
      "Currently no games are available. Rooms will be listed here, when they become available.";
  std::string Label3 = " rooms available:";
  std::string TryAgain = "Try Again";
  std::string Login_text, Name, LeaderBoard, Join_Random, Find_Room, BackToMain;
  // Our own way back to the pre-match screen (the lobby is reached from the waiting window).
  std::string Back = "Back";

  // Writing a non-empty notification keeps it for 4 seconds.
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

  static constexpr const char* kGameVersion = "0.9";

 private:
  platform::net::NetSession* session() const;
  double now() const;
  void notification(platform::ui::Gui& gui, float x, float& y, float w);
  bool done_ = false;
};

}  // namespace online
