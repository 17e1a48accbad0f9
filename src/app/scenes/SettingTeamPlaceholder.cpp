/*
 * Builds the online setup screen, where the player picks a nation and a formation, sees the
 * nation's first eleven and opens the room panel. The key-value store is the shared state: each
 * choice is written there at once, and PlayMulti reads it back from there, not from the
 * drop-downs. The build function creates the controller first and then hands it pointers to the
 * widgets, which must be set before its start runs.
 */
#include "app/scenes/SettingTeamPlaceholder.h"

#include <exception>

#include "app/scenes/UiBits.h"
#include "app/scenes/WaitingWindow.h"
#include "game/league/SettingsKeys.h"
#include "game/league/SquadData.h"
#include "game/online/LineupExchange.h"
#include "game/online/OnlineManager.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/net/NetSession.h"
#include "platform/os/Log.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Resources.h"
#include "platform/ui/Dropdown.h"

namespace app {

namespace ub = uibits;
namespace keys = league::keys;

namespace {

// These strings are both the option texts and the values stored under keys::Information, which
// PlayMulti passes on to league::lineUp unchanged.
constexpr const char* kFormations[] = {"4-4-2", "4-5-1", "5-4-1", "3-5-2"};

// The screen's controller: what the drop-downs choose is stored at once, and play stores
// the lineup record and shows the waiting window.
class SettingTeamScreen : public platform::core::Behaviour {
 public:
  platform::ui::Dropdown* nations = nullptr;
  platform::ui::Dropdown* formations = nullptr;
  platform::ui::Image* nationIcon = nullptr;
  platform::core::GameObject* roomPanel = nullptr;
  // The lineup board: the chosen nation's name over its eleven.
  platform::ui::Text* boardTitle = nullptr;
  std::vector<platform::ui::Text*> boardRows;
  league::Teams teams;

  platform::storage::KeyValueStore* store() const {
    return scene().engine().service<platform::storage::KeyValueStore>();
  }

  // Uses nations and formations without a null check, so both must be assigned by then. If the
  // teams fail to load, the error is logged and the screen still opens, with no nations to choose
  // and blank board rows.
  void start() override {
    if (auto* res = scene().engine().service<platform::storage::Resources>()) {
      try {
        teams = league::loadTeams(*res);
      } catch (const std::exception& e) {
        platform::os::log(std::string("Setting_Team: ") + e.what());
      }
    }
    std::vector<platform::ui::Dropdown::Option> list;
    for (const auto& t : teams.NationTeams) list.push_back({t.nation, "Textures/Nations/" + t.nation});
    nations->addOptions(list);
    for (const char* f : kFormations) formations->addOption({f, ""});
    // The handlers pass the caption and not the index, so the store holds names that do not depend
    // on the order of the options.
    nations->onChanged = [this](int) { selectTeam(nations->captionText()); };
    formations->onChanged = [this](int) { selectTactics(formations->captionText()); };
    // The online screen always opens on "4-4-2" and "Brazil".
    selectTactics("4-4-2");
    selectTeam("Brazil");
    // The calls above already stored the choice and filled the board; this moves the drop-down to
    // the matching entry. If no team is called "Brazil", its value is left as it was.
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].text == "Brazil") nations->setValue(static_cast<int>(i));
  }

  void selectTeam(const std::string& nation) {
    if (auto* s = store()) s->setString(keys::Local, nation);
    if (nationIcon) nationIcon->sprite = "Textures/Nations/" + nation;
    if (boardTitle) boardTitle->text = nation;
    const auto eleven = elevenOf(nation);
    // Runs over all rows, not just the players found, so a short or unknown squad blanks the
    // remaining rows instead of leaving the previous nation's names there.
    for (std::size_t i = 0; i < boardRows.size(); ++i)
      boardRows[i]->text =
          i < eleven.size() ? std::to_string(eleven[i]->number) + "  " + eleven[i]->name : "";
  }

  // The nation's first eleven members in squad order (fewer when the squad is short).
  std::vector<const league::playerInfor*> elevenOf(const std::string& nation) const {
    // The pointers refer to elements inside teams, so they hold only while teams is not reassigned
    // or resized. Callers here use them at once and do not keep them.
    std::vector<const league::playerInfor*> out;
    for (const auto& t : teams.NationTeams)
      if (t.nation == nation)
        for (const auto& p : t.players)
          if (out.size() < 11) out.push_back(&p);
    return out;
  }
  void selectTactics(const std::string& formation) {
    if (auto* s = store()) s->setString(keys::Information, formation);
  }

