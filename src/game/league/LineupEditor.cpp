/*
 * Links the cards and panels of the lineup board to shirt numbers. loadNamePlayer goes from squad
 * to cards by comparing each number, as text, with the card Id; lineupNumbers goes back from panel
 * contents to numbers.
 */
#include "game/league/LineupEditor.h"

#include <charconv>

#include "platform/os/Log.h"
#include "platform/ui/DragBoard.h"
#include "platform/ui/Elements.h"

namespace league {

void loadNamePlayer(platform::ui::DragDropManager& board, std::string_view nationName, const Teams& teams) {
  platform::os::log(std::string(nationName));
  for (const Team& squad : teams.NationTeams) {
    if (squad.nation != nationName) continue;
    for (const playerInfor& member : squad.players) {
      const std::string id = std::to_string(member.number);
      for (platform::ui::ObjectSettings* card : board.AllObjects)
        if (card && card->Id == id) {
          if (card->name) card->name->text = member.name;
          break;
        }
    }
  }
}

std::optional<std::vector<std::int32_t>> lineupNumbers(const std::vector<std::string>& panelContents,
                                                       int* emptyPanel) {
  std::vector<std::int32_t> nums;
  for (std::size_t i = 0; i < panelContents.size(); ++i) {
    const std::string& s = panelContents[i];
    std::int32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be a number: "10a" stops early and fails on end, and an empty or
    // out-of-range text fails too. emptyPanel is written only on failure, so the caller's initial
    // value survives success.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) {
      if (emptyPanel) *emptyPanel = static_cast<int>(i);
      return std::nullopt;
    }
    nums.push_back(v);
  }
  return nums;
}

}  // namespace league
