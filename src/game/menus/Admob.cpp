/*
 * Requests one banner through the engine's ads service and tears it down again; without that
 * service bannerView stays null.
 */
#include "game/menus/Admob.h"

#include "game/league/SettingsKeys.h"
#include "game/menus/AdUnit.h"

namespace menus {

void Admob::AddAdmod() {
  auto& e = scene().engine();
  auto* c = adsClient(e);
  if (!c) return;
  bannerView = c->createBanner(adUnitId(e, league::keys::AdBannerUnitId, league::keys::kDefaultBannerUnitId),
                               platform::ads::BannerSize::Standard, platform::ads::AdPosition::TopRight);
  if (bannerView) bannerView->loadAd(platform::ads::AdRequest{});
}

void Admob::Close() {
  if (!bannerView) return;
  bannerView->hide();
  bannerView->destroy();
  // The reset makes a second Close, such as onDestroy's, return early.
  bannerView.reset();
}

}  // namespace menus
