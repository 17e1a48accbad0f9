/*
 * Builds the start-up screen and the main menu from kit widgets plus a few behaviours joined by
 * plain pointers. On the start-up screen a LoadScene component holds the load time, and LoadingBar
 * reads it every frame to fill the gold bar. The menu reads the stored round once, while it is
 * built, to word the campaign status, and its buttons forward to a single Menu component. Both
 * screens share the same shadowed title.
 */
#include "app/scenes/MenuScenes.h"

#include <algorithm>

#include "app/scenes/UiKit.h"
#include "game/league/Fixtures.h"
#include "game/league/SettingsKeys.h"
#include "game/menus/AdmobInGame.h"
#include "game/menus/LoadScene.h"
#include "game/menus/Menu.h"
#include "platform/core/Engine.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/HitTarget.h"
#include "platform/ui/KeyNavigation.h"

namespace app {

namespace core = platform::core;

namespace {

// The start-up screen's progress bar: full when the menu opens.
class LoadingBar : public platform::core::Behaviour {
 public:
  menus::LoadScene* timer = nullptr;
  platform::ui::Image* fill = nullptr;
  // Negative until the first update with both pointers set, which stores the current time here.
  double startedAt = -1;
  void update() override {
    if (!timer || !fill) return;
    double now = scene().engine().applicationTime();
    if (startedAt < 0) startedAt = now;
    // timeToLoad is taken as a moment on the application clock, not a duration: with a start at
    // 0.5 and timeToLoad 3.0 the span is 2.5, so at 1.75 the bar is half full. The 0.001 floor
    // avoids dividing by zero or a negative span.
    double span = std::max(0.001, timer->timeToLoad - startedAt);
    fill->fillAmount = float(std::clamp((now - startedAt) / span, 0.0, 1.0));
  }
};

void title(kit::Kit& k, core::GameObject* parent, core::Vec2 anchor, core::Vec2 offset, float size) {
  // The shadow is the same word, shifted and one sort order lower, so it stays behind the gold
  // text.
  k.text("TitleShadow", parent, anchor, offset + core::Vec2(4, -5), {900, size * 1.3f}, 10, "ELEVEN", size,
         {0, 0, 0, 0.45f});
  k.text("Title", parent, anchor, offset, {900, size * 1.3f}, 11, "ELEVEN", size, kit::kGold);
}

}  // namespace

void buildStartScene(core::Scene& scene) {
  kit::Kit k(scene);
  k.background(0.35f);
  title(k, nullptr, {0.5f, 0.58f}, {0, 0}, 150);
  k.text("Tagline", nullptr, {0.5f, 0.42f}, {0, 0}, {1000, 50}, 11,
         "ARCADE FOOTBALL  ·  THE ROAD TO THE FINALS", 30, {0.9f, 0.95f, 1.0f, 0.95f});
  k.image("BarBack", nullptr, {0.5f, 0.26f}, {0, 0}, {520, 14}, 11, "ui/pill", {1, 1, 1, 0.18f});
  auto& fill = k.image("BarFill", nullptr, {0.5f, 0.26f}, {0, 0}, {520, 14}, 12, "ui/pill", kit::kGold);
  fill.fillAmount = 0.0f;
  auto& o = scene.createObject("LoadScene");
  auto& timer = o.addComponent<menus::LoadScene>();
  auto& bar = o.addComponent<LoadingBar>();
  bar.timer = &timer;
  bar.fill = &fill;
}

void buildMenu(core::Scene& scene) {
  kit::Kit k(scene);
  k.background(0.15f);
  auto& canvas = k.screenPanel("Canvas", nullptr, 0);
  auto& ads = scene.createObject("Ads");
  auto& interstitial = ads.addComponent<menus::AdmobInGame>();
  auto& menuObj = scene.createObject("Menu");
  auto& menu = menuObj.addComponent<menus::Menu>();
  menu.initAds = &interstitial;

  // Left: the title and where the campaign stands.
  title(k, &canvas, {0.0f, 0.5f}, {360, 150}, 130);
  k.text("Tagline", &canvas, {0.0f, 0.5f}, {360, 40}, {700, 40}, 11, "Qualifier campaign  ·  Viet Nam", 28,
         {0.9f, 0.95f, 1, 0.95f});
  std::string status = "A new campaign: ten rounds, five rivals";
  if (auto* store = scene.engine().service<platform::storage::KeyValueStore>()) {
    int r = store->getInt(league::keys::Round, league::keys::kRoundDefaultForScreens);
    // Rounds 1 to kRounds name the next match and a higher value means the campaign is over; zero
    // or less, or no store, keeps the new-campaign text.
    if (r >= 1 && r <= league::kRounds)
      status = "Next: Round " + std::to_string(r) + " of " + std::to_string(league::kRounds);
    else if (r > league::kRounds)
      status = "Campaign complete: see the final table";
  }
  k.text("Status", &canvas, {0.0f, 0.5f}, {360, -10}, {700, 36}, 11, status, 24, {1, 1, 1, 0.75f});

  // Right: the buttons, the main one first.
  const core::Vec2 col{1.0f, 0.5f};
  const float x = -250;
  // The handlers hold the Menu component by reference, so it must live as long as the buttons.
  auto& match = k.button(
      "Match", &canvas, col, {x, 170}, {380, 84}, 20, "MATCH", kit::kGreen, [&menu] { menu.Match(); }, 36);
  k.button(
      "QuickMatch", &canvas, col, {x, 70}, {380, 70}, 20, "QUICK MATCH", kit::kBlue,
      [&menu] { menu.QuickMatch(); }, 28);
  k.button(
      "PlayOnline", &canvas, col, {x, -20}, {380, 70}, 20, "PLAY ONLINE", kit::kBlue,
      [&menu] { menu.PlayOnline(); }, 28);
  // PRIVACY and EXIT share a row: centres 200 apart and 180 wide each leave a gap of 20 and
  // together match the 380 of the buttons above.
  k.button(
      "PrivacyPolicy", &canvas, col, {x - 100, -120}, {180, 56}, 20, "PRIVACY", kit::kSlate,
      [&menu] { menu.PrivacyPolicy(); }, 22);
  k.button(
      "Exit", &canvas, col, {x + 100, -120}, {180, 56}, 20, "EXIT", kit::kRed, [&menu] { menu.Exit(); }, 22);

  // The menu has nowhere to go back to: Escape does nothing here.
  auto& nav = scene.createObject("Navigation").addComponent<platform::ui::KeyNavigation>();
  nav.onBack = [] {};
  nav.first = match.getComponent<platform::ui::HitTarget>();
}

}  // namespace app
