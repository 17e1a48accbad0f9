#pragma once
// A test double of the advertising client: records what the game asks and lets the test
// decide when an interstitial has loaded.
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdsClient.h"

namespace testutil {

struct FakeAds : platform::ads::AdsClient {
  struct Inter : platform::ads::Interstitial {
    bool requested = false, loaded = false;
    int shows = 0;
    void loadAd(const platform::ads::AdRequest&) override { requested = true; }
    bool isLoaded() const override { return loaded; }
    void show() override { ++shows; }
  };
  struct Banner : platform::ads::BannerView {
    FakeAds* owner;
    explicit Banner(FakeAds* o) : owner(o) {}
    void loadAd(const platform::ads::AdRequest&) override { ++owner->bannerLoads; }
    void hide() override { ++owner->bannerHides; }
    void destroy() override { ++owner->bannerDestroys; }
  };
  std::vector<Inter*> interstitials;  // owned by the components that asked
  std::vector<std::string> units;
  int bannerLoads = 0, bannerHides = 0, bannerDestroys = 0;

  std::unique_ptr<platform::ads::BannerView> createBanner(const std::string& unit, platform::ads::BannerSize,
                                                          platform::ads::AdPosition) override {
    units.push_back(unit);
    return std::make_unique<Banner>(this);
  }
  std::unique_ptr<platform::ads::Interstitial> createInterstitial(const std::string& unit) override {
    units.push_back(unit);
    auto i = std::make_unique<Inter>();
    interstitials.push_back(i.get());
    return i;
  }
};

}  // namespace testutil
