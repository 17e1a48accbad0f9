#pragma once
// What the advert behaviours of a scene read from their engine: the ads service and the
// deployment's ad-unit ids (the built-in default when the game runs without a store).
#include <string>
#include <string_view>

#include "platform/ads/AdsClient.h"
#include "platform/core/Engine.h"
#include "platform/storage/KeyValueStore.h"

namespace menus {

inline std::string adUnitId(const platform::core::Engine& e, std::string_view key,
                            std::string_view fallback) {
  if (auto* store = e.service<platform::storage::KeyValueStore>()) return store->getString(key, fallback);
  return std::string(fallback);
}

inline platform::ads::AdsClient* adsClient(const platform::core::Engine& e) {
  return e.service<platform::ads::AdsClient>();
}

}  // namespace menus
