#pragma once
// Fills a drop-down with one option per flag sprite; the option's text is the sprite's name
// after its first "." (the whole name when it has none).
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"

namespace menus {

// The option list of a drop-down control, in option order, with the chosen index.
class DropdownOptions : public platform::core::Component {
 public:
  struct Option {
    std::string text;
    std::string image;  // sprite name
  };
  std::vector<Option> options;
  int value = 0;
  void ClearOptions() {
    options.clear();
    value = 0;
  }
  void AddOptions(const std::vector<Option>& more) {
    options.insert(options.end(), more.begin(), more.end());
  }
};

class LocalizationHelper : public platform::core::Behaviour {
 public:
  DropdownOptions* dropDown = nullptr;
  std::vector<std::string> flags;  // sprite names

  void start() override;
  static std::string optionText(std::string_view spriteName);
};

}  // namespace menus
