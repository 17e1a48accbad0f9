#pragma once
// The main menu's buttons.
#include "platform/core/Component.h"

namespace menus {

class AdmobInGame;

class Menu : public platform::core::Behaviour {
 public:
  AdmobInGame* initAds = nullptr;

  // The quick match's shield picker.
  static constexpr const char* kQuickMatchScene = "ChooseTeam_Scene";

  void Match();
  void PlayOnline();
  void PrivacyPolicy();
  void Exit();
  // Our addition: the shield picker of a single match between any two nations.
  void QuickMatch();
};

}  // namespace menus
