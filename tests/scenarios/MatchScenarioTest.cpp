#include "MatchScenario.h"

using namespace scenario;

TEST(MatchScenario, TheUsersKickOffWaitsForThePassButton) {
  MatchScenario m;
  ASSERT_TRUE(m.until([&] { return m.inState("PlayerTeam1", Player_State::KICK_OFFER) != nullptr; }, 5.0f));
  auto* kicker = m.inState("PlayerTeam1", Player_State::KICK_OFFER);
  m.frames(120);
  EXPECT_EQ(m.game->state, InGameState::PREPARE_TO_KICK_OFF);
  EXPECT_EQ(kicker->state, Player_State::KICK_OFFER);
  EXPECT_EQ(m.ball->owner, &kicker->gameObject());
  m.tapPass();
  EXPECT_EQ(m.game->state, InGameState::PLAYING);
  EXPECT_TRUE(m.until([&] { return m.ball->owner != &kicker->gameObject(); }, 1.0f));
  EXPECT_EQ(m.stats->passes[0], 1);
}

TEST(MatchScenario, ThrowInIsTakenByTheSideThatDidNotTouchLast) {
  for (bool userTouchedLast : {false, true}) {
    SCOPED_TRACE(userTouchedLast);
    MatchScenario m;
    m.kickOff();
    auto* toucher = m.anyOf(userTouchedLast ? "PlayerTeam1" : "OponentTeam");
    m.ballAt({39.0f, 0.11f, 30.0f}, &toucher->gameObject());
    ASSERT_TRUE(m.until([&] { return m.game->state == InGameState::THROW_IN; }, 0.5f));
    ASSERT_TRUE(m.until([&] { return m.game->state == InGameState::THROW_IN_CHASING; }, 3.0f));
    GameObject* taker = m.game->candidateToThrowIn;
    ASSERT_NE(taker, nullptr);
    EXPECT_EQ(taker->tag(), userTouchedLast ? "OponentTeam" : "PlayerTeam1");
    if (userTouchedLast) {
      // the CPU throws by itself after its delay
      EXPECT_TRUE(m.until([&] { return m.game->state == InGameState::PLAYING; }, 6.0f));
    } else {
      // the user's thrower holds the pose until the pass button
      m.frames(240);
      EXPECT_EQ(m.game->state, InGameState::THROW_IN_CHASING);
      m.tapPass();
      EXPECT_TRUE(m.until([&] { return m.game->state == InGameState::PLAYING; }, 4.0f));
    }
    EXPECT_EQ(m.stats->throwIns, 1);
  }
}

TEST(MatchScenario, OverTheCpuGoalLineItIsAGoalKickOrACornerByLastTouch) {
  for (bool userTouchedLast : {true, false}) {
    SCOPED_TRACE(userTouchedLast);
    MatchScenario m;
    m.kickOff();
    auto* toucher = m.anyOf(userTouchedLast ? "PlayerTeam1" : "OponentTeam");
    m.ballAt({18.0f, 0.11f, 57.0f}, &toucher->gameObject());
    ASSERT_TRUE(m.until([&] { return m.game->state == InGameState::CORNER; }, 0.5f));
    if (userTouchedLast) {
      ASSERT_TRUE(m.until([&] { return m.game->state == InGameState::GOAL_KICK_RUNNING; }, 3.0f));
      EXPECT_EQ(m.game->goalKeeper->tag(), "GoalKeeper_Oponent");
      EXPECT_TRUE(m.until([&] { return m.game->state == InGameState::PLAYING; }, 5.0f));
      EXPECT_EQ(m.stats->goalKicks, 1);
    } else {
      ASSERT_TRUE(m.until([&] { return m.game->state == InGameState::CORNER_CHASING; }, 3.0f));
      ASSERT_NE(m.game->candidateToThrowIn, nullptr);
      EXPECT_EQ(m.game->candidateToThrowIn->tag(), "PlayerTeam1");
      // taken from the corner spot nearer the ball (x > 0)
      EXPECT_GT(m.game->candidateToThrowIn->transform().position().x, 30.0f);
      m.tapPass();
      EXPECT_TRUE(m.until([&] { return m.game->state == InGameState::PLAYING; }, 5.0f));
      EXPECT_EQ(m.stats->corners, 1);
    }
  }
}

TEST(MatchScenario, AGoalCountsOnceAndTheOtherSideKicksOff) {
  MatchScenario m;
  m.kickOff();
  auto* scorer = m.anyOf("PlayerTeam1");
  m.ballAt({1.0f, 0.6f, 56.2f}, &scorer->gameObject());  // inside the CPU's net
  ASSERT_TRUE(m.until([&] { return m.game->state == InGameState::GOAL; }, 0.5f));
  EXPECT_EQ(m.game->score_player, 1);
  // the ball bounces around the net during the celebration: still one
  for (int i = 0; i < 3; ++i) {
    m.ballAt({1.0f, 0.6f, 54.0f}, &scorer->gameObject());
    m.frames(5);
    m.ballAt({1.0f, 0.6f, 56.2f}, &scorer->gameObject());
    m.frames(5);
  }
  EXPECT_EQ(m.game->score_player, 1);
  ASSERT_EQ(m.stats->goals.size(), 1u);
  EXPECT_TRUE(m.stats->goals[0].player);
  EXPECT_EQ(m.stats->goals[0].scorer, scorer->Name);  // the squad name of the last toucher
  // after the celebration the CPU side kicks off, by itself
  ASSERT_TRUE(m.until(
      [&] {
        return m.inState("OponentTeam", Player_State::KICK_OFFER) != nullptr ||
               m.game->state == InGameState::PLAYING;
      },
      10.0f));
  EXPECT_TRUE(m.until([&] { return m.game->state == InGameState::PLAYING; }, 3.0f));
  EXPECT_EQ(m.game->score_player, 1);
}

TEST(MatchScenario, TheBotPlaysAWholeMatchToTheEnd) {
  MatchScenario m(/*seed=*/1, /*bot=*/true);
  bool ended = false;
  float stuck = 0.0f;
  for (int i = 0; i < 60 * 60 * 20 && !ended; ++i) {
    m.frames(1);
    ended = m.game->resultsRecorded() || !m.boot->engine().pendingScene().empty();
    stuck = std::max(stuck, m.stats->stuckSeconds);
  }
  EXPECT_TRUE(ended);
  EXPECT_LT(stuck, 60.0f);
  EXPECT_GT(m.stats->passes[0], 0);
  EXPECT_GT(m.stats->passes[1], 0);
  EXPECT_GT(m.stats->throwIns + m.stats->corners + m.stats->goalKicks, 0);
  EXPECT_EQ(static_cast<int>(m.stats->goals.size()), m.game->score_player + m.game->score_visiting);
}

TEST(MatchScenario, ABallPutInByTheConcedingSideIsAnOwnGoal) {
  MatchScenario m;
  m.kickOff();
  auto* toucher = m.anyOf("OponentTeam");
  m.ballAt({1.0f, 0.6f, 56.2f}, &toucher->gameObject());  // into the CPU's own net
  ASSERT_TRUE(m.until([&] { return m.game->state == InGameState::GOAL; }, 0.5f));
  m.until([] { return false; }, 0.1f);
  ASSERT_EQ(m.stats->goals.size(), 1u);
  EXPECT_TRUE(m.stats->goals[0].player);
  EXPECT_EQ(m.stats->goals[0].scorer, toucher->Name + " (own goal)");
}
