#pragma once
namespace platform::core {
class Scene;
}

namespace players {

// Fills the scene references of the players, goalkeepers, triggers and buttons that the scene
// builder left empty, from the tags and paths of the match scene: the ball, the match
// controller, the goal each player attacks, the HUD labels and bars, and the CPU side's
// steering controller (one context shared by the CPU players; whoever has the ball steers
// with it). Call once after the scene's objects exist, before its first frame.
void wireMatchScene(platform::core::Scene& scene);

}  // namespace players
