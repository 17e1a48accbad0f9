#pragma once
#include "platform/core/Scene.h"

namespace app {
// Stands in for the pre-match screen "Select_Team" until the menus are built: a text, and a
// tap starts the next match.
void buildSelectTeamPlaceholder(platform::core::Scene& scene);
}  // namespace app
