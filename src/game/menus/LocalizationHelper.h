#pragma once
// Fills a drop-down with one option per flag sprite; the option's text is the sprite's name
// after its first "." (the whole name when it has none).
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"

namespace platform::ui {
class Dropdown;
}

namespace menus {

class LocalizationHelper : public platform::core::Behaviour {
 public:
  platform::ui::Dropdown* dropDown = nullptr;
  std::vector<std::string> flags;  // sprite names ("flag.Viet Nam")

  void start() override;
  static std::string optionText(std::string_view spriteName);
};

}  // namespace menus
