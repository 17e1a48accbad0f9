/*
 * Checks when full-screen adverts and banners are requested, shown and closed, first against a
 * recording fake and then against the game's built-in house adverts. Requests go out when the
 * scene starts, so the fake client, the unit id and the enabled switch must be set before
 * loadAdScene is called. After that the tests call the components directly and look at the fake's
 * counters or for card objects in the scene.
 */
#include <gtest/gtest.h>

#include "FakeAds.h"
#include "game/league/SettingsKeys.h"
#include "game/match/MatchFixture.h"
#include "game/menus/Admob.h"
#include "game/menus/AdmobInGame.h"

namespace {

using testutil::FakeAds;
using testutil::Game;

// Both pointers stay null until the scene's setup function has run; the components belong to the
// scene.
struct AdScene {
  menus::AdmobInGame* inGame = nullptr;
  menus::Admob* banner = nullptr;
};

// The setup function stays registered in the engine after this returns, so it shares ownership of
// the result instead of referring to a local variable. The one frame lets the components start and
// make their first requests.
AdScene loadAdScene(Game& g) {
  auto out = std::make_shared<AdScene>();
  g.engine().registerScene("Ads", [out](platform::core::Scene& s) {
    auto& o = s.createObject("Ads");
    out->inGame = &o.addComponent<menus::AdmobInGame>();
    out->banner = &o.addComponent<menus::Admob>();
  });
  g.engine().loadSceneNow("Ads");
  g.frames(1);
  return *out;
}

TEST(Ads, InterstitialShownOnlyOnceLoaded) {
  Game g;
  FakeAds fake;
  g.engine().services().set<platform::ads::AdsClient>(&fake);
  g.store().setString(league::keys::AdInterstitialUnitId, "unit-from-settings");
  AdScene a = loadAdScene(g);
  ASSERT_EQ(fake.interstitials.size(), 1u);  // requested at scene start
  EXPECT_TRUE(fake.interstitials[0]->requested);
  a.inGame->FullBanner();
  EXPECT_EQ(fake.interstitials[0]->shows, 0);  // not loaded yet: nothing shown
  fake.interstitials[0]->loaded = true;
  a.inGame->FullBanner();
  EXPECT_EQ(fake.interstitials[0]->shows, 1);
  // Each request makes a new interstitial, so one from the start plus two gives three. The earlier
  // raw pointers in the fake's list may no longer be valid, hence only the last is compared.
  a.inGame->RequestInterstitial();
  a.inGame->RequestInterstitial();
  ASSERT_EQ(fake.interstitials.size(), 3u);
  EXPECT_EQ(a.inGame->Interstitial.get(), fake.interstitials[2]);  // only the last is referenced
  EXPECT_NE(std::find(fake.units.begin(), fake.units.end(), "unit-from-settings"), fake.units.end());
  // The banner is created at start and closed on demand.
  EXPECT_EQ(fake.bannerLoads, 1);
  a.banner->Close();
  EXPECT_EQ(fake.bannerHides, 1);
  EXPECT_EQ(fake.bannerDestroys, 1);
  // Closing twice must not destroy the banner twice.
  a.banner->Close();
  EXPECT_EQ(fake.bannerDestroys, 1);
}

TEST(Ads, HouseCardLoadsAfterADelayAndClosesByItself) {
  Game g;
  AdScene a = loadAdScene(g);
  auto& house = g.boot->ads();
  EXPECT_FALSE(a.inGame->isLoaded());
  a.inGame->FullBanner();
  EXPECT_EQ(g.scene().find("AdCard"), nullptr);
  // The delay is read from the house adverts themselves, so the test follows if it is retuned.
  g.seconds(house.loadDelaySeconds + 0.1);
  EXPECT_TRUE(a.inGame->isLoaded());
  a.inGame->FullBanner();
  EXPECT_NE(g.scene().find("AdCard"), nullptr);
  EXPECT_FALSE(a.inGame->isLoaded());  // shown once until the next request
  g.seconds(house.cardSeconds + 0.2f);
  EXPECT_EQ(g.scene().find("AdCard"), nullptr);
}

TEST(Ads, HouseCardClosesAtATap) {
  Game g;
  AdScene a = loadAdScene(g);
  g.seconds(1.2f);
  a.inGame->FullBanner();
  ASSERT_NE(g.scene().find("AdCard"), nullptr);
  platform::input::DeviceFrame touch;
  touch.fingers.push_back({1, {300, 300}, true});
  g.frame(touch);
  g.frames(1);
  EXPECT_EQ(g.scene().find("AdCard"), nullptr);
}

TEST(Ads, SwitchedOffNothingLoads) {
  Game g;
  // Set before the scene loads, because the first request is made at its start.
  g.boot->ads().enabled = false;
  AdScene a = loadAdScene(g);
  // Longer than the 1.2 seconds that are enough for a card in the tap test.
  g.seconds(2.0f);
  EXPECT_FALSE(a.inGame->isLoaded());
  a.inGame->FullBanner();
  EXPECT_EQ(g.scene().find("AdCard"), nullptr);
  EXPECT_EQ(g.scene().find("AdBanner"), nullptr);
}

}  // namespace
