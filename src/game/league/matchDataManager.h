#pragma once
// The pre-match data of both pre-match screens: offline it prepares the campaign's next fixture
// (the fixture card, the opponent's flag and players' names), in both modes it switches the
// formation board the user edits and names its cards, and on play it turns the board into the
// lineup record the match reads.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"

namespace platform::core {
class GameObject;
}
namespace platform::ui {
class Image;
class Text;
class DragDropManager;
}  // namespace platform::ui

namespace league {

struct Teams;

class matchDataManager : public platform::core::Behaviour {
 public:
  platform::ui::Image* schedule = nullptr;
  platform::ui::Image* awayIcon = nullptr;
  // Opponent icons: 0 Saudi Arabia, 1 Australia, 2 China, 3 Oman, 4 Japan.
  std::vector<std::string> icons;
  // Fixture cards of rounds 1 to 10.
  std::vector<std::string> schedules;
  // The formation boards "4-4-2", "4-5-1", "5-4-1", "3-5-2"; each has a child "DDM".
  std::vector<platform::core::GameObject*> tactics;
  // The opponent's players; each label's first text begins with a shirt number.
  std::vector<platform::ui::Text*> playersOther;
  // The panel contents of the board last read by a play operation.
  std::vector<std::string> IdManagerSpector;
  // Whether this client is the room's master (online play); before a room is joined it is not.
  std::function<bool()> isMasterClient;
  // Why the last play operation did not write a lineup (empty after a success).
  std::string playError;

  void start() override;

  void loadData();
  void updateTactic(const std::string& infor);
  void updateTeam(const std::string& team);
  void updateTeamVN();
  // Both write the lineup file; false (and nothing written) when a position has no card.
  bool calculateDataToPlay();
  bool calculateDataToPlayMulti();

  // The board of a formation name (null for any other text), and its manager.
  static int boardIndex(std::string_view formation);
  platform::ui::DragDropManager* managerOf(int board) const;
  // The nation the user plays against this round: "Local" unless that is "Viet Nam".
  std::string opponent() const;

 private:
  void nameActiveBoards(const std::string& nation);
  bool buildLineupNumbers(std::vector<std::int32_t>& nums);
  Teams squads() const;
};

}  // namespace league
