/*
 * Helpers shared by several screens, working only on the scene passed in. They reach settings and
 * the clock through its engine, and showNotice() finds an earlier banner by its object name, so no
 * state is kept here.
 */
#include "game/menus/ScreenActions.h"

#include <algorithm>

#include "game/league/SettingsKeys.h"
#include "game/menus/AdmobInGame.h"
#include "game/menus/UIMsg.h"
#include "platform/core/Engine.h"
#include "platform/os/Log.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/Elements.h"

namespace menus {

void openPrivacyPolicy(platform::core::Scene& scene) {
  auto& e = scene.engine();
  std::string url(league::keys::kDefaultPrivacyPolicyUrl);
  // The built-in address serves both when there is no store and when the key is unset.
  if (auto* store = e.service<platform::storage::KeyValueStore>())
    url = store->getString(league::keys::PrivacyPolicyUrl, league::keys::kDefaultPrivacyPolicyUrl);
  platform::os::log("privacy policy: " + url);
  e.openUrl(url);
}

void exitGame(platform::core::Scene& scene, AdmobInGame* ads) {
  // Read before FullBanner(), because showing the advert may change what isLoaded() reports.
  const bool shown = ads && ads->isLoaded();
  if (ads) ads->FullBanner();
  if (!shown) {
    scene.engine().quit();
    return;
  }
  // The advert is a card over the scene: leave once it has gone (a tap or its own timer).
  double until = scene.engine().applicationTime() + 8.0;
  // This runs after exitGame() has returned, so the deadline is captured by value. False keeps
  // waiting and true finishes: an advert shown at 100 s delays quitting until 108 s at the latest.
  scene.everyFrame([&scene, until] {
    if (scene.find("AdCard") && scene.engine().applicationTime() < until) return false;
    scene.engine().quit();
    return true;
  });
}

void showNotice(platform::core::Scene& scene, std::string_view text) {
  // One banner at a time: a second press replaces the message instead of stacking banners.
  if (auto* old = scene.find("UIMsg"))
    if (auto* m = old->getComponent<UIMsg>()) {
      m->setMsg(text);
      // The new text gets its own full 3 seconds, on the same clock that UIMsg::update() checks.
      m->timeToLoad = scene.time().realtimeSinceStartup + 3.0;
      return;
    }
  platform::core::GameObject* o = UIMsg::show(scene, text);
  if (!o) return;
  // Sizes are for a height of 720 and never shrink: 1080 gives u = 1.5 and a banner of 1230 by
  // 114.
  const float u = std::max(1.0f, float(scene.engine().screen().height) / 720.0f);
  if (auto* r = o->getComponent<platform::ui::RectPlacement>()) {
    r->size = {820 * u, 76 * u};
    r->anchor = {0.5f, 0.5f};
    r->sortOrder = 20000;
  }
  if (auto* img = o->getComponent<platform::ui::Image>()) {
    img->sprite = "ui/panel";
    img->color = {0.62f, 0.06f, 0.12f, 0.95f};
  }
  if (auto* m = o->getComponent<UIMsg>(); m && m->label) {
    m->label->fontSize = 32 * u;
    m->label->color = {1, 1, 1, 1};
    if (auto* lr = m->label->getComponent<platform::ui::RectPlacement>()) {
      lr->size = {800 * u, 70 * u};
      // One above the panel, so the text draws over it.
      lr->sortOrder = 20001;
    }
  }
}

}  // namespace menus
