#pragma once
// The default advertising provider: the game's own full-screen card. An interstitial is
// "loaded" a short while after its request; shown, it puts a card over the current scene that
// closes at a tap or after a few seconds. The banner is a small card in a screen corner.
// With `enabled` false nothing ever loads, so nothing is shown.
#include <functional>

#include "platform/ads/AdsClient.h"

namespace platform::core {
class Engine;
class Scene;
class GameObject;
}  // namespace platform::core

namespace platform::ads {

class HouseAds : public AdsClient {
 public:
  explicit HouseAds(core::Engine& engine) : engine_(engine) {}

  bool enabled = true;
  double loadDelaySeconds = 1.0;
  float cardSeconds = 4.0f;

  std::unique_ptr<BannerView> createBanner(const std::string& unitId, BannerSize size,
                                           AdPosition position) override;
  std::unique_ptr<Interstitial> createInterstitial(const std::string& unitId) override;

  core::Engine& engine() const { return engine_; }
  // Builds the full-screen card object in a scene (name "AdCard").
  core::GameObject& showCard(core::Scene& scene) const;

 private:
  core::Engine& engine_;
};

}  // namespace platform::ads
