// Engines own their services: two in one process share nothing but the log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "TempFolder.h"
#include "app/scenes/Bootstrap.h"
#include "game/league/Ranking.h"
#include "game/league/SettingsKeys.h"
#include "game/league/lineUps.h"
#include "game/match/InGameState_Script.h"
#include "game/players/Player_Script.h"
#include "platform/anim/Animation.h"
#include "platform/os/Log.h"

namespace {

struct Side {
  testutil::TempFolder dir;
  std::unique_ptr<app::Bootstrap> boot;
  explicit Side(std::uint64_t seed) {
    const char* assets = std::getenv("ELEVEN_ASSETS");
    boot = std::make_unique<app::Bootstrap>(
        app::BootstrapOptions{dir.path() / "data", assets ? assets : "", seed});
    boot->ads().enabled = false;
  }
  match::InGameState_Script& loadMatch() {
    EXPECT_TRUE(boot->engine().loadSceneNow("Football_match"));
    boot->frame({}, 1.0f / 60.0f);
    auto* game = match::InGameState_Script::of(*boot->engine().scene());
    EXPECT_NE(game, nullptr);
    return *game;
  }
};

TEST(Bootstrap, TwoEnginesInOneProcessKeepTheirSavesApart) {
  platform::os::Log::setEcho(false);
  Side a(1), b(2);
  ASSERT_NE(a.boot->dataFolder().path(), b.boot->dataFolder().path());

  // Settings: each engine's store is the file in its own folder.
  a.boot->store().setString(league::keys::Local, "Viet Nam");
  a.boot->store().setString(league::keys::Visit, "Japan");
  b.boot->store().setString(league::keys::Local, "Oman");
  b.boot->store().setString(league::keys::Visit, "Viet Nam");
  EXPECT_TRUE(std::filesystem::exists(a.dir.path() / "data" / "settings.sqlite"));
  EXPECT_TRUE(std::filesystem::exists(b.dir.path() / "data" / "settings.sqlite"));
  EXPECT_EQ(a.boot->store().getString(league::keys::Local), "Viet Nam");
  EXPECT_EQ(b.boot->store().getString(league::keys::Local), "Oman");

  // Lineups: each match dresses its side from the lineup in its own engine's folder.
  league::lineUps(a.boot->dataFolder())
      .write({league::lineUp({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "Viet Nam", "4-4-2")});
  league::lineUps(b.boot->dataFolder())
      .write({league::lineUp({1, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}, "Viet Nam", "4-4-2")});
  auto& gameA = a.loadMatch();
  auto& gameB = b.loadMatch();
  EXPECT_EQ(gameA.awayTeam, "Japan");
  EXPECT_EQ(gameB.awayTeam, "Oman");
  const std::string firstA = gameA.players[0]->getComponent<players::Player_Script>()->Name;
  const std::string firstB = gameB.players[0]->getComponent<players::Player_Script>()->Name;
  // A's first slot holds shirt 2 and its last shirt 11; B's lineup is the reverse.
  EXPECT_EQ(gameB.players[9]->getComponent<players::Player_Script>()->Name, firstA);
  EXPECT_EQ(gameA.players[9]->getComponent<players::Player_Script>()->Name, firstB);
  EXPECT_NE(firstA, firstB);

  // Standings: a round recorded by one engine lands in its folder only.
  league::Ranking(a.boot->dataFolder()).writeData(league::Ranking::initialTable());
  a.boot->store().setInt(league::keys::Round, 1);
  b.boot->store().setInt(league::keys::Round, 1);
  gameA.calculateDataAfterRound();
  gameB.calculateDataAfterRound();
  EXPECT_EQ(a.boot->store().getInt(league::keys::Round), 2);
  EXPECT_EQ(b.boot->store().getInt(league::keys::Round), 1);  // it has no campaign table
  EXPECT_FALSE(std::filesystem::exists(b.dir.path() / "data" / "data.bin"));
  int played = 0;
  for (const auto& t : league::Ranking(a.boot->dataFolder()).Read()) played += t.matchs;
  EXPECT_GT(played, 0);

  // Each engine's animation players use its own clip library.
  auto* animA = gameA.players[0]->getComponent<platform::anim::Animation>();
  auto* animB = gameB.players[0]->getComponent<platform::anim::Animation>();
  ASSERT_TRUE(animA && animB);
  EXPECT_EQ(&animA->library(), &a.boot->clips());
  EXPECT_EQ(&animB->library(), &b.boot->clips());
}

}  // namespace
