#pragma once
// The lobby screen and the room creation screen ("CreateRoom_Scene"), both immediate-mode.
namespace platform::core {
class Scene;
}

namespace app {

void buildLobbyScene(platform::core::Scene& scene);
void buildCreateRoomScene(platform::core::Scene& scene);

}  // namespace app
