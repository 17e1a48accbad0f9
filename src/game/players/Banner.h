#pragma once
#include <string_view>

namespace platform::core {
class Scene;
class GameObject;
}  // namespace platform::core

namespace players {
// Shows the message banner "UIMsg" with a text; null when the scene has no such template.
platform::core::GameObject* showBanner(platform::core::Scene& scene, std::string_view text);
}  // namespace players
