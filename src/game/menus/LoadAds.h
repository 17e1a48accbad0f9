#pragma once
// The controller of both pre-match screens ("Select_Team" offline, "Setting_Team" online): the
// formation and nation choices, the sliding panels, play, privacy and exit.
#include <string>

#include "platform/core/Component.h"

namespace platform::core {
class GameObject;
}
namespace platform::ui {
class Image;
class Text;
}  // namespace platform::ui
namespace league {
class matchDataManager;
}

namespace menus {

class AdmobInGame;

class LoadAds : public platform::core::Behaviour {
 public:
  AdmobInGame* initAds = nullptr;
  platform::core::GameObject* matchPanel = nullptr;
  platform::core::GameObject* tablePanel = nullptr;
  platform::ui::Text* info = nullptr;
  platform::ui::Text* labelDropdown = nullptr;
  league::matchDataManager* MDM = nullptr;
  platform::ui::Image* teamIcon = nullptr;
  platform::ui::Image* nationIcon = nullptr;
  platform::ui::Image* selectIcon = nullptr;
  platform::ui::Text* seclectDropdown = nullptr;
  platform::core::GameObject* roomPanel = nullptr;

  void start() override;

  void Continue();
  void ContinueX();
  void selectTacticsVN();
  void selectTactics();
  void selectTeam();
  // False when no lineup could be made (a banner says why) and the screen stays.
  bool Play();
  bool PlayMulti();
  void PrivacyPolicy();
  void Exit();

  // The panels' slide: local x to 0 in 0.5 s, back-out easing of overshoot 2.
  static void slideIn(platform::core::GameObject& panel);
};

}  // namespace menus
