#pragma once
// An image that shows the flag of the nation stored under a side key ("Local" or "Visit").
#include <string>

#include "platform/core/Component.h"

namespace menus {

class SetShield : public platform::core::Behaviour {
 public:
  std::string localOrVisiting = "Local";

  void start() override;
};

}  // namespace menus
