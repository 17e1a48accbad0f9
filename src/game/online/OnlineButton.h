#pragma once
// The control that opens the online window. Where the build has no online mode (the browser:
// no UDP there), a tap says so in a banner instead and opens nothing.
#include "game/menus/UIMsg.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/os/Platform.h"

namespace online {

class OnlineButton : public platform::core::Behaviour {
 public:
  platform::core::GameObject* windowOnline = nullptr;
  bool available = platform::os::onlineAvailable();

  void OnClick() {
    if (!available) {
      menus::UIMsg::show(scene(), platform::os::onlineUnavailableText());
      return;
    }
    if (windowOnline) windowOnline->setActive(true);
  }
  void DeactiveButton() { gameObject().setActive(false); }
};

}  // namespace online
