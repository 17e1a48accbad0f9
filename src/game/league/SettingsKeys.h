#pragma once
// Every key of the stored settings (the SQLite key-value store), with the defaults the game
// reads when a key is absent. Keys are case-sensitive; a key always holds the type it was
// written with.
#include <cstdint>
#include <string>
#include <string_view>

namespace league::keys {

// Play mode chosen in the main menu: 0 offline campaign, 1 online. int.
inline constexpr std::string_view Multi = "Multi";
// Home and away nation of the next match. text.
inline constexpr std::string_view Local = "Local";
inline constexpr std::string_view Visit = "Visit";
// Formation of the user's side ("4-4-2", "4-5-1", "5-4-1", "3-5-2"). text.
inline constexpr std::string_view Information = "Information";
// Campaign progress: 1..10 next round, 11 done, 0/absent no campaign. int.
inline constexpr std::string_view Round = "Round";
inline constexpr std::int32_t kRoundDefaultForRecorder = 1;
inline constexpr std::int32_t kRoundDefaultForScreens = 0;
// Goals of the user's side / the CPU side at the end of regular and extra time. int.
inline constexpr std::string_view ScoreLocal = "ScoreLocal";
inline constexpr std::string_view ScoreVisit = "ScoreVisit";

// Lineup-editor families: card id + "X" / "Y" (float), panel id + "&&" + n (text).
inline std::string cardX(std::string_view cardId) { return std::string(cardId) + "X"; }
inline std::string cardY(std::string_view cardId) { return std::string(cardId) + "Y"; }
inline std::string panelCard(std::string_view panelId, int n) {
  return std::string(panelId) + "&&" + std::to_string(n);
}

// Game options (not part of the campaign data).
// Real seconds of open play per half (45 displayed minutes). float.
inline constexpr std::string_view MatchHalfSeconds = "MatchHalfSeconds";
inline constexpr float kMatchHalfSecondsDefault = 180.0f;
// 1: a draw after 90 minutes goes to extra time and penalties in "Football_match". int.
inline constexpr std::string_view MatchExtraTime = "MatchExtraTime";
// 0 switches every advert off. int, default 1.
inline constexpr std::string_view AdsEnabled = "AdsEnabled";
// The room service of online play: "HOST:PORT"; empty or absent: the local service
// (started in the game when nothing holds its port). text.
inline constexpr std::string_view Server = "Server";
// Deployment settings: ad-unit ids. text.
inline constexpr std::string_view AdBannerUnitId = "AdBannerUnitId";
inline constexpr std::string_view AdInterstitialUnitId = "AdInterstitialUnitId";
inline constexpr std::string_view kDefaultBannerUnitId = "eleven-banner";
inline constexpr std::string_view kDefaultInterstitialUnitId = "eleven-interstitial";
// Deployment setting: the privacy-policy page the menus open. text.
inline constexpr std::string_view PrivacyPolicyUrl = "PrivacyPolicyUrl";
inline constexpr std::string_view kDefaultPrivacyPolicyUrl = "https://example.com/eleven/privacy";
// Deployment setting: the store page named in the shared victory text. text.
inline constexpr std::string_view StorePageLink = "StorePageLink";
inline constexpr std::string_view kDefaultStorePageLink =
    "https://play.google.com/store/apps/details?id=com.eleven.football";
// 1 while the next "Football_match" is a quick match from the shield picker: the user plays
// "Local" against "Visit", nothing is recorded and the match ends at "Menu". The match
// clears it as it starts. int.
inline constexpr std::string_view QuickMatch = "QuickMatch";

}  // namespace league::keys
