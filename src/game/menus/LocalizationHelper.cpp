#include "game/menus/LocalizationHelper.h"

namespace menus {

std::string LocalizationHelper::optionText(std::string_view spriteName) {
  const auto dot = spriteName.find('.');
  return std::string(dot == std::string_view::npos ? spriteName : spriteName.substr(dot + 1));
}

void LocalizationHelper::start() {
  if (!dropDown) return;
  dropDown->ClearOptions();
  std::vector<DropdownOptions::Option> list;
  list.reserve(flags.size());
  for (const auto& f : flags) list.push_back({optionText(f), f});
  dropDown->AddOptions(list);
}

}  // namespace menus
