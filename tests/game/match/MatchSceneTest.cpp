/*
 * Loads the complete match scene under various stored settings and checks what its set-up made of
 * them: objects, formation, line-up names, kits, grass and score text. Settings and line-up files
 * have to be written before loadMatch, because the scene takes them in while it is being set up.
 * The expected names come from the squad data under ELEVEN_ASSETS, so those tests need that
 * variable. The last test loads no scene and checks only how a round's fixture gets into the
 * store.
 */
#include <gtest/gtest.h>

#include <fstream>
#include "MatchFixture.h"
#include "game/league/SettingsKeys.h"
#include "game/league/SquadData.h"
#include "game/league/lineUps.h"
#include "game/match/ScoreHUD.h"
#include "platform/storage/DataFolder.h"

namespace {

using match::InGameState;
using platform::core::GameObject;
using platform::core::Vec3;
using testutil::Game;

// Loads the scene and runs one frame, so that callers see the finished set-up. It uses EXPECT
// because ASSERT would need a function that returns void.
match::InGameState_Script& loadMatch(Game& g) {
  EXPECT_TRUE(g.engine().loadSceneNow("Football_match"));
  g.frames(1);
  auto* game = match::InGameState_Script::of(g.scene());
  EXPECT_NE(game, nullptr);
  return *game;
}

TEST(MatchScene, HoldsTheNamedObjects) {
  Game g;
  auto& game = loadMatch(g);
  auto& s = g.scene();
  for (const char* path :
       {"Positions/Center_Field", "Positions/11meter_playerSide", "Positions/11meter_opponentSide",
        "Positions/goalPosition", "Positions/goalPositionOpp", "GamePlays/Canvas/Map/Ball",
        "GamePlays/Canvas/Map/PlayerGoal", "GamePlays/Canvas/Map/OponentGoal",
        "GamePlays/Canvas/Map/Home/Name", "GamePlays/Canvas/Map/Home/Tilte/Name",
        "GamePlays/Canvas/Map/Home/stamina", "GamePlays/Canvas/Map/Away/Name",
        "GamePlays/Canvas/Map/Away/Tilte/Name", "GamePlays/Canvas/Map/Away/stamina"})
    EXPECT_NE(s.find(path), nullptr) << path;
  // Ten a side: the goalkeepers have tags of their own and are not counted.
  EXPECT_EQ(s.findAllWithTag("PlayerTeam1").size(), 10u);
  EXPECT_EQ(s.findAllWithTag("OponentTeam").size(), 10u);
  for (const char* tag :
       {"GoalKeeper", "GoalKeeper_Oponent", "Ball", "ShadowBall", "PlayerSelected", "joystick", "MainCamera",
        "Corner_Player", "Corner_Oponent", "GoalKeeper_Jump_Left", "GoalKeeper_Jump_Right"})
    EXPECT_NE(s.findWithTag(tag), nullptr) << tag;
  EXPECT_EQ(game.players.size(), 10u);
  EXPECT_EQ(game.shoot_marks.size(), 10u);
  EXPECT_TRUE(game.passer && game.passed && game.passer_oponent && game.passed_oponent);
  EXPECT_TRUE(game.goal1 && game.goal2 && game.sphere && game.scorerTime && game.IniAds);
  // The penalty board is there from the start but hidden, while the map is shown.
  EXPECT_FALSE(game.penalty_Board->activeSelf());
  EXPECT_TRUE(game.map->activeSelf());
  EXPECT_EQ(game.state, InGameState::PREPARE_TO_KICK_OFF);
  // Half of about three real minutes by default.
  EXPECT_NEAR(4500.0f / game.scorerTime->TRANSFORM_TIME, 180.0f, 1.0f);
  EXPECT_FALSE(game.isExtra);
}

TEST(MatchScene, StoredOptionsSetExtraTimeAndMatchLength) {
  Game g;
  // Stored before loading: the set-up reads both options.
  g.store().setInt(league::keys::MatchExtraTime, 1);
  g.store().setFloat(league::keys::MatchHalfSeconds, 90.0f);
  auto& game = loadMatch(g);
  EXPECT_TRUE(game.isExtra);
  // The rate is 4500 clock units over the half's length: 4500 / 90 = 50 units per second.
  EXPECT_NEAR(game.scorerTime->TRANSFORM_TIME, 50.0f, 1e-3f);
}

TEST(MatchScene, FormationPlacesTheSlots) {
  struct Case {
    const char* info;
    bool applies;
  };
  // The kick-off positions without a stored formation, which an unknown formation has to leave
  // unchanged.
  std::vector<Vec3> scenePositions;
  {
    Game g;
    auto& game = loadMatch(g);
    for (auto* p : game.players)
      scenePositions.push_back(p->getComponent<players::Player_Script>()->resetPosition);
  }
  for (const Case c : {Case{"3-5-2", true}, Case{"5-4-1", true}, Case{"4-5-1", true}, Case{"", false},
                       Case{"4-3-3", false}}) {
    Game g;
    g.store().setString(league::keys::Information, c.info);
    auto& game = loadMatch(g);
    // A formation that does not apply also ends up at the last table, but the loop then compares
    // with the scene positions and never reads it.
    const auto& table = std::string(c.info) == "3-5-2"   ? game.infor_352
                        : std::string(c.info) == "5-4-1" ? game.infor_541
                                                         : game.infor_451;
    for (std::size_t i = 0; i < 10; ++i) {
      // The kick-off position is where the set-up put the player before his own start step.
      const Vec3 p = game.players[i]->getComponent<players::Player_Script>()->resetPosition;
      if (c.applies) {
        EXPECT_FLOAT_EQ(p.x, table[i].x) << c.info << " slot " << i + 1;
        // The tables are flat: their y is the z of the pitch, and the height stays as the scene
        // has it.
        EXPECT_FLOAT_EQ(p.z, table[i].y) << c.info << " slot " << i + 1;
        EXPECT_FLOAT_EQ(p.y, scenePositions[i].y);
      } else {
        // An unknown formation such as 4-3-3 is ignored as a whole; no slot may move.
        EXPECT_EQ(p, scenePositions[i]) << c.info;
      }
    }
  }
}

TEST(MatchScene, EachFormationsSlotsCarryTheRolesOfWhereTheyStand) {
  using match::TypePlayer;
  struct Case {
    const char* info;
    int defenders, middlers, attackers;
  };
  // Each formation adds up to the ten field players, such as 3 + 5 + 2.
  for (const Case c :
       {Case{"4-4-2", 4, 4, 2}, Case{"3-5-2", 3, 5, 2}, Case{"4-5-1", 4, 5, 1}, Case{"5-4-1", 5, 4, 1}}) {
    Game g;
    g.store().setString(league::keys::Information, c.info);
    auto& game = loadMatch(g);
    int count[3] = {0, 0, 0};
    for (auto* p : game.players) {
      auto* ps = p->getComponent<players::Player_Script>();
      // The user's goal is at negative z, so the smaller z is, the deeper the player stands.
      const float z = ps->resetPosition.z;
      // a defender stands in the back line, an attacker up front, a middler between
      if (ps->type == TypePlayer::DEFENDER) {
        ++count[0];
        // The limits -35 and -12 split the user's half into three bands; a role whose slot was
        // moved without changing its type lands in the wrong one.
        EXPECT_LT(z, -35.0f) << c.info << " " << ps->Name;
      } else if (ps->type == TypePlayer::MIDDLER) {
        ++count[1];
        EXPECT_TRUE(z > -35.0f && z < -12.0f) << c.info << " " << ps->Name;
      } else {
        ++count[2];
        EXPECT_GT(z, -12.0f) << c.info << " " << ps->Name;
      }
    }
    EXPECT_EQ(count[0], c.defenders) << c.info;
    EXPECT_EQ(count[1], c.middlers) << c.info;
    EXPECT_EQ(count[2], c.attackers) << c.info;
  }
}

TEST(MatchScene, LineupNamesAndHeights) {
  Game g;
  // The first number is the goalkeeper, the other ten fill slots 1 to 10 in order. Shirt 10 is
  // given twice on purpose.
  league::lineUps(g.data()).write(
      {league::lineUp({23, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10}, "Viet Nam", "4-4-2")});
  auto& game = loadMatch(g);
  const league::Teams teams = league::loadTeams(platform::storage::Resources(std::getenv("ELEVEN_ASSETS")));
  const league::Team& vn = teams.NationTeams[0];
  ASSERT_EQ(vn.nation, "Viet Nam");
  for (std::size_t k = 1; k <= 10; ++k) {
    // Slot 1 holds shirt 2 and slot 9 holds shirt 10; slot 10 repeats shirt 10 instead of going on
    // to 11.
    const int number = k == 10 ? 10 : static_cast<int>(k) + 1;
    const auto* m = league::findMember(vn, number);
    auto* ps = game.players[k - 1]->getComponent<players::Player_Script>();
    EXPECT_EQ(ps->Name, m->name) << k;
    EXPECT_FLOAT_EQ(ps->Speed, m->speed);
    // The squad's height sets the vertical scale: 170 gives 170 / 85 = 2.
    EXPECT_FLOAT_EQ(game.players[k - 1]->transform().localScale().y, float(m->high) / 85.0f);
  }
  // Repeated numbers: both slots show the same person.
  EXPECT_EQ(game.players[8]->getComponent<players::Player_Script>()->Name,
            game.players[9]->getComponent<players::Player_Script>()->Name);
  // The goalkeeper's name comes from shirt 23, the first stored number, not from shirt 1.
  EXPECT_EQ(game.keeper->getComponent<players::GoalKeeper_Script>()->Name, league::findMember(vn, 23)->name);
}

TEST(MatchScene, ShortOrMissingLineupIsCompletedFromTheSquad) {
  const league::Teams teams = league::loadTeams(platform::storage::Resources(std::getenv("ELEVEN_ASSETS")));
  const league::Team& vn = teams.NationTeams[0];
  ASSERT_EQ(vn.nation, "Viet Nam");
  auto nameOf = [&](int number) { return league::findMember(vn, number)->name; };
  // Slots count from 1, the controller's list from 0.
  auto slotName = [](match::InGameState_Script& game, std::size_t k) {
    return game.players[k - 1]->getComponent<players::Player_Script>()->Name;
  };
  {
    // Three numbers stored: the other slots take the lowest unused shirt numbers.
    Game g;
    // Shirt 1 goes in goal, 5 and 3 take slots 1 and 2. The unused numbers 2, 4, 6, 7 and so on
    // follow from slot 3.
    league::lineUps(g.data()).write({league::lineUp({1, 5, 3}, "Viet Nam", "4-4-2")});
    auto& game = loadMatch(g);
    EXPECT_EQ(slotName(game, 1), nameOf(5));
    EXPECT_EQ(slotName(game, 2), nameOf(3));
    EXPECT_EQ(slotName(game, 3), nameOf(2));
    EXPECT_EQ(slotName(game, 4), nameOf(4));
    // The filling runs 2, 4, 6, 7, 8, 9, 10, 11 over slots 3 to 10, so the last slot gets 11.
    EXPECT_EQ(slotName(game, 10), nameOf(11));
    EXPECT_TRUE(platform::os::Log::contains("only 3 numbers"));
    EXPECT_EQ(game.state, InGameState::PREPARE_TO_KICK_OFF);
  }
  for (const bool junk : {false, true}) {
    // Nothing usable stored (a fresh data folder, or a broken file): 1 in goal, 2..11 in
    // the slots, and no player keeps a scene name.
    Game g;
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // scene reads it.
    if (junk) std::ofstream(g.data().pathText() + "/lineUp.bin") << "junk";
    auto& game = loadMatch(g);
    EXPECT_EQ(game.keeper->getComponent<players::GoalKeeper_Script>()->Name, nameOf(1)) << junk;
    for (std::size_t k = 1; k <= 10; ++k) {
      EXPECT_EQ(slotName(game, k), nameOf(static_cast<int>(k) + 1)) << junk << " slot " << k;
      // Scene names begin with Player_, so a slot that was skipped shows up here.
      EXPECT_EQ(slotName(game, k).rfind("Player_", 0), std::string::npos);
    }
    EXPECT_TRUE(platform::os::Log::contains("taken from the squad in shirt-number order"));
    EXPECT_EQ(game.state, InGameState::PREPARE_TO_KICK_OFF);
  }
}

TEST(MatchScene, CompleteLineupKeepsStoredNumbersAndStopsAtEleven) {
  league::Team squad;
  // Deliberately out of order, so that filling in ascending number order differs from filling in
  // squad order.
  for (int n : {30, 7, 1, 12, 3}) {
    league::playerInfor m;
    m.number = n;
    squad.players.push_back(m);
  }
  std::vector<std::int32_t> nums{7};
  // The stored 7 keeps first place and is not added again; 1, 3, 12 and 30 follow in ascending
  // order.
  match::completeLineup(nums, squad);
  EXPECT_EQ(nums, (std::vector<std::int32_t>{7, 1, 3, 12, 30}));  // a small squad leaves it short
  std::vector<std::int32_t> full{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  // Eleven numbers are already enough, so the squad's 12 and 30 are not appended.
  match::completeLineup(full, squad);
  EXPECT_EQ(full.size(), 11u);
  EXPECT_EQ(full.back(), 11);
}

TEST(MatchScene, EmptyFixtureStillSetsUp) {
  Game g;
  g.store().setString(league::keys::Local, "");
  g.store().setString(league::keys::Visit, "");
  auto& game = loadMatch(g);
  EXPECT_EQ(game.state, InGameState::PREPARE_TO_KICK_OFF);
  // Even so, the slot has a squad name in place of the one in the scene.
  EXPECT_NE(game.players[0]->getComponent<players::Player_Script>()->Name, "Player_1");
}

TEST(MatchScene, KitGrassAndOpponentByFixture) {
  struct Case {
    const char* local;
    const char* visit;
    const char* away;
    const char* grass;
    const char* kit;
  };
  // The away team is whichever side is not Viet Nam, at home or not. The grass depends on whether
  // Viet Nam is the local side, the kit on the opponent: China and Australia share one.
  const Case cases[] = {
      {"Viet Nam", "Oman", "Oman", "Textures/Grass_GrassInside_01", "Textures/player_Xanh_texture"},
      {"China", "Viet Nam", "China", "Textures/Grass_GrassInside_02", "Textures/player_Vang_texture"},
      {"Viet Nam", "Japan", "Japan", "Textures/Grass_GrassInside_01", "Textures/player_Nau_texture"},
      {"Australia", "Viet Nam", "Australia", "Textures/Grass_GrassInside_02", "Textures/player_Vang_texture"},
  };
  const league::Teams teams = league::loadTeams(platform::storage::Resources(std::getenv("ELEVEN_ASSETS")));
  for (const auto& c : cases) {
    Game g;
    g.store().setString(league::keys::Local, c.local);
    g.store().setString(league::keys::Visit, c.visit);
    auto& game = loadMatch(g);
    EXPECT_EQ(game.awayTeam, c.away);
    EXPECT_EQ(g.scene().material("Grass").texture, c.grass);
    EXPECT_EQ(g.scene().material("VisitKit").texture, c.kit);
    // The user's kit is the same in every row, whichever side is at home.
    EXPECT_EQ(g.scene().material("LocalKit").texture, "Textures/player_Red_texture");
    const league::Team* squad = nullptr;
    for (const auto& t : teams.NationTeams)
      if (t.nation == c.away) squad = &t;
    ASSERT_NE(squad, nullptr);
    for (GameObject* o : game.oponents) {
      auto* ps = o->getComponent<players::Player_Script>();
      // Each opponent's name has to match the shirt number he carries, looked up in his own
      // nation's squad.
      EXPECT_EQ(ps->Name, league::findMember(*squad, ps->Number)->name);
    }
    // The opposing goalkeeper is the first entry of the squad list, taken by position and not by
    // number.
    EXPECT_EQ(game.keeper_oponent->getComponent<players::GoalKeeper_Script>()->Name, squad->players[0].name);
    auto* first = game.oponents[0]->getComponent<players::Player_Script>();
    // The away name label starts on the tenth entry of the squad list.
    EXPECT_EQ(first->textNameAway->text, squad->players[9].name);
  }
  // A nation the squads do not know keeps the scene's kit and names.
  Game g;
  g.store().setString(league::keys::Local, "Viet Nam");
  g.store().setString(league::keys::Visit, "Atlantis");
  auto& game = loadMatch(g);
  EXPECT_EQ(g.scene().material("VisitKit").texture, "Textures/player_Nau_texture");
  // A result of 0 from rfind means the name begins with Oponent_, the scene's own naming.
  EXPECT_EQ(game.oponents[0]->getComponent<players::Player_Script>()->Name.rfind("Oponent_", 0), 0u);
}

TEST(MatchScene, ScoreTextFollowsHomeSide) {
  Game g;
  g.store().setString(league::keys::Local, "Japan");
  g.store().setString(league::keys::Visit, "Viet Nam");
  auto& game = loadMatch(g);
  game.score_player = 2;
  game.score_visiting = 1;
  // The text is written during a frame, so the new score needs one to appear.
  g.frames(1);
  auto* text = g.scene().find("GamePlays/Canvas/Score")->getComponent<platform::ui::Text>();
  // Japan is the local side, so the user's 2 goals come second.
  EXPECT_EQ(text->text, "1 - 2");
}

TEST(MatchScene, KickOffLineUpAndDeterminism) {
  auto run = [](std::uint64_t seed) {
    Game g;
    // Destroys the first engine before the next is built on the same folder; a plain assignment
    // would build the new one first and have both alive at once.
    g.boot = nullptr;
    g.boot = std::make_unique<app::Bootstrap>(
        app::BootstrapOptions{g.dir.path(), std::getenv("ELEVEN_ASSETS"), seed});
    auto& game = loadMatch(g);
    // Ten seconds of play time, enough for a difference between two runs to build up.
    g.frames(600);
    EXPECT_EQ(game.state, InGameState::PREPARE_TO_KICK_OFF);  // the user kicks off: waits for pass
    // The ball has to be with the passer, who waits in the kick-off state for the user's input.
    EXPECT_EQ(game.sphere->owner, &game.passer->gameObject());
    EXPECT_EQ(game.passer->state, match::Player_State::KICK_OFFER);
    std::vector<Vec3> out;
    // Takes the position of each object in the scene, so a difference anywhere shows, not only on
    // the ball.
    for (auto& o : g.scene().objects()) out.push_back(o->transform().position());
    return out;
  };
  // Compared without a tolerance: the same seed and the same frames must give the same numbers
  // exactly.
  EXPECT_EQ(run(5), run(5));
}

}  // namespace

namespace {

TEST(RoundFixture, StoresTheCurrentRoundsFixtureAndKeepsAChosenFormation) {
  // Only the store is used; no match scene is loaded.
  Game g;
  auto& store = g.store();
  namespace keys = league::keys;
  struct Case {
    int round;
    const char* local;
    const char* visit;
  };
  // Absent or finished campaigns fall back to round 1 (Saudi Arabia at home).
  for (Case c : {Case{0, "Saudi Arabia", "Viet Nam"}, Case{2, "Viet Nam", "Australia"},
                 Case{10, "Japan", "Viet Nam"}, Case{11, "Saudi Arabia", "Viet Nam"}}) {
    store.setInt(keys::Round, c.round);
    // Replaces both team names on each call, so one store serves for all the rounds in turn.
    app::storeRoundFixture(store);
    EXPECT_EQ(store.getString(keys::Local), c.local) << "round " << c.round;
    EXPECT_EQ(store.getString(keys::Visit), c.visit) << "round " << c.round;
  }
  // No formation had been stored before the loop, so the first call supplied this default.
  EXPECT_EQ(store.getString(keys::Information), "4-4-2");
  store.setString(keys::Information, "3-5-2");
  // A second call still updates the fixture but must leave the chosen formation alone.
  app::storeRoundFixture(store);
  EXPECT_EQ(store.getString(keys::Information), "3-5-2");
}

}  // namespace
