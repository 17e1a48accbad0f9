#pragma once
// The pre-match screens: "Select_Team" (the campaign's next round: fixture, opponent, lineup
// boards, standings) and "Setting_Team" (online: nation and formation, lineup boards and the
// room panel), both served by one LoadAds controller.
#include <functional>

#include "platform/core/Scene.h"

namespace platform::core {
class GameObject;
}

namespace app {

void buildSelectTeam(platform::core::Scene& scene);

// Fills the online screen's room panel (empty and hidden until PlayMulti shows it).
using RoomPanelBuilder = std::function<void(platform::core::Scene&, platform::core::GameObject& roomPanel)>;
void buildSettingTeam(platform::core::Scene& scene, const RoomPanelBuilder& fillRoomPanel = {});

// Where a formation's board puts its position panels: slot 0 the keeper, slots 1..10 the
// field positions in the match's formation order, as points in 0..1 of the pitch picture
// (our goal at the left, the halfway line at the right). Lines of the formation become
// columns and each line's players are spread evenly from top to bottom. Empty for a name
// that is no formation.
std::vector<platform::core::Vec2> formationLayout(std::string_view formation);

}  // namespace app
