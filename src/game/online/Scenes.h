#pragma once
// The scene names the online screens load, and each scene's build index (its place in the
// game's scene list), which the waiting window puts into its game version.
#include <string_view>

namespace online {

inline constexpr std::string_view kMenu = "Menu";
inline constexpr std::string_view kSettingTeam = "Setting_Team";
inline constexpr std::string_view kFootballNet = "Football_Net";
inline constexpr std::string_view kCreateRoomScene = "CreateRoom_Scene";
// The lobby screen's scene (our name; the lobby is reached from the waiting window).
inline constexpr std::string_view kLobbyScene = "Lobby";

// The scene list in build order: 0 the start-up scene, then the named scenes.
inline int sceneBuildIndex(std::string_view scene) {
  constexpr std::string_view order[] = {"Start",          "Menu",         "Select_Team",      "Setting_Team",
                                        "Football_match", "Football_Net", "CreateRoom_Scene", "Lobby"};
  for (int i = 0; i < static_cast<int>(std::size(order)); ++i)
    if (order[i] == scene) return i;
  return 0;
}

// The networked id of the waiting window's object. The online match controller's object
// carries the same id, so that a lineup arriving while the match scene loads still finds
// its receiver there.
inline constexpr int kInformationViewId = 1;

}  // namespace online
