#pragma once
// What the menus' and pre-match screens' buttons share: the privacy page, leaving the game
// after the exit interstitial, and a short notice banner.
#include <string_view>

namespace platform::core {
class Scene;
}

namespace menus {

class AdmobInGame;

// Opens the privacy-policy page (the "PrivacyPolicyUrl" setting) in the system browser.
void openPrivacyPolicy(platform::core::Scene& scene);
// Shows the interstitial when one has loaded, and quits once it has closed (at once without one).
void exitGame(platform::core::Scene& scene, AdmobInGame* ads);
// A "UIMsg" banner sized for a sentence ("Every position needs a player").
void showNotice(platform::core::Scene& scene, std::string_view text);

}  // namespace menus
