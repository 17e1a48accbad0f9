#include "platform/ui/ScreenFade.h"

#include <algorithm>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Elements.h"
#include "platform/ui/HitTarget.h"

namespace platform::ui {

// Carries a fade-in from one scene to the next: the engine builds every scene through its
// system factories, and this one adds the fading image to the scene being entered.
struct FadeCarry {
  bool pending = false;
  std::string scene;
  float seconds = 0.4f;
  core::Vec4 color{0, 0, 0, 1};
};

namespace {

core::GameObject& makeCover(core::Scene& s, core::Vec4 color) {
  core::GameObject& o = s.createObject("ScreenFade");
  auto& r = o.addComponent<RectPlacement>();
  r.sortOrder = ScreenFade::kSortOrder;
  auto& img = o.addComponent<Image>();
  img.color = color;
  o.addComponent<HitTarget>();  // swallows touches while it covers the screen
  return o;
}

FadeCarry& carry(core::Engine& e) {
  if (FadeCarry* c = e.service<FadeCarry>()) return *c;
  auto state = std::make_shared<FadeCarry>();  // owned by the factory, so it lives with the engine
  e.services().set(state.get());
  e.addSystemFactory([state](core::Scene& s) -> std::unique_ptr<core::SceneSystem> {
    // Only the very next scene is the one faded to; if another load overtook it, the fade
    // is dropped rather than kept for a later visit.
    if (state->pending) {
      state->pending = false;
      if (s.name() == state->scene) ScreenFade::fadeIn(s, state->seconds, state->color);
    }
    return nullptr;
  });
  return *state;
}

}  // namespace

using core::GameObject;

bool ScreenFade::go(core::Scene& from, std::string_view sceneName, float fadeOutSeconds, float fadeInSeconds,
                    core::Vec4 color) {
  core::Engine& e = from.engine();
  if (!e.hasScene(sceneName)) return false;
  if (ScreenFade* f = active(from); f && f->phase_ != Phase::In) return true;
  carry(e);
  core::Vec4 start = color;
  start.a = 0.0f;
  GameObject& o = makeCover(from, start);
  auto& f = o.addComponent<ScreenFade>();
  f.target_ = sceneName;
  f.duration_ = fadeOutSeconds;
  f.fadeIn_ = fadeInSeconds;
  f.fit();
  return true;
}

ScreenFade& ScreenFade::fadeIn(core::Scene& scene, float seconds, core::Vec4 color) {
  GameObject& o = makeCover(scene, color);
  auto& f = o.addComponent<ScreenFade>();
  f.phase_ = Phase::In;
  f.duration_ = seconds;
  f.fit();
  o.getComponent<HitTarget>()->interactable = false;  // the new screen takes touches at once
  return f;
}

ScreenFade* ScreenFade::active(const core::Scene& scene) {
  for (ScreenFade* f : scene.findObjectsOfType<ScreenFade>())
    if (!f->destroyed()) return f;
  return nullptr;
}

float ScreenFade::alpha() const {
  auto* img = getComponent<Image>();
  return img ? img->color.a : 0.0f;
}

void ScreenFade::fit() {
  auto* r = getComponent<RectPlacement>();
  const core::Screen& sc = scene().engine().screen();
  r->anchor = {0.5f, 0.5f};
  r->pivot = {0.5f, 0.5f};
  r->offset = {0, 0};
  r->size = {float(sc.width), float(sc.height)};
  if (auto* img = getComponent<Image>(); img && phase_ == Phase::In && elapsed_ == 0.0f) img->color.a = 1.0f;
}

void ScreenFade::update() {
  fit();  // the window may be resized mid-fade
  auto* img = getComponent<Image>();
  if (!img) return;
  elapsed_ += time().deltaTime;
  float k = duration_ > 0.0f ? std::min(1.0f, elapsed_ / duration_) : 1.0f;
  switch (phase_) {
    case Phase::Out:
      img->color.a = k;
      if (k >= 1.0f) {
        phase_ = Phase::Loading;
        core::Engine& e = scene().engine();
        FadeCarry& c = carry(e);
        c.pending = true;
        c.scene = target_;
        c.seconds = fadeIn_;
        c.color = img->color;
        e.loadScene(target_);
      }
      break;
    case Phase::Loading:
      img->color.a = 1.0f;
      break;
    case Phase::In:
      img->color.a = 1.0f - k;
      if (k >= 1.0f) scene().destroy(gameObject());
      break;
  }
}

}  // namespace platform::ui