  // The lineup of the chosen nation: its first eleven members in squad order.
  void PlayMulti() {
    // Every check and the write come before the panel is shown, so an early return leaves the
    // panel as it was.
    auto* s = store();
    if (!s || !roomPanel) return;
    const std::string nation = s->getString(keys::Local);
    std::vector<std::int32_t> nums;
    for (const auto* p : elevenOf(nation)) nums.push_back(p->number);
    // A lineup needs eleven shirt numbers. A squad of nine, or a nation that is not in teams,
    // stops here with a log line and no record.
    if (nums.size() < 11) {
      platform::os::log("PlayMulti: no eleven players for " + nation);
      return;
    }
    // Position 1 (0 on an empty store); the room join puts it where it belongs for good.
    try {
      // The record combines the shirt numbers, the nation and the formation as stored at the
      // moment of the press.
      online::lineUpStoreOf(scene().engine())
          .addLineUp(league::lineUp(nums, nation, s->getString(keys::Information)), 1);
    } catch (const std::exception& e) {
      platform::os::log(std::string("PlayMulti: the lineup store cannot be written: ") + e.what());
      return;
    }
    // Reached only once the lineup has been added without an exception.
    roomPanel->setActive(true);
  }
};

}  // namespace

void buildSettingTeamPlaceholder(platform::core::Scene& scene) {
  auto& cam = scene.createObject("Main Camera");
  cam.setTag("MainCamera");
  cam.addComponent<platform::core::Camera>().clearColor = {0.06f, 0.12f, 0.1f, 1};
  auto& root = scene.createObject("Canvas");
  ub::place(root, {0.5f, 0.5f}, {0, 0}, {1280, 720}, 0);
  ub::text(scene, &root, "Title", {0.5f, 0.92f}, {0, 0}, {900, 60}, 40, "Online match");
  // A reference to the component itself, so the pointers assigned below reach the same controller
  // that start and PlayMulti use.
  auto& controller = root.addComponent<SettingTeamScreen>();
  auto& nationObj = scene.createObject("NationDropdown", &root);
  ub::place(nationObj, {0.3f, 0.75f}, {0, 0}, {320, 44}, 40);
  controller.nations = &nationObj.addComponent<platform::ui::Dropdown>();
  auto& formationObj = scene.createObject("FormationDropdown", &root);
  ub::place(formationObj, {0.7f, 0.75f}, {0, 0}, {320, 44}, 40);
  controller.formations = &formationObj.addComponent<platform::ui::Dropdown>();
  controller.nationIcon = &ub::image(scene, &root, "NationIcon", {0.3f, 0.45f}, {0, 0}, {240, 160}, "");
  auto& board = scene.createObject("LineupBoard", &root);
  ub::place(board, {0.7f, 0.42f}, {0, 0}, {340, 400}, 30);
  board.addComponent<platform::ui::Image>().color = {0.05f, 0.08f, 0.14f, 0.9f};
  controller.boardTitle = &ub::text(scene, &board, "Title", {0.5f, 1.0f}, {0, -24}, {320, 36}, 26, "", 31);
  for (int i = 0; i < 11; ++i) {
    const std::string name = "Row" + std::to_string(i + 1);
    // Rows hang from the board's top edge, 31 units apart: Row1 at -62, Row11 at -62 - 310 = -372,
    // which stays inside the board's height of 400. They are pushed in order, so boardRows[i]
    // shows player i of the eleven.
    controller.boardRows.push_back(&ub::text(scene, &board, name.c_str(), {0.5f, 1.0f},
                                             {0, -62 - 31.0f * float(i)}, {300, 28}, 19, "", 31));
  }
  // The click handler refers to the controller and does not copy it, so the component must live as
  // long as the button can be pressed.
  ub::button(scene, &root, "PlayOnline", {0.5f, 0.08f}, {0, 0}, {300, 70}, "Play online",
             [&controller] { controller.PlayMulti(); });
  auto& panel = scene.createObject("roomPanel", &root);
  // Without this pointer PlayMulti returns before it stores anything.
  controller.roomPanel = &panel;
  buildWaitingWindow(scene, panel);
}

}  // namespace app
