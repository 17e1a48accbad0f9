/*
 * Prepares the pre-match screen and saves the lineup chosen on it. Offline, start runs loadData,
 * which turns the stored round into the fixture's nations, pictures and opponent names. The steps
 * share state through the key-value store: updateTactic and updateTeam write the formation and
 * nation there, and the lineup methods read them back to pick the board and label the record. Both
 * calculate methods go through buildLineupNumbers and write nothing unless all eleven positions
 * are filled.
 */
#include "game/league/matchDataManager.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "game/league/Fixtures.h"
#include "game/league/LineupEditor.h"
#include "game/league/SettingsKeys.h"
#include "game/league/SquadData.h"
#include "game/league/lineUps.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/os/Log.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Resources.h"
#include "platform/ui/DragBoard.h"
#include "platform/ui/Elements.h"

namespace league {

namespace {
constexpr std::string_view kVietNam = "Viet Nam";
// The index in this list is also the index into tactics, so the boards must be set up in this
// order; boardIndex loops over exactly these four.
constexpr std::string_view kFormations[] = {"4-4-2", "4-5-1", "5-4-1", "3-5-2"};

// The opponent icon of each round's opponent, in the order of `icons`.
int iconIndex(std::string_view nation) {
  if (nation == "Saudi Arabia") return 0;
  if (nation == "Australia") return 1;
  if (nation == "China") return 2;
  if (nation == "Oman") return 3;
  if (nation == "Japan") return 4;
  return -1;
}

// The shirt number a label begins with ("10 Name" -> "10"); empty when it begins otherwise.
std::string_view leadingNumber(std::string_view text) {
  // The cast matters for names with non-ASCII letters: where char is signed their bytes are
  // negative, and isdigit is undefined for those.
  std::size_t n = 0;
  while (n < text.size() && std::isdigit(static_cast<unsigned char>(text[n]))) ++n;
  return text.substr(0, n);
}
}  // namespace

// Online play returns before loadData, so the campaign's fixture does not overwrite the stored
// Local and Visit nations.
void matchDataManager::start() {
  auto* store = scene().engine().service<platform::storage::KeyValueStore>();
  if (store && store->getInt(keys::Multi, 0) == 1) {
    store->setString(keys::Information, "4-4-2");
    return;
  }
  loadData();
}

// A missing service or unreadable squad text gives an empty list, so the naming loops that use it
// simply leave the labels as they are.
Teams matchDataManager::squads() const {
  auto* res = scene().engine().service<platform::storage::Resources>();
  if (!res) return {};
  try {
    return loadTeams(*res);
  } catch (const std::exception& e) {
    platform::os::log(std::string("squad data: ") + e.what());
    return {};
  }
}

// Whichever of the two stored nations is not Viet Nam, with Local looked at first.
std::string matchDataManager::opponent() const {
  auto* store = scene().engine().service<platform::storage::KeyValueStore>();
  if (!store) return {};
  std::string local = store->getString(keys::Local);
  return local != kVietNam ? local : store->getString(keys::Visit);
}

void matchDataManager::loadData() {
  auto* store = scene().engine().service<platform::storage::KeyValueStore>();
  if (!store) return;
  const int r = store->getInt(keys::Round, keys::kRoundDefaultForScreens);
  if (const Round* round = roundOf(r)) {
    if (schedule && static_cast<std::size_t>(r - 1) < schedules.size())
      schedule->sprite = schedules[static_cast<std::size_t>(r - 1)];
    int icon = iconIndex(round->opponent);
    if (awayIcon && icon >= 0 && static_cast<std::size_t>(icon) < icons.size())
      awayIcon->sprite = icons[static_cast<std::size_t>(icon)];
    // Round 2 has Viet Nam at home to Australia, so Local becomes "Viet Nam" and Visit
    // "Australia"; round 1 stores "Saudi Arabia" as Local. This must come before opponent() below,
    // which reads both keys. Outside rounds 1 to 10 the keys keep their values.
    const std::string other(round->opponent);
    store->setString(keys::Local, round->vietNamAtHome ? std::string(kVietNam) : other);
    store->setString(keys::Visit, round->vietNamAtHome ? other : std::string(kVietNam));
  }
  const std::string against = opponent();
  // Held in a variable because the loop walks a member of it; a temporary could be destroyed
  // before the loop runs.
  const Teams teams = squads();
  for (const Team& squad : teams.NationTeams) {
    if (squad.nation != against) continue;
    for (platform::ui::Text* label : playersOther) {
      if (!label) continue;
      // The whole leading number picks the member: a label "10" is player 10, not player 1.
      std::string_view number = leadingNumber(label->text);
      if (number.empty()) continue;
      // number is a view into label->text and may dangle once the name is assigned, so the break
      // has to follow before another comparison.
      for (const playerInfor& m : squad.players)
        if (std::to_string(m.number) == number) {
          label->text = m.name;
          break;
        }
    }
  }
  store->setString(keys::Information, "4-4-2");
}

int matchDataManager::boardIndex(std::string_view formation) {
  for (int i = 0; i < 4; ++i)
    if (formation == kFormations[i]) return i;
  return -1;
}

// Only direct children of the board are searched, and the first one named "DDM" ends the search.
// An index of -1 from boardIndex is accepted and gives null.
platform::ui::DragDropManager* matchDataManager::managerOf(int board) const {
  if (board < 0 || static_cast<std::size_t>(board) >= tactics.size() ||
      !tactics[static_cast<std::size_t>(board)])
    return nullptr;
  for (platform::core::Transform* ch : tactics[static_cast<std::size_t>(board)]->transform().children())
    if (ch->gameObject().name() == "DDM")
      return ch->gameObject().getComponent<platform::ui::DragDropManager>();
  return nullptr;
}

// All boards are hidden first so that at most one shows. An unknown formation leaves every board
// hidden, yet its text is still stored.
void matchDataManager::updateTactic(const std::string& infor) {
  for (platform::core::GameObject* board : tactics)
    if (board) board->setActive(false);
  int i = boardIndex(infor);
  if (i >= 0 && static_cast<std::size_t>(i) < tactics.size() && tactics[static_cast<std::size_t>(i)])
    tactics[static_cast<std::size_t>(i)]->setActive(true);
  if (auto* store = scene().engine().service<platform::storage::KeyValueStore>())
    store->setString(keys::Information, infor);
}

// Hidden boards are passed over and keep their card labels, so a board shown later needs another
// call.
void matchDataManager::nameActiveBoards(const std::string& nation) {
  const Teams teams = squads();
  for (std::size_t i = 0; i < tactics.size(); ++i)
    if (tactics[i] && tactics[i]->activeInHierarchy())
      if (platform::ui::DragDropManager* m = managerOf(static_cast<int>(i)))
        loadNamePlayer(*m, nation, teams);
}

void matchDataManager::updateTeam(const std::string& team) {
  if (auto* store = scene().engine().service<platform::storage::KeyValueStore>())
    store->setString(keys::Local, team);
  nameActiveBoards(team);
}

void matchDataManager::updateTeamVN() { nameActiveBoards(std::string(kVietNam)); }

// Fills nums only on success; otherwise playError holds the text for the user. The board is picked
// by the stored formation, and without a matching board the present contents of IdManagerSpector
// are checked instead.
bool matchDataManager::buildLineupNumbers(std::vector<std::int32_t>& nums) {
  playError.clear();
  auto* store = scene().engine().service<platform::storage::KeyValueStore>();
  const std::string formation = store ? store->getString(keys::Information) : std::string();
  if (platform::ui::DragDropManager* m = managerOf(boardIndex(formation))) {
    // The board's first eleven panels are the positions; the rest are the substitutes' seats.
    IdManagerSpector.assign(
        m->IdManager.begin(),
        m->IdManager.begin() + std::min<std::ptrdiff_t>(kLineupPositions, std::ssize(m->IdManager)));
  }
  int empty = -1;
  auto read = lineupNumbers(IdManagerSpector, &empty);
  // The size test is needed because lineupNumbers succeeds on a short or even empty list. In that
  // case empty stays -1 and the general message is chosen; 0 is the goalkeeper's panel.
  if (!read || IdManagerSpector.size() < static_cast<std::size_t>(kLineupPositions)) {
    playError = empty == 0 ? "Put a player in goal first" : "Every position needs a player";
    platform::os::log("lineup: position " + std::to_string(empty) + " has no player");
    return false;
  }
  nums = std::move(*read);
  return true;
}

// Replaces the whole lineup file with this single record. A missing data folder also returns
// false, but leaves playError empty.
bool matchDataManager::calculateDataToPlay() {
  std::vector<std::int32_t> nums;
  if (!buildLineupNumbers(nums)) return false;
  auto* data = scene().engine().service<platform::storage::DataFolder>();
  if (!data) return false;
  lineUps(*data).write({lineUp(nums, std::string(kVietNam), "4-4-2")});
  return true;
}

bool matchDataManager::calculateDataToPlayMulti() {
  std::vector<std::int32_t> nums;
  if (!buildLineupNumbers(nums)) return false;
  auto* store = scene().engine().service<platform::storage::KeyValueStore>();
  // An unset isMasterClient counts as not being the master.
  const bool master = isMasterClient && isMasterClient();
  auto* data = scene().engine().service<platform::storage::DataFolder>();
  if (!data) return false;
  // Unlike the offline save, this keeps the other records: the master's lineup goes to index 0 and
  // the other side's to index 1.
  lineUps(*data).addLineUp(lineUp(nums, store ? store->getString(keys::Local) : std::string(),
                                  store ? store->getString(keys::Information) : std::string()),
                           master ? 0 : 1);
  return true;
}

}  // namespace league
