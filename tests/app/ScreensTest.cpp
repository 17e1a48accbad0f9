// The standings panel and the shield picker drawn through a real OpenGL context (Mesa's
// offscreen SDL driver), checked by what a person would see in the picture.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "WindowScreens.h"
#include "app/GameEngine.h"
#include "app/GameWindow.h"
#include "game/league/Example.h"
#include "game/league/Ranking.h"
#include "game/league/SettingsKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/DataTable.h"
#include "platform/ui/Elements.h"

namespace {

namespace core = platform::core;
namespace ui = platform::ui;
using screentest::Picture;

bool lightBlue(const std::uint8_t* p) { return p[2] > 200 && p[1] > 130 && p[1] < 210 && p[0] < 120; }
bool yellow(const std::uint8_t* p) { return p[0] > 200 && p[1] > 190 && p[2] < 90; }
bool white(const std::uint8_t* p) { return p[0] > 215 && p[1] > 215 && p[2] > 215; }
bool gold(const std::uint8_t* p) { return p[0] > 190 && p[1] > 140 && p[1] < 215 && p[2] < 90; }
bool japanRed(const std::uint8_t* p) { return p[0] > 150 && p[1] < 60 && p[2] < 80; }

class Screens : public screentest::WindowScreens {
 protected:
  Screens() { framesAfterLift = 1; }
};

TEST_F(Screens, StandingsShowSixRankedRowsAndShareToTheClipboard) {
  auto& store = *engine.service<platform::storage::KeyValueStore>();
  std::vector<league::team> table = league::Ranking::initialTable();
  const int points[] = {9, 9, 4, 4, 5, 1};
  for (std::size_t i = 0; i < table.size(); ++i) table[i].score = points[i], table[i].matchs = 4;
  table[1].FG = 8;  // Japan ahead of Viet Nam on goal difference
  league::Ranking(*engine.service<platform::storage::DataFolder>()).writeData(table);
  store.setInt(league::keys::Round, 5);
  store.setString(league::keys::StorePageLink, "https://example.org/eleven");
  ASSERT_TRUE(engine.loadSceneNow("Standings"));
  Picture pic = run(4, "screen_standings.png");

  core::GameObject* panel = engine.scene()->find("tablePanel");
  ASSERT_NE(panel, nullptr);
  ui::DataTable& dt = *panel->getComponent<league::Example>()->dataTable;
  ASSERT_EQ(dt.visibleRowCount(), 6);
  // Each line's nation name is drawn in its rank's colour, and nothing else of that colour.
  const std::vector<bool (*)(const std::uint8_t*)> colour{lightBlue, lightBlue, yellow, white, white, white};
  const char* names[] = {"Japan", "Viet Nam", "China"};
  for (int line = 0; line < 6; ++line) {
    ui::Text* name = dt.cellText(line, 1);
    ASSERT_NE(name, nullptr);
    if (line < 3) {
      EXPECT_EQ(name->text, names[line]);
    }
    const auto r = rectOf(name->gameObject());
    EXPECT_GT(pic.count(r, colour[std::size_t(line)]), 40) << "line " << line;
    if (line >= 3) {
      EXPECT_LT(pic.count(r, lightBlue) + pic.count(r, yellow), 5) << "line " << line;
    }
  }
  // The share button puts the text on the desktop's clipboard.
  tap(*engine.scene()->find("tablePanel/ShareButton"));
  char* clip = SDL_GetClipboardText();
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(std::string(clip), "Viet Nam Chiến thắng!!!. https://example.org/eleven");
  SDL_free(clip);
}

TEST_F(Screens, ShieldPickerShowsThePicksAndGreysThemOpposite) {
  ASSERT_TRUE(engine.loadSceneNow("ChooseTeam_Scene"));
  Picture pic = run(4, "screen_shield_picker.png");
  core::Scene& s = *engine.scene();
  auto shield = [&](const char* side, const char* nation) {
    core::GameObject* o = s.find(std::string(side) + "/Shield " + nation);
    EXPECT_NE(o, nullptr) << side << " " << nation;
    return rectOf(*o);
  };
  // The picked shields glow gold; the others do not.
  EXPECT_GT(pic.count(shield("HomeSide", "Japan"), gold), 800);
  EXPECT_GT(pic.count(shield("AwaySide", "Italia"), gold), 800);
  EXPECT_LT(pic.count(shield("HomeSide", "Oman"), gold), 50);
  // Japan's flag is bright on the home side and dimmed where it cannot be picked.
  EXPECT_GT(pic.count(shield("HomeSide", "Japan"), japanRed), 200);
  EXPECT_LT(pic.count(shield("AwaySide", "Japan"), japanRed), 20);
  EXPECT_LT(pic.count(shield("HomeSide", "Italia"), white), 20);
  EXPECT_GT(pic.count(shield("AwaySide", "Oman"), white), 200);
}

}  // namespace
