#pragma once
// The online match scene `Football_Net`.
namespace platform::core {
class Engine;
class Scene;
}  // namespace platform::core

namespace app {

void buildFootballNetScene(platform::core::Scene& scene);
// The templates the scene creates through networked creation (both sides and the ball).
void registerFootballNetTemplates(platform::core::Engine& engine);

}  // namespace app
