#pragma once
// The start-up scene and the main menu "Menu".
#include "platform/core/Scene.h"

namespace app {

// The start-up scene's name (no code loads it by name; the game starts in it).
inline constexpr const char* kStartScene = "Start";

void buildStartScene(platform::core::Scene& scene);
void buildMenu(platform::core::Scene& scene);

}  // namespace app
