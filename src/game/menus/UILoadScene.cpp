/*
 * build() assembles the overlay and hands its title to the component, start() notes the real time,
 * and update() pulses the title until a tap or the time limit loads the next scene. Time is
 * measured on the real-time clock, so scaling the game's time does not change how long the overlay
 * lasts.
 */
#include "game/menus/UILoadScene.h"

#include <cmath>

#include "game/menus/Celebrations.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Elements.h"

namespace menus {

void UILoadScene::start() { shownAt_ = scene().time().realtimeSinceStartup; }

void UILoadScene::update() {
  // Once leaving, neither a further tap nor the time limit can load the scene twice.
  if (leaving_) return;
  const double shown = scene().time().realtimeSinceStartup - shownAt_;
  // The size swings between 58 and 70 around the built size of 64, about once a second.
  if (title) title->fontSize = 64.0f + 6.0f * std::sin(static_cast<float>(shown) * 6.0f);
  bool tapped = false;
  if (auto* input = scene().engine().service<platform::input::Input>())
    for (const auto& t : input->touches())
      if (t.phase == platform::input::TouchPhase::Began) tapped = true;
  // tapped is local to the frame, so a tap at 0.3 s is dropped, not remembered; the player has to
  // tap again from 0.5 s on.
  if (shown >= secondsToLeave || (tapped && shown >= minimumSeconds)) {
    leaving_ = true;
    scene().engine().loadScene(nextScene);
  }
}

platform::core::GameObject& UILoadScene::build(platform::core::Scene& scene) {
  auto& o = scene.createObject("UILoadScene");
  auto& r = o.addComponent<platform::ui::RectPlacement>();
  r.anchor = {0.5f, 0.5f};
  r.size = {float(scene.engine().screen().width), float(scene.engine().screen().height)};
  // The backdrop sits at 800 and the confetti and texts at 801, so they draw over the dimming.
  r.sortOrder = 800;
  auto& bg = o.addComponent<platform::ui::Image>();
  bg.color = {0.0f, 0.0f, 0.0f, 0.6f};
  // The overlay follows a win of the user's side, whose kit is the local one.
  addScreenConfetti(scene, o, "LocalKit", 801);
  // Title and hint are children of the overlay object and belong to its hierarchy.
  auto& to = scene.createObject("Title", &o);
  auto& tr = to.addComponent<platform::ui::RectPlacement>();
  tr.anchor = {0.5f, 0.6f};
  tr.size = {800, 100};
  tr.sortOrder = 801;
  auto& t = to.addComponent<platform::ui::Text>();
  t.text = "VICTORY!";
  t.fontSize = 64;
  t.color = {1.0f, 0.85f, 0.1f, 1.0f};
  auto& so = scene.createObject("Hint", &o);
  auto& sr = so.addComponent<platform::ui::RectPlacement>();
  sr.anchor = {0.5f, 0.4f};
  sr.size = {800, 40};
  sr.sortOrder = 801;
  auto& s = so.addComponent<platform::ui::Text>();
  s.text = "Tap to continue";
  s.fontSize = 28;
  auto& ui = o.addComponent<UILoadScene>();
  ui.title = &t;
  return o;
}

}  // namespace menus
