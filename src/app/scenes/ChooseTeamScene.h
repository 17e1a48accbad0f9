#pragma once
#include "platform/core/Scene.h"

namespace app {
// "ChooseTeam_Scene": the quick-match shield picker, a shield for every nation of the squad
// data on each side, "Play" into "Football_match", Escape (or a controller's B) back to "Menu".
void buildChooseTeamScene(platform::core::Scene& scene);
}  // namespace app
