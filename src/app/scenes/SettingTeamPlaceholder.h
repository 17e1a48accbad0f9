#pragma once
// A plain online pre-match screen, registered only while the game has no "Setting_Team" of
// its own: the nation and formation drop-downs, the user's flag and the play button that
// stores the lineup at position 1 and opens the waiting window.
namespace platform::core {
class Scene;
}

namespace app {

void buildSettingTeamPlaceholder(platform::core::Scene& scene);

}  // namespace app
