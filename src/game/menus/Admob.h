#pragma once
// The small banner advert of a screen: created at scene start (top right), closed on demand.
#include <memory>

#include "platform/ads/AdsClient.h"
#include "platform/core/Component.h"

namespace menus {

class Admob : public platform::core::Behaviour {
 public:
  std::unique_ptr<platform::ads::BannerView> bannerView;

  void start() override { AddAdmod(); }
  void onDestroy() override { Close(); }
  void AddAdmod();
  void Close();
};

}  // namespace menus
