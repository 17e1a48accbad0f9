#pragma once
// The waiting window of the online pre-match screen: connects to the room service, joins a
// random room or creates one for two, shows what is happening, exchanges the two lineups
// with `transInformation` and moves both phones into the online match. Every failure (no
// connection, disconnection, the room left, the other user gone) goes back to
// "Setting_Team" after a full-screen advert.
#include <cstdint>
#include <optional>
#include <string>

#include "game/league/lineUp.h"
#include "platform/core/Component.h"
#include "platform/net/NetSession.h"

namespace platform::core {
class GameObject;
}
namespace platform::ui {
class Image;
class Text;
}  // namespace platform::ui
namespace menus {
class AdmobInGame;
}

namespace online {

class OnlineManager : public platform::core::Behaviour, public platform::net::NetCallbacks {
 public:
  static constexpr const char* kWaitingText =
      "Now not enough player. Please wait for other player or invite a playmates...";

  platform::core::GameObject* onlineButton = nullptr;  // held, not used
  platform::core::GameObject* ChatBox = nullptr;       // carries the waiting text
  menus::AdmobInGame* initAds = nullptr;
  platform::core::GameObject* gamePlays = nullptr;  // held, not used
  platform::ui::Image* netPlayerIcon = nullptr;
  platform::ui::Image* playerIcon = nullptr;
  bool AutoConnect = true;
  bool ConnectInUpdate = true;
  // What the window is doing, for the person waiting (connecting, waiting, found).
  platform::ui::Text* statusText = nullptr;

  void start() override;
  void update() override;

  // Controls of the window.
  void OnClickExit();
  void BackToMenu();
  // Leaves the random matchmaking for the lobby screen.
  void OpenRooms();

  // Runs each time the window is shown (also called by the first start).
  void windowStart();

  void onConnectedToMaster() override;
  void onConnectFailed(const platform::net::Event& e) override;
  void onDisconnected(const platform::net::Event& e) override;
  void onJoinedLobby() override;
  void onJoinRandomFailed(const platform::net::Event& e) override;
  void onJoinedRoom() override;
  void onLeftRoom() override;
  void onPlayerEnteredRoom(const platform::net::User& user) override;
  void onPlayerLeftRoom(std::int32_t actor) override;

  // The handler of `transInformation` arriving on this window.
  void transInformation(const platform::net::Event& call);

  // The version the window connects with: "2." + the build index of the loaded scene.
  std::string gameVersion() const;

 private:
  platform::net::NetSession* session() const;
  void sendOwnLineUp(const char* why);
  // Both users in the room: the networked load of the match scene.
  void startMatchWhenTwo();
  void backToSettingTeam(bool leaveLobby);
  void setStatus(const std::string& text);
  void setChat(const std::string& text);
  // The other user's flag; hidden for an empty nation.
  void showNetPlayer(const std::string& nation);

  std::optional<league::lineUp> own_;
  std::int64_t lastFrame_ = -2;
  bool leaving_ = false;  // a scene change is under way: later events are not ours
};

}  // namespace online
