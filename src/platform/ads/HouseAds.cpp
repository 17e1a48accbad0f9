/*
 * Draws the game's own ads as UI objects in the engine's current scene. The create functions only
 * make a handle that refers back to HouseAds; loadAd then builds the banner or starts the
 * interstitial's load delay, and show puts up the card through showCard. From there AdCard closes
 * the card by itself. The handles read their settings from the owner, which must outlive them.
 */
#include "platform/ads/HouseAds.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Elements.h"

namespace platform::ads {

namespace {

// Closes the card at a tap or when its time is up. Runs on application time, so a paused or
// slowed match does not keep it up.
class AdCard : public core::Behaviour {
 public:
  double closeAt = 0;
  void update() override {
    auto* input = scene().engine().service<input::Input>();
    bool tapped = false;
    if (input)
      for (const auto& t : input->touches())
        if (t.phase == input::TouchPhase::Began) tapped = true;
    if (tapped || scene().engine().applicationTime() >= closeAt) scene().destroy(gameObject());
  }
};

class HouseInterstitial : public Interstitial {
 public:
  explicit HouseInterstitial(const HouseAds& owner) : owner_(owner) {}
  void loadAd(const AdRequest&) override {
    requested_ = true;
    readyAt_ = owner_.engine().applicationTime() + owner_.loadDelaySeconds;
  }
  // Readiness is worked out at each call and no timer runs: requested at 10 s with a delay of 1 s,
  // it turns true from 11 s on. Clearing enabled makes it false at once.
  bool isLoaded() const override {
    return owner_.enabled && requested_ && !shown_ && owner_.engine().applicationTime() >= readyAt_;
  }
  void show() override {
    if (!isLoaded()) return;
    // With no current scene no card appears, yet the ad still counts as used. Nothing resets
    // shown_, so another loadAd does not revive it.
    if (core::Scene* s = owner_.engine().scene()) owner_.showCard(*s);
    shown_ = true;  // shown once; the next request loads another
  }

 private:
  const HouseAds& owner_;
  bool requested_ = false;
  bool shown_ = false;
  double readyAt_ = 0;
};

class HouseBanner : public BannerView {
 public:
  HouseBanner(const HouseAds& owner, AdPosition pos) : owner_(owner), position_(pos) {}
  ~HouseBanner() override { destroy(); }
  void loadAd(const AdRequest&) override {
    if (!owner_.enabled || object_) return;
    core::Scene* s = owner_.engine().scene();
    if (!s) return;
    auto& o = s->createObject("AdBanner");
    auto& r = o.addComponent<ui::RectPlacement>();
    r.size = {320, 50};
    r.anchor = position_ == AdPosition::Bottom ? core::Vec2{0.5f, 0.0f}
               : position_ == AdPosition::Top  ? core::Vec2{0.5f, 1.0f}
                                               : core::Vec2{1.0f, 1.0f};
    // Pivot and anchor match, so the banner's own corner or edge meets the screen's and it stays
    // inside: for TopRight both are (1, 1).
    r.pivot = r.anchor;
    r.sortOrder = 900;
    auto& img = o.addComponent<ui::Image>();
    img.sprite = "ui/card";
    auto& t = o.addComponent<ui::Text>();
    t.text = "ELEVEN";
    t.fontSize = 20;
    object_ = &o;
  }
  void hide() override {
    if (auto* o = object_.get()) o->setActive(false);
  }
  // Also run by the destructor; emptying object_ makes a second call do nothing.
  void destroy() override {
    if (auto* o = object_.get()) o->scene().destroy(*o);
    object_ = nullptr;
  }

 private:
  const HouseAds& owner_;
  AdPosition position_;
  core::Ref<core::GameObject> object_;
};

}  // namespace

std::unique_ptr<BannerView> HouseAds::createBanner(const std::string&, BannerSize, AdPosition position) {
  return std::make_unique<HouseBanner>(*this, position);
}

std::unique_ptr<Interstitial> HouseAds::createInterstitial(const std::string&) {
  return std::make_unique<HouseInterstitial>(*this);
}

core::GameObject& HouseAds::showCard(core::Scene& scene) const {
  auto& o = scene.createObject("AdCard");
  auto& r = o.addComponent<ui::RectPlacement>();
  r.anchor = {0.5f, 0.5f};
  r.size = {float(engine_.screen().width), float(engine_.screen().height)};
  r.sortOrder = 1000;
  auto& img = o.addComponent<ui::Image>();
  img.sprite = "ui/card";
  auto& textObj = scene.createObject("Text", &o);
  auto& tr = textObj.addComponent<ui::RectPlacement>();
  tr.size = {600, 80};
  // One above the card's 1000, so that the text is drawn over it.
  tr.sortOrder = 1001;
  auto& t = textObj.addComponent<ui::Text>();
  t.text = "ELEVEN - tap to continue";
  t.fontSize = 36;
  auto& card = o.addComponent<AdCard>();
  card.closeAt = engine_.applicationTime() + cardSeconds;
  return o;
}

}  // namespace platform::ads
