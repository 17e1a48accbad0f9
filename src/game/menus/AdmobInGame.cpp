/*
 * Requests full-screen adverts and shows one when loaded, counting both; without an ads service
 * the request is still counted.
 */
#include "game/menus/AdmobInGame.h"

#include "game/league/SettingsKeys.h"
#include "game/menus/AdUnit.h"

namespace menus {

void AdmobInGame::RequestInterstitial() {
  auto& e = scene().engine();
  ++requests;
  auto* c = adsClient(e);
  if (!c) return;
  // Assigning the new advert destroys the one held before, shown or not.
  Interstitial = c->createInterstitial(
      adUnitId(e, league::keys::AdInterstitialUnitId, league::keys::kDefaultInterstitialUnitId));
  if (Interstitial) Interstitial->loadAd(platform::ads::AdRequest{});
}

bool AdmobInGame::isLoaded() const { return Interstitial && Interstitial->isLoaded(); }

void AdmobInGame::FullBanner() {
  if (!isLoaded()) return;
  ++shows;
  Interstitial->show();
}

}  // namespace menus
