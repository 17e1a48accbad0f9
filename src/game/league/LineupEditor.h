#pragma once
// The game's additions to the drag-and-drop board of the lineup editor: cards named after a
// squad, and the board's lineup as shirt numbers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/league/SquadData.h"

namespace platform::ui {
class DragDropManager;
}

namespace league {

// The number of panels of a board that are positions (the keeper's and ten field positions);
// a board's further panels are the substitutes' seats.
inline constexpr int kLineupPositions = 11;

// Names every card whose Id is a shirt number of the nation's squad after that member (first
// card with that Id); cards no member matches keep their label. Logs the nation.
void loadNamePlayer(platform::ui::DragDropManager& board, std::string_view nationName, const Teams& teams);

// The shirt numbers of the position panels' contents in panel order; nothing when one of them
// holds no card or no number (the panel index is given in `emptyPanel`).
std::optional<std::vector<std::int32_t>> lineupNumbers(const std::vector<std::string>& panelContents,
                                                       int* emptyPanel = nullptr);

}  // namespace league
