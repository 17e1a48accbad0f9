#pragma once
// The mobile advertising client the game talks to: banner views and interstitials. A real
// network provider can sit behind this interface; the default one (HouseAds) shows the game's
// own card.
#include <memory>
#include <string>

namespace platform::ads {

enum class BannerSize { Standard };
enum class AdPosition { Top, TopRight, Bottom };

// An ad request; the game asks for the default one (no targeting).
struct AdRequest {};

class BannerView {
 public:
  virtual ~BannerView() = default;
  virtual void loadAd(const AdRequest& request) = 0;
  virtual void hide() = 0;
  virtual void destroy() = 0;
};

class Interstitial {
 public:
  virtual ~Interstitial() = default;
  virtual void loadAd(const AdRequest& request) = 0;
  virtual bool isLoaded() const = 0;
  virtual void show() = 0;
};

class AdsClient {
 public:
  virtual ~AdsClient() = default;
  virtual std::unique_ptr<BannerView> createBanner(const std::string& unitId, BannerSize size,
                                                   AdPosition position) = 0;
  virtual std::unique_ptr<Interstitial> createInterstitial(const std::string& unitId) = 0;
};

}  // namespace platform::ads
