#pragma once
// Full-screen interstitial adverts: one requested at scene start and at every RequestInterstitial,
// shown by FullBanner only when it has loaded.
#include <memory>

#include "platform/ads/AdsClient.h"
#include "platform/core/Component.h"

namespace menus {

class AdmobInGame : public platform::core::Behaviour {
 public:
  std::unique_ptr<platform::ads::Interstitial> Interstitial;

  void start() override { RequestInterstitial(); }
  void RequestInterstitial();
  bool isLoaded() const;
  void FullBanner();

  // Counters for tests and the headless summary.
  int requests = 0;
  int shows = 0;
};

}  // namespace menus
