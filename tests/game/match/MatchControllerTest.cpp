/*
 * Drives the match controller through the ends of its periods, goals and round recording, and
 * checks the states, flags, stored scores and standings that result. A typical test puts the clock
 * just before or at a boundary, steps the engine frame by frame and reads the controller's fields
 * while the fixture scene is still loaded. The recording tests call the round calculation directly
 * and then read the store and the standings file. The last one runs this same executable again as
 * a child process that kills itself in mid-recording, then starts a new game on the folder it
 * left.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include "MatchFixture.h"
#include "game/league/Ranking.h"
#include "game/league/SettingsKeys.h"
#include "game/menus/UIMsg.h"
#include "platform/storage/DataFolder.h"

namespace {

using match::InGameState;
using match::Player_State;
using testutil::Fixture;
using testutil::Game;

// Puts the controller in open play at a clock value, period counter and score.
void playAt(Fixture& fx, float timeMatch, int period, int player = 0, int visiting = 0) {
  fx.game->state = InGameState::PLAYING;
  fx.game->timeToChangeState = -1;
  fx.clock->timeMatch = timeMatch;
  // Despite its name this is a counter: 0 is the first half, 1 the same half once minute 45 is
  // reached, 2 the second half, 3 and 4 the two halves of extra time.
  fx.game->bFirstHalf = period;
  fx.game->score_player = player;
  fx.game->score_visiting = visiting;
}

// Steps until the controller leaves `from` (at most `maxSeconds`): the flags a handler sets
// can then be read before the next state's handler runs.
void runUntilLeaves(Game& g, Fixture& fx, InGameState from, float maxSeconds) {
  // 7.0 s allows 420 frames of 1/60 s. Running out of frames is silent, so the caller has to check
  // the state it ended in.
  for (int i = 0; i < static_cast<int>(maxSeconds * 60) && fx.game->state == from; ++i) g.frames(1);
}

// Gives the recording something to work on: without a standings file calculateDataAfterRound
// leaves the round where it is.
void newCampaign(Game& g) {
  league::Ranking(g.data()).writeData(league::Ranking::initialTable());
  g.store().setInt(league::keys::Round, 1);
}

TEST(MatchController, FirstHalfEndsAt46AndTheCpuKicksOffTheSecond) {
  Game g;
  Fixture fx = testutil::loadFixture(g, 3);
  playAt(fx, 4590.0f, 0);  // 45:54
  // Two frames are needed: in the first the clock turns 4590 into minute 45, in the second the
  // controller acts on that minute.
  g.frames(2);
  EXPECT_EQ(fx.clock->minutes, 45);
  EXPECT_EQ(fx.game->bFirstHalf, 1);  // minute 45 reached
  EXPECT_EQ(fx.game->state, InGameState::PLAYING);
  fx.clock->timeMatch = 4600.0f;
  // Empties the queue of sounds so that the single one counted below belongs to the end of the
  // half.
  fx.whistle->takePending();
  g.frames(2);
  EXPECT_EQ(fx.game->state, InGameState::RESTING);
  EXPECT_EQ(fx.whistle->pending().size(), 1u);
  // The players' own scripts are switched off in the fixture, so the state the controller gave
  // them is still there to read.
  for (auto* p : fx.users) EXPECT_EQ(p->state, Player_State::RESTING);
  EXPECT_EQ(fx.clock->minutes, 46);  // the clock stands still outside open play
  // The rest lasts about six seconds: it must still hold after 5.8 s and be over within one more
  // second.
  g.seconds(5.8f);
  EXPECT_EQ(fx.game->state, InGameState::RESTING);
  runUntilLeaves(g, fx, InGameState::RESTING, 1.0f);
  EXPECT_EQ(fx.game->state, InGameState::PREPARE_TO_KICK_OFF);
  EXPECT_EQ(fx.game->bFirstHalf, 2);
  EXPECT_TRUE(fx.game->scoredbyPlayer);  // the CPU kicks off the second half
  EXPECT_FALSE(fx.game->scoredbyOponent);
}

TEST(MatchController, FullTimeAt91StoresTheScores) {
  Game g;
  Fixture fx = testutil::loadFixture(g);
  // 9099 is 90:59, one unit short of the minute that ends the second half.
  playAt(fx, 9099.0f, 2, 3, 1);
  g.frames(1);
  EXPECT_EQ(fx.game->state, InGameState::PLAYING);
  fx.clock->timeMatch = 9100.0f;
  g.frames(2);  // the controller reads the minute the clock showed in the previous frame
  EXPECT_EQ(fx.game->state, InGameState::RESTING);
  // The default of -1 can't be a score, so a key that was never written fails the check.
  EXPECT_EQ(g.store().getInt(league::keys::ScoreLocal, -1), 3);
  EXPECT_EQ(g.store().getInt(league::keys::ScoreVisit, -1), 1);
}

TEST(MatchController, WinShowsTheOverlayAndRecordsOnce) {
  Game g;
  newCampaign(g);
  Fixture fx = testutil::loadFixture(g);
  fx.game->isExtra = true;
  playAt(fx, 9100.0f, 2, 2, 1);
  // Long enough for the rest of about six seconds to run out and the result to be handled.
  g.seconds(6.5f);
  ASSERT_NE(g.scene().find("UILoadScene"), nullptr);
  EXPECT_TRUE(fx.game->resultsRecorded());
  EXPECT_EQ(g.store().getInt(league::keys::Round), 2);
  // The controller keeps being stepped under the overlay; a second recording would move the round
  // to 3.
  g.seconds(1.0f);
  EXPECT_EQ(g.store().getInt(league::keys::Round), 2);
  auto list = league::Ranking(g.data()).Read();
  // A 2 - 1 win gives goals 2 and 1, 3 points and 1 match. The last two values are not touched by
  // a round: the drawn match further down expects the same 65 and 55.
  EXPECT_EQ(list[0], league::team("Viet Nam", 2, 1, 3, 1, 65, 55));
  EXPECT_EQ(list[2], league::team("Saudi Arabia", 1, 2, 0, 1, 77, 66));
  EXPECT_EQ(list[1].matchs, 1);  // Japan - Oman simulated
  EXPECT_EQ(list[3].matchs, 1);
  EXPECT_EQ(list[1].score, 3);  // Japan at home to Oman always wins
  // The number in the log tells which branch recorded the round: 434 here, 450 when extra time
  // decided the match.
  EXPECT_TRUE(platform::os::Log::contains("calculateDataAfterRound: 434"));
  // The overlay leads on to the pre-match screen by itself.
  g.seconds(5.5f);
  EXPECT_EQ(g.scene().name(), "Select_Team");
}

TEST(MatchController, WinWaitsForABannerStillShown) {
  Game g;
  Fixture fx = testutil::loadFixture(g);
  playAt(fx, 9100.0f, 2, 1, 0);
  g.seconds(5.5f);
  // The banner goes up at 5.5 s, before the rest ends, so at 6.5 s, when the overlay would
  // otherwise be there, the controller is still waiting for it.
  fx.game->sceneLoad = menus::UIMsg::show(g.scene(), "CORNER KICK");
  g.seconds(1.0f);
  EXPECT_EQ(g.scene().find("UILoadScene"), nullptr);
  EXPECT_FALSE(fx.game->resultsRecorded());
  // By 9.5 s the banner is gone, and the overlay and the recording follow together.
  g.seconds(3.0f);
  EXPECT_NE(g.scene().find("UILoadScene"), nullptr);
  EXPECT_TRUE(fx.game->resultsRecorded());
}

TEST(MatchController, DrawWithoutExtraTimeGoesToSelectTeam) {
  Game g;
  newCampaign(g);
  Fixture fx = testutil::loadFixture(g);
  playAt(fx, 9100.0f, 2, 1, 1);
  g.seconds(6.2f);
  EXPECT_EQ(g.scene().name(), "Select_Team");
  // The fixture scene has been replaced by now, so the outcome is read from the store and the file
  // and not through the fixture's pointers.
  EXPECT_EQ(g.store().getInt(league::keys::Round), 2);
  auto list = league::Ranking(g.data()).Read();
  // A draw gives one point to each side, Viet Nam at index 0 and Saudi Arabia at index 2.
  EXPECT_EQ(list[0].score, 1);
  EXPECT_EQ(list[2].score, 1);
}

TEST(MatchController, LevelAfterNinetyGoesToExtraTimeAndPenalties) {
  Game g;
  Fixture fx = testutil::loadFixture(g);
  fx.game->isExtra = true;
  playAt(fx, 9100.0f, 2, 1, 1);
  g.frames(2);
  // Stopping on the very frame of the change keeps the kick-off flag readable before the next
  // handler runs.
  runUntilLeaves(g, fx, InGameState::RESTING, 7.0f);
  EXPECT_EQ(fx.game->bFirstHalf, 3);
  EXPECT_EQ(fx.game->state, InGameState::PREPARE_TO_KICK_OFF);
  EXPECT_TRUE(fx.game->scoredbyOponent);  // the user kicks off extra time
  // Each period runs one minute past its nominal end: 46, 91, 106 and 121, so 10600 ends the first
  // half of extra time and 12100 the second.
  playAt(fx, 10600.0f, 3, 1, 1);
  g.frames(2);
  EXPECT_EQ(fx.game->state, InGameState::RESTING);
  runUntilLeaves(g, fx, InGameState::RESTING, 7.0f);
  EXPECT_EQ(fx.game->bFirstHalf, 4);
  EXPECT_TRUE(fx.game->scoredbyPlayer);  // the CPU kicks off its second half
  playAt(fx, 12100.0f, 4, 1, 1);
  g.frames(2);
  EXPECT_EQ(fx.game->state, InGameState::RESTING);
  // Still 1 - 1 after period 4, so the rest leads to penalties instead of another kick-off.
  g.seconds(6.1f);
  EXPECT_EQ(fx.game->state, InGameState::PENALTY);
}

TEST(MatchController, DecidedAfterExtraTimeEndsWithLine450) {
  Game g;
  Fixture fx = testutil::loadFixture(g);
  fx.game->isExtra = true;
  // The same clock and period as the penalty case above, but 2 - 3 is a decision, so the rest ends
  // on the team screen.
  playAt(fx, 12100.0f, 4, 2, 3);
  g.seconds(6.3f);
  EXPECT_TRUE(platform::os::Log::contains("calculateDataAfterRound: 450"));
  EXPECT_EQ(g.scene().name(), "Select_Team");
}

TEST(MatchController, GoalCelebrationThenTheConcedingSideKicksOff) {
  Game g;
  Fixture fx = testutil::loadFixture(g, 2);
  // Enters the goal state directly, with neither scoring flag set, so no ball has to cross a line.
  fx.game->state = InGameState::GOAL;
  fx.game->scoredbyPlayer = false;
  fx.game->scoredbyOponent = false;
  g.seconds(1.0f);
  for (auto* p : fx.cpus) EXPECT_EQ(p->state, Player_State::THROW_IN);
  // 4.2 s in all, by which time the celebration has given way to the kick-off.
  g.seconds(3.2f);
  EXPECT_EQ(fx.game->state, InGameState::PREPARE_TO_KICK_OFF);
  EXPECT_EQ(fx.keeper->state, match::GoalKeeper_State::GO_ORIGIN);
}

TEST(MatchController, StateOutsideTheEnumerationDoesNothing) {
  Game g;
  Fixture fx = testutil::loadFixture(g);
  // The cast stores a value that no enumerator covers; the controller has to leave it alone
  // instead of falling into some handler.
  fx.game->state = static_cast<InGameState>(23);
  g.frames(10);
  EXPECT_EQ(static_cast<int>(fx.game->state), 23);
}

TEST(MatchController, MissingOrCorruptStandingsLoseNothing) {
  Game g;
  Fixture fx = testutil::loadFixture(g);
  // No standings file: nothing written, the round stays.
  g.store().setInt(league::keys::Round, 3);
  fx.game->calculateDataAfterRound();
  EXPECT_FALSE(std::filesystem::exists(g.data().pathText() + "/data.bin"));
  EXPECT_EQ(g.store().getInt(league::keys::Round), 3);

  // An undecodable one: an error in the log, the file as it was, a copy kept aside.
  Game g2;
  // Creating the second game clears the log, so the message checked below can't come from the
  // first one.
  Fixture fx2 = testutil::loadFixture(g2);
  const std::string file = g2.data().pathText() + "/data.bin";
  { std::ofstream(file, std::ios::binary) << "broken"; }
  g2.store().setInt(league::keys::Round, 4);
  fx2.game->calculateDataAfterRound();
  EXPECT_EQ(g2.store().getInt(league::keys::Round), 4);
  EXPECT_TRUE(platform::os::Log::contains("nothing recorded"));
  std::ifstream in(file, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "broken");
}

TEST(MatchController, AfterTheCampaignOnlyTheRoundMoves) {
  Game g;
  newCampaign(g);
  Fixture fx = testutil::loadFixture(g);
  // The campaign has ten rounds, so 11 has no fixture to record: the counter still advances, the
  // table does not.
  g.store().setInt(league::keys::Round, 11);
  fx.game->calculateDataAfterRound();
  EXPECT_EQ(g.store().getInt(league::keys::Round), 12);
  auto list = league::Ranking(g.data()).Read();
  for (auto& t : list) EXPECT_EQ(t.matchs, 0);
}

TEST(MatchController, AbsentRoundIsRecordedAsRoundOne) {
  Game g;
  // Writes the table but not the round, which newCampaign would have set as well.
  league::Ranking(g.data()).writeData(league::Ranking::initialTable());
  Fixture fx = testutil::loadFixture(g);
  fx.game->score_player = 0;
  fx.game->score_visiting = 0;
  fx.game->calculateDataAfterRound();
  EXPECT_EQ(g.store().getInt(league::keys::Round), 2);
  auto list = league::Ranking(g.data()).Read();
  EXPECT_EQ(list[0], league::team("Viet Nam", 0, 0, 1, 1, 65, 55));
  EXPECT_EQ(list[2], league::team("Saudi Arabia", 0, 0, 1, 1, 77, 66));
  EXPECT_EQ(list[5].matchs + list[4].matchs, 2);  // Australia - China
}

// Run only as the child of the test below: records round 1 into $ELEVEN_KILL_FOLDER and is
// killed (SIGKILL) right after the step named by $ELEVEN_KILL_AT.
TEST(MatchController, DISABLED_RecordsARoundUntilKilled) {
  const char* folder = std::getenv("ELEVEN_KILL_FOLDER");
  const char* at = std::getenv("ELEVEN_KILL_AT");
  ASSERT_TRUE(folder && at);
  // Static, so that the lambda below can use it without a capture.
  static int killAt = std::atoi(at);
  // The folder belongs to the parent process, which opens it again after this one is dead.
  Game g{std::filesystem::path(folder)};
  newCampaign(g);
  Fixture fx = testutil::loadFixture(g);
  fx.game->score_player = 2;
  fx.game->score_visiting = 0;
  // Called after each recording step. SIGKILL can't be caught, so no destructor or buffer flush
  // tidies up after the chosen step.
  league::Ranking::onRoundStep = [](league::Ranking::RoundStep step) {
    if (static_cast<int>(step) == killAt) ::raise(SIGKILL);
  };
  // Must not return: a child that ends normally fails the parent's check for a signal.
  fx.game->calculateDataAfterRound();
}

TEST(MatchController, AKillWhileARoundIsRecordedCountsItOnceOrNotAtAll) {
  using Step = league::Ranking::RoundStep;
  struct Case {
    const char* what;
    Step killAt;
    // Storing the round is what decides: killed before it the match never happened, killed after
    // it the match counts even if the standings were not in place yet.
    bool counted;
  };
  for (const Case& k : {Case{"staged, round not stored", Step::StandingsStaged, false},
                        Case{"round stored, standings not in place", Step::RoundStored, true},
                        Case{"standings in place", Step::StandingsInPlace, true}}) {
    testutil::TempFolder folder;
    // A real process, killed at that moment: environment and arguments are made before the
    // fork so that the child only calls exec.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back("ELEVEN_KILL_FOLDER=" + folder.path().string());
    env.push_back("ELEVEN_KILL_AT=" + std::to_string(static_cast<int>(k.killAt)));
    // These pointers refer into the strings of env, which must not grow or change from here on.
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // The link names the running test binary, so the child is the same build as the parent.
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=MatchController.DISABLED_RecordsARoundUntilKilled";
    // The child's test has the DISABLED_ prefix, and the filter alone would not run it.
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::execve(self.c_str(), argv, envp.data());
      ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Exit code 127 from a failed exec, or a child that finished its test, is caught here, before
    // the folder is judged.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << k.what << ": status " << status;

    // The next start agrees with itself: every nation has played as many matches as
    // "Round" says were recorded.
    Game g{folder.path()};
    const int round = g.store().getInt(league::keys::Round);
    // The child recorded round 1, so a counted match leaves 2 and an uncounted one leaves 1.
    EXPECT_EQ(round, k.counted ? 2 : 1) << k.what;
    auto list = league::Ranking(g.data()).Read();
    ASSERT_EQ(list.size(), 6u) << k.what;
    // Each of the six nations plays once a round, so round 2 means one match each.
    for (const auto& t : list) EXPECT_EQ(t.matchs, round - 1) << k.what << ": " << t.name.value_or("");
    // Viet Nam's two goals show that the standings are the new ones and not just the round.
    EXPECT_EQ(list[0].FG, k.counted ? 2 : 0) << k.what;

    // The next match records the next round, once.
    Fixture fx = testutil::loadFixture(g);
    // The fixture's match is still 0 - 0; only the counters matter here.
    fx.game->calculateDataAfterRound();
    EXPECT_EQ(g.store().getInt(league::keys::Round), round + 1) << k.what;
    for (const auto& t : league::Ranking(g.data()).Read())
      EXPECT_EQ(t.matchs, round) << k.what << ": " << t.name.value_or("");
    // Counts the files whose name starts with the staging prefix.
    std::size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder.path()))
      files += e.path().filename().string().rfind("data.bin.round-", 0) == 0;
    EXPECT_EQ(files, 0u) << k.what << ": nothing staged is left behind";
  }
}

}  // namespace
