/*
 * Replaces a drop-down's options at start, pairing each shortened text with the full sprite name.
 */
#include "game/menus/LocalizationHelper.h"

#include "platform/ui/Dropdown.h"

namespace menus {

std::string LocalizationHelper::optionText(std::string_view spriteName) {
  // Only the first dot cuts: "a.b.c" gives "b.c".
  const auto dot = spriteName.find('.');
  return std::string(dot == std::string_view::npos ? spriteName : spriteName.substr(dot + 1));
}

void LocalizationHelper::start() {
  if (!dropDown) return;
  dropDown->clearOptions();
  std::vector<platform::ui::Dropdown::Option> list;
  list.reserve(flags.size());
  for (const auto& f : flags) list.push_back({optionText(f), f});
  dropDown->addOptions(list);
}

}  // namespace menus
