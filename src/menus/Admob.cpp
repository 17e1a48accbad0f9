/*
 * Puts a banner at the top right of the screen and takes it down again. The ad client and the unit
 * id come from engine services, with a default id when there is no store; without a client no
 * banner is created.
 */
#include "menus/Admob.h"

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

void Admob::AddAdmod() {
  auto& e = scene().engine();
  auto* c = client(e);
  if (!c) return;
  bannerView = c->createBanner(unitId(e, league::keys::AdBannerUnitId, league::keys::kDefaultBannerUnitId),
                               platform::ads::BannerSize::Standard, platform::ads::AdPosition::TopRight);
  if (bannerView) bannerView->loadAd(platform::ads::AdRequest{});
}

void Admob::Close() {
  // The last step below empties bannerView, so a second Close returns here.
  if (!bannerView) return;
  bannerView->hide();
  bannerView->destroy();
  bannerView.reset();
}

}  // namespace menus
