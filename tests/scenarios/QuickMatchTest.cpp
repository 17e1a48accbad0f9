// The quick match: the shield picker driven by taps, then a whole match of the picked
// nations that leaves the campaign exactly as it was and ends at the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "ScreenTaps.h"
#include "game/league/Ranking.h"
#include "game/league/SettingsKeys.h"
#include "game/league/SquadData.h"
#include "game/league/lineUps.h"
#include "game/menus/ChooseTeam.h"
#include "game/menus/ShieldMenu.h"
#include "game/menus/UILoadScene.h"
#include "game/players/UserBot.h"
#include "platform/os/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/BoxCollider2D.h"

namespace {

namespace core = platform::core;
using testutil::Game;

// Reads the raw bytes without newline translation, so equal strings mean equal files. A file that
// cannot be opened reads as an empty string.
std::string bytesOf(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

menus::ShieldMenu& shield(Game& g, const char* side, const std::string& nation) {
  core::GameObject* o = g.scene().find(std::string(side) + "/Shield " + nation);
  EXPECT_NE(o, nullptr) << side << " " << nation;
  return *o->getComponent<menus::ShieldMenu>();
}
// A greyed shield is one whose collider is switched off, which is also why a tap on it picks
// nothing.
bool available(Game& g, const char* side, const std::string& nation) {
  return shield(g, side, nation).collider()->enabled;
}
std::string picked(Game& g, const char* pickerName) {
  return g.scene().find(pickerName)->getComponent<menus::ChooseTeam>()->Selected;
}

// Leaves an existing Menu scene alone and otherwise registers an empty one, so that the end of a
// match has a scene to go to. The two frames run before any test reads the picks or taps a shield.
void openPicker(Game& g) {
  if (!g.engine().hasScene("Menu")) g.engine().registerScene("Menu", [](core::Scene&) {});
  ASSERT_TRUE(g.engine().loadSceneNow("ChooseTeam_Scene"));
  g.frames(2);
}

// Steps the game until the condition holds, counting 60 frames to the second: 3.0 allows 180
// frames. The condition is tested before each frame and once more after the last, so a change made
// by the final frame still counts.
bool until(Game& g, float seconds, const std::function<bool()>& f) {
  for (int i = 0; i < int(seconds * 60.0f); ++i) {
    if (f()) return true;
    g.frames(1);
  }
  return f();
}

TEST(QuickMatch, ShieldsOfEveryNationAndThePickingRules) {
  Game g;
  openPicker(g);
  const auto squads = league::loadTeams(g.boot->resources());
  ASSERT_GE(squads.NationTeams.size(), 7u);
  for (const auto& t : squads.NationTeams) {
    EXPECT_NE(g.scene().find("HomeSide/Shield " + t.nation), nullptr) << t.nation;
    EXPECT_NE(g.scene().find("AwaySide/Shield " + t.nation), nullptr) << t.nation;
  }
  // The starting picks, each greyed on the other side.
  EXPECT_EQ(picked(g, "ChooseTeam Local"), "Japan");
  EXPECT_EQ(picked(g, "ChooseTeam Visit"), "Italia");
  EXPECT_FALSE(available(g, "AwaySide", "Japan"));
  EXPECT_FALSE(available(g, "HomeSide", "Italia"));

  scenario::tap(g, "HomeSide/Shield Oman");
  EXPECT_EQ(picked(g, "ChooseTeam Local"), "Oman");
  EXPECT_EQ(picked(g, "ChooseTeam Visit"), "Italia");
  EXPECT_FALSE(available(g, "AwaySide", "Oman"));
  EXPECT_TRUE(available(g, "AwaySide", "Japan"));  // free again
  auto* scene = &g.scene();
  // Materials are compared by address, so this checks that the shield uses the scene's own shared
  // material. After the tap Oman is selected at home and off away, while Japan, no longer picked,
  // is back to normal.
  EXPECT_EQ(shield(g, "HomeSide", "Oman").material, &scene->material("ShieldSelect"));
  EXPECT_EQ(shield(g, "HomeSide", "Japan").material, &scene->material("ShieldNormal"));
  EXPECT_EQ(shield(g, "AwaySide", "Oman").material, &scene->material("ShieldOff"));

  // The greyed shield takes no pick; a finger held on a shield repeats the same pick.
  scenario::tap(g, "AwaySide/Shield Oman");
  EXPECT_EQ(picked(g, "ChooseTeam Visit"), "Italia");
  platform::input::DeviceFrame hold;
  // The finger stays down at the same point for five frames. If the repeated picks toggled the
  // shield or moved the choice on, China would not still be selected afterwards.
  hold.fingers.push_back({1, scenario::centreOf(g, *g.scene().find("AwaySide/Shield China")), true});
  for (int i = 0; i < 5; ++i) g.frame(hold);
  EXPECT_EQ(picked(g, "ChooseTeam Visit"), "China");
  EXPECT_FALSE(available(g, "HomeSide", "China"));
  EXPECT_TRUE(available(g, "HomeSide", "Italia"));
  // Lifts the finger in a last frame so that the press is completed.
  hold.fingers[0].down = false;
  g.frame(hold);
}

TEST(QuickMatch, PlayWithoutAPickIsJapanAgainstItalia) {
  Game g;
  openPicker(g);
  scenario::tap(g, "Play");
  // Play hands the picks to the match through the store. They are read right after the tap,
  // because the match scene sets the quick match flag back to 0 when it starts.
  EXPECT_EQ(g.store().getString(league::keys::Local), "Japan");
  EXPECT_EQ(g.store().getString(league::keys::Visit), "Italia");
  EXPECT_EQ(g.store().getInt(league::keys::QuickMatch), 1);
  EXPECT_TRUE(until(g, 3.0f, [&] { return g.scene().name() == "Football_match"; }));
}

// The picks play, and the campaign in the same data folder stays byte for byte as it was,
// whether the quick match is won (through the win overlay) or lost.
TEST(QuickMatch, PlaysThePickedNationsAndRecordsNothing) {
  platform::os::Log::setEcho(false);
  for (const bool win : {true, false}) {
    SCOPED_TRACE(win ? "won" : "lost");
    Game g;
    // A campaign half-way: round 4, a table with results, Viet Nam's lineup, the last scores.
    std::vector<league::team> table = league::Ranking::initialTable();
    // Three matches played fit round 4. The points come from the length of the name, so Japan gets
    // 5 and Viet Nam gets 8 % 7 = 1, and the rows are not all alike.
    for (auto& t : table) t.matchs = 3, t.score = int(t.name->size() % 7), t.FG = 4, t.AG = 3;
    league::Ranking(g.data()).writeData(table);
    league::lineUps(g.data()).write(
        {league::lineUp({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "Viet Nam", "4-4-2")});
    g.store().setInt(league::keys::Round, 4);
    g.store().setInt(league::keys::ScoreLocal, 2);
    g.store().setInt(league::keys::ScoreVisit, 1);
    // Halves of four seconds without extra time let the match finish well within the 60 seconds
    // allowed below.
    g.store().setFloat(league::keys::MatchHalfSeconds, 4.0f);
    g.store().setInt(league::keys::MatchExtraTime, 0);
    // Taken after the campaign is written and before the picker opens, so a write by the picker,
    // the match or its ending would show up.
    const std::string standings = bytesOf(g.data().file("data.bin"));
    const std::string lineup = bytesOf(g.data().file("lineUp.bin"));

    openPicker(g);
    scenario::tap(g, "HomeSide/Shield Oman");
    scenario::tap(g, "AwaySide/Shield China");
    scenario::tap(g, "Play");
    ASSERT_TRUE(until(g, 3.0f, [&] { return g.scene().name() == "Football_match"; }));
    g.frames(1);

    auto* game = match::InGameState_Script::of(g.scene());
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->quickMatch);
    EXPECT_EQ(game->userTeam, "Oman");
    EXPECT_EQ(game->awayTeam, "China");
    EXPECT_EQ(g.store().getInt(league::keys::QuickMatch), 0);  // cleared as the match starts
    // Names and kits follow the picks.
    std::set<std::string> oman, china;
    // Gathers every squad name of the two picked nations. The players on the pitch only have to
    // belong to their set, so the test does not depend on which squad members are chosen or in
    // what order.
    for (const auto& t : league::loadTeams(g.boot->resources()).NationTeams)
      for (const auto& m : t.players) {
        if (t.nation == "Oman") oman.insert(m.name);
        if (t.nation == "China") china.insert(m.name);
      }
    for (core::GameObject* o : game->players)
      EXPECT_TRUE(oman.count(o->getComponent<players::Player_Script>()->Name)) << o->name();
    for (core::GameObject* o : game->oponents)
      EXPECT_TRUE(china.count(o->getComponent<players::Player_Script>()->Name)) << o->name();
    ASSERT_TRUE(game->localMaterial && game->visitMaterial);
    EXPECT_NE(game->localMaterial->texture, game->visitMaterial->texture);

    // The throw forces are made for a heavy ball, as in MatchScenario: a body under 2 is raised to
    // 6.5, and a heavier one keeps its mass.
    if (auto* body = g.scene()
                         .findObjectOfType<match::Sphere>()
                         ->gameObject()
                         .getComponent<platform::physics::Rigidbody>();
        body->mass() < 2.0f)
      body->setMass(6.5f);
    // Without a bot the user's kick-off would wait for the pass button and the match would never
    // start. The bot is added after the scene has loaded, so awakePending is called to wake it
    // before the next frame.
    g.scene().createObject("Bot").addComponent<players::UserBot>();
    g.scene().awakePending();
    // The result is settled before the final whistle: the user's side leads or trails by far.
    if (win)
      game->score_player = 9;
    else
      game->score_visiting = 9;

    // Remembers that the win overlay was seen at some point, since by the time the Menu scene is
    // current the overlay can no longer be found there. It is updated before the scene name is
    // tested on each poll.
    bool overlay = false;
    EXPECT_TRUE(until(g, 60.0f, [&] {
      overlay = overlay || g.scene().findObjectOfType<menus::UILoadScene>() != nullptr;
      return g.scene().name() == "Menu";
    }));
    EXPECT_EQ(overlay, win);
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not two binary
    // files.
    EXPECT_TRUE(bytesOf(g.data().file("data.bin")) == standings) << "the standings file changed";
    EXPECT_TRUE(bytesOf(g.data().file("lineUp.bin")) == lineup) << "the lineup file changed";
    EXPECT_EQ(g.store().getInt(league::keys::Round), 4);
    EXPECT_EQ(g.store().getInt(league::keys::ScoreLocal), 2);
    EXPECT_EQ(g.store().getInt(league::keys::ScoreVisit), 1);
    EXPECT_FALSE(platform::os::Log::contains("calculateDataAfterRound"));
    EXPECT_TRUE(platform::os::Log::contains("quick match over"));
  }
}

}  // namespace

namespace {

TEST(QuickMatch, AShootOutEndsAtTheMenuWithoutARecord) {
  Game g;
  g.engine().registerScene("Menu", [](core::Scene&) {});
  league::Ranking(g.data()).writeData(league::Ranking::initialTable());
  g.store().setInt(league::keys::Round, 4);
  const std::string standings = bytesOf(g.data().file("data.bin"));
  testutil::Fixture fx = testutil::loadFixture(g, 3);
  // This match does not come through the picker, so the flag is set on the game object itself.
  fx.game->quickMatch = true;
  fx.game->score_player = 5;  // the user's side won the shoot-out
  fx.game->state = match::InGameState::PENALTY_END;
  fx.game->timeToRest = 1.0f;
  g.seconds(1.5f);
  EXPECT_EQ(g.scene().name(), "Menu");
  EXPECT_TRUE(bytesOf(g.data().file("data.bin")) == standings) << "the standings file changed";
  EXPECT_EQ(g.store().getInt(league::keys::Round), 4);
  EXPECT_FALSE(platform::os::Log::contains("calculateDataAfterRound"));
}

}  // namespace
