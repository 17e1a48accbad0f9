#pragma once
// The control that opens the online window.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace online {

class OnlineButton : public platform::core::Behaviour {
 public:
  platform::core::GameObject* windowOnline = nullptr;

  void OnClick() {
    if (windowOnline) windowOnline->setActive(true);
  }
  void DeactiveButton() { gameObject().setActive(false); }
};

}  // namespace online
