#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform::core {
class Camera;
class GameObject;
class Scene;
}  // namespace platform::core
namespace platform::particles {
class ParticleSystem;
}
namespace platform::ui {
class Image;
class RectPlacement;
class Text;
}  // namespace platform::ui

namespace platform::render {

// How the renderer recognises what to draw in a scene. Everything is found by the tags and
// names the game gives its objects, so a scene needs no render-specific components.
enum class Role { Home, Away, HomeKeeper, AwayKeeper };

struct PlayerView {
  const core::GameObject* object;
  Role role;
};

struct UiItem {
  const ui::RectPlacement* rect;
  const ui::Image* image;  // may be null
  const ui::Text* text;    // may be null
  int sortOrder;
  int sceneOrder;
  const particles::ParticleSystem* particles = nullptr;  // screen particles around the rect's centre
};

// A goal net: vertices in the local space of `object`, drawn as the edges of the indexed
// triangles (or as line pairs when there are no indices).
struct NetView {
  const core::GameObject* object = nullptr;
  const std::vector<core::Vec3>* vertices = nullptr;
  const std::vector<std::uint32_t>* indices = nullptr;
};

struct SceneView {
  const core::Camera* camera = nullptr;
  std::vector<PlayerView> players;
  const core::GameObject* ball = nullptr;
  const core::GameObject* ballShadow = nullptr;
  const core::GameObject* selectedMarker = nullptr;
  std::vector<NetView> nets;
  std::vector<UiItem> ui;
  std::vector<const particles::ParticleSystem*> particles;  // world particles
  std::string localKit, visitKit, grass;                    // texture names of the scene materials
  bool pitch = false;             // a match scene: the pitch, goals and stands are drawn
  std::vector<core::Vec4> tints;  // full-screen tints over the world, under the interface
};

// The rules in one place: tags of players and keepers, the ball and its shadow, the marker
// of the controlled player, the camera, the kit and grass materials, and the interface.
// The pitch with its goals and stands belongs to scenes with a grass material, a ball or
// players; menus and other screens draw only their camera's clear colour and interface.
struct DressingRules {
  std::string homeTag = "PlayerTeam1", awayTag = "OponentTeam";
  std::string homeKeeperTag = "GoalKeeper", awayKeeperTag = "GoalKeeper_Oponent";
  std::string ballTag = "Ball", ballShadowTag = "ShadowBall", selectedTag = "PlayerSelected";
  std::string cameraTag = "MainCamera";
  std::string localKitMaterial = "LocalKit", visitKitMaterial = "VisitKit", grassMaterial = "Grass";
  // Finds a goal net on an object (the match keeps it in its own component): fills the
  // vertices and indices of `out` and returns true, or false when the object carries none.
  std::function<bool(const core::GameObject&, NetView& out)> netVertices;
  // Finds a full-screen tint on an object (a screen fade): its colour, drawn after the world.
  std::function<bool(const core::GameObject&, core::Vec4& tint)> screenTint;
};

// Refills `out` from the scene; reuses its storage, so steady frames do not allocate.
void dress(const core::Scene& scene, const DressingRules& rules, SceneView& out);

}  // namespace platform::render
