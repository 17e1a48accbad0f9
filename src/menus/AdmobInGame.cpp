/*
 * Requests a full-screen ad ahead of time and shows it once it has loaded. RequestInterstitial has
 * to come first, and FullBanner does nothing until isLoaded is true.
 */
#include "menus/AdmobInGame.h"

#include "league/SettingsKeys.h"
#include "platform/core/Engine.h"
#include "platform/storage/KeyValueStore.h"

namespace menus {

namespace {
std::string unitId(const platform::core::Engine& e, std::string_view key, std::string_view fallback) {
  if (auto* store = e.service<platform::storage::KeyValueStore>()) return store->getString(key, fallback);
  return std::string(fallback);
}
platform::ads::AdsClient* client(const platform::core::Engine& e) { return e.service<platform::ads::AdsClient>(); }
}  // namespace

void AdmobInGame::RequestInterstitial() {
  auto& e = scene().engine();
  // Counted before the client lookup, so a request without an ad client counts too, while shows
  // rises only for an ad that was loaded.
  ++requests;
  auto* c = client(e);
  if (!c) return;
  Interstitial = c->createInterstitial(
      unitId(e, league::keys::AdInterstitialUnitId, league::keys::kDefaultInterstitialUnitId));
  if (Interstitial) Interstitial->loadAd(platform::ads::AdRequest{});
}

bool AdmobInGame::isLoaded() const { return Interstitial && Interstitial->isLoaded(); }

void AdmobInGame::FullBanner() {
  if (!isLoaded()) return;
  ++shows;
  Interstitial->show();
}

}  // namespace menus
