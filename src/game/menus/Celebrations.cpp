/*
 * Builds three particle effects, each on a new scene object whose reference goes back to the
 * caller. The goal burst stands in the world and schedules its own destruction; the two screen
 * effects are children of an interface object, loop, and take their sizes and speeds from the
 * screen at creation. Confetti draws its colours from a kit material, while the pause motes use
 * fixed pale tints.
 */
#include "game/menus/Celebrations.h"

#include "game/menus/ParticleIgnoreTimeScale.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/ui/Elements.h"

namespace menus {

using platform::core::Vec3;
using platform::core::Vec4;
using platform::particles::ParticleSystem;

namespace {

// Four palette slots pick the kit's shirt, shorts, socks and sleeves; their own colours
// vary the brightness a little so the paper catches the light.
void kitPalette(ParticleSystem& p, const std::string& kitMaterial) {
  p.paletteMaterial = kitMaterial;
  p.palette = {Vec4(1), Vec4(0.92f, 0.92f, 0.92f, 1), Vec4(1), Vec4(0.85f, 0.85f, 0.85f, 1)};
}

}  // namespace

platform::core::GameObject& spawnGoalConfetti(platform::core::Scene& scene, const Vec3& goalMouth,
                                              const std::string& kitMaterial) {
  auto& o = scene.createObject("GoalConfetti");
  o.transform().setPosition(goalMouth);
  auto& p = o.addComponent<ParticleSystem>();
  p.duration = 0.8f;
  // One run emits 140 + 90 from the bursts and 60 * 0.8 = 48 from the rate: 278, within
  // maxParticles of 320.
  p.bursts = {{0.0f, 140}, {0.35f, 90}};
  p.rate = 60;
  p.maxParticles = 320;
  p.lifetimeMin = 2.2f;
  p.lifetimeMax = 3.6f;
  p.speedMin = 7;
  p.speedMax = 13;
  p.direction = {0, 1, 0};
  p.spreadDegrees = 38;
  p.boxExtents = {3.6f, 0.3f, 0.6f};
  p.sizeMin = 0.14f;
  p.sizeMax = 0.24f;
  p.spinMin = -540;
  p.spinMax = 540;
  p.gravity = {0, -5.5f, 0};
  p.drag = 0.9f;
  p.fadeOutFraction = 0.25f;
  kitPalette(p, kitMaterial);
  // The last paper appears at 0.8 s and lives at most 3.6 s, so 5 s covers the 4.4 needed. The
  // returned reference must not be used after that.
  scene.destroy(o, 5.0f);
  return o;
}

platform::core::GameObject& addScreenConfetti(platform::core::Scene& scene,
                                              platform::core::GameObject& overlay,
                                              const std::string& kitMaterial, int sortOrder) {
  const auto& screen = scene.engine().screen();
  const float w = float(screen.width), h = float(screen.height);
  auto& o = scene.createObject("Confetti", &overlay);
  auto& r = o.addComponent<platform::ui::RectPlacement>();
  r.anchor = {0.5f, 0.5f};
  // Read once, so a later change of screen size does not reach the area or the speeds below.
  r.size = {w, h};
  r.sortOrder = sortOrder;
  auto& p = o.addComponent<ParticleSystem>();
  p.space = platform::particles::Space::Screen;
  p.loop = true;
  p.duration = 1.0f;
  p.rate = 0.05f * w;  // the same density on any screen width
  // At width 1920 this gives 153, the fraction of 153.6 being dropped, and the rate above gives 96
  // a second.
  p.bursts = {{0.0f, int(0.08f * w)}};
  p.maxParticles = 600;
  p.lifetimeMin = 3.5f;
  p.lifetimeMax = 5.5f;
  // Thrown in from just above the top edge, then drifting down.
  p.emitOffset = {0, 0.55f * h, 0};
  p.boxExtents = {0.55f * w, 0.05f * h, 0};
  p.direction = {0, -1, 0};
  p.spreadDegrees = 50;
  p.speedMin = 0.05f * h;
  p.speedMax = 0.25f * h;
  p.gravity = {0, -0.22f * h, 0};
  p.drag = 0.8f;
  p.sizeMin = 0.016f * h;
  // Size follows screen height to keep the proportions: at 1080 pieces run from 17.28 to 32.4.
  p.sizeMax = 0.03f * h;
  p.spinMin = -420;
  p.spinMax = 420;
  p.fadeOutFraction = 0.15f;
  kitPalette(p, kitMaterial);
  return o;
}

platform::core::GameObject& addPauseDrift(platform::core::Scene& scene, platform::core::GameObject& panel,
                                          int sortOrder) {
  const auto& screen = scene.engine().screen();
  const float w = float(screen.width), h = float(screen.height);
  auto& o = scene.createObject("PauseDrift", &panel);
  auto& r = o.addComponent<platform::ui::RectPlacement>();
  r.anchor = {0.5f, 0.5f};
  r.size = {w, h};
  r.sortOrder = sortOrder;
  auto& p = o.addComponent<ParticleSystem>();
  p.space = platform::particles::Space::Screen;
  p.loop = true;
  p.duration = 1.0f;
  p.rate = 0.012f * w;
  p.bursts = {{0.0f, int(0.03f * w)}};  // some already on screen when the panel opens
  p.maxParticles = 300;
  p.lifetimeMin = 4.0f;
  p.lifetimeMax = 7.0f;
  p.emitOffset = {0, -0.2f * h, 0};
  p.boxExtents = {0.55f * w, 0.35f * h, 0};
  p.direction = {0, 1, 0};
  p.spreadDegrees = 25;
  p.speedMin = 0.02f * h;
  p.speedMax = 0.07f * h;
  p.sizeMin = 0.004f * h;
  p.sizeMax = 0.011f * h;
  p.endSizeFactor = 0.4f;
  p.fadeOutFraction = 0.5f;
  // Alpha starts between 0.35 and 0.55, which keeps the motes faint behind the panel.
  p.palette = {Vec4(1.0f, 0.86f, 0.45f, 0.55f), Vec4(0.75f, 0.88f, 1.0f, 0.45f), Vec4(1, 1, 1, 0.35f)};
  // Without this the motes would stand still with the paused clock.
  o.addComponent<ParticleIgnoreTimeScale>();
  return o;
}

}  // namespace menus
