#pragma once
// The start-up scene's timer: "Menu" opens 6 seconds after the scene starts.
#include "platform/core/Component.h"

namespace menus {

class LoadScene : public platform::core::Behaviour {
 public:
  double timeToLoad = 0.0;  // application time, seconds

  void start() override;
  void update() override;

 private:
  bool fired_ = false;
};

}  // namespace menus
