#include <gtest/gtest.h>

#include "MatchFixture.h"

namespace {

using match::InGameState;
using platform::core::Vec3;
using testutil::Fixture;
using testutil::Game;

// Steps the shoot-out, releasing the shoot button whenever the user's taker waits.
void step(Game& g, Fixture& fx) {
  if (fx.game->state == InGameState::PENALTY_CHASING && fx.game->penaltyTurns % 2 == 0)
    fx.sphere->bShootButtonFinished = true;
  g.frames(1);
}

TEST(ShootOut, LevelAfterTenGoesOnInPairsAndTheBoardRestarts) {
  Game g;
  Fixture fx = testutil::loadFixture(g, 3);
  fx.game->state = InGameState::PENALTY;
  fx.game->timeToChangeState = -1;
  bool userKicked = false, cpuKicked = false;
  int guard = 0;
  while (fx.game->penaltyTurns < 11 && ++guard < 60 * 120) {
    if (fx.game->state == InGameState::PENALTY_CHASING && fx.game->candidateToThrowIn) {
      (fx.game->candidateToThrowIn->compareTag("PlayerTeam1") ? userKicked : cpuKicked) = true;
      EXPECT_EQ(fx.game->candidateToThrowIn->compareTag("PlayerTeam1"), fx.game->penaltyTurns % 2 == 0);
    }
    step(g, fx);
  }
  ASSERT_EQ(fx.game->penaltyTurns, 11) << "the shoot-out stalled";
  // Every kick waits for its clips and the pause after it.
  EXPECT_GT(g.scene().time().time, 11 * 3.5f);
  EXPECT_TRUE(userKicked);
  EXPECT_TRUE(cpuKicked);
  // Let kick 11 finish.
  while (fx.game->state != InGameState::PENALTY && ++guard < 60 * 200) step(g, fx);
  EXPECT_EQ(fx.game->state, InGameState::PENALTY);
  EXPECT_TRUE(fx.marks[0]->visible);
  EXPECT_EQ(fx.marks[0]->sprite, fx.game->markNotScored);  // kick 11 missed
  for (int k = 1; k < 10; ++k) EXPECT_FALSE(fx.marks[k]->visible) << k;

  // Kick 12 leaves the totals apart: the shoot-out ends and leads to the pre-match screen.
  fx.game->score_player = 1;
  while (fx.game->state != InGameState::PENALTY_END && ++guard < 60 * 300) step(g, fx);
  ASSERT_EQ(fx.game->state, InGameState::PENALTY_END);
  EXPECT_EQ(fx.game->penaltyTurns, 12);
  g.seconds(8.2f);  // two seconds after the deciding kick, then six
  EXPECT_TRUE(platform::os::Log::contains("calculateDataAfterRound: 1141"));
  EXPECT_EQ(g.scene().name(), "Select_Team");
}

TEST(ShootOut, DecisionRules) {
  struct Case {
    int turns, player, cpu;
    InGameState next;
  };
  const Case cases[] = {
      {9, 4, 3, InGameState::PENALTY},       // no early end before ten kicks
      {10, 4, 4, InGameState::PENALTY},      // level after ten: on in pairs
      {10, 5, 4, InGameState::PENALTY_END},  // decided at the end of the pair
      {13, 7, 6, InGameState::PENALTY},      // never in the middle of a pair
      {14, 7, 6, InGameState::PENALTY_END},
  };
  Game g;
  for (const auto& c : cases) {
    Fixture fx = testutil::loadFixture(g, 2);
    fx.game->penaltyTurns = c.turns;
    fx.game->score_player = c.player;
    fx.game->score_visiting = c.cpu;
    fx.game->state = InGameState::PENALTY_DONE;
    fx.game->timeToChangeState = -1;
    g.frames(1);
    EXPECT_EQ(fx.game->state, c.next) << c.turns << " " << c.player << "-" << c.cpu;
    EXPECT_GT(fx.game->timeToChangeState, 1.9f);
  }
}

TEST(ShootOut, AKickIsJudgedOnlyWhenTheBallIsDead) {
  // A slow kick still rolling when the clip ends keeps the turn open: it may still go in.
  // The shoot-out moves on once the ball is at rest (or beyond the line, or five seconds on).
  Game g;
  Fixture fx = testutil::loadFixture(g, 2);
  fx.game->state = InGameState::PENALTY;
  fx.game->timeToChangeState = -1;
  int guard = 0;
  while (fx.game->penaltyTurns == 0 && ++guard < 600) step(g, fx);
  ASSERT_EQ(fx.game->penaltyTurns, 1);
  ASSERT_TRUE(fx.game->penaltyKickLive);
  auto* body = fx.sphere->body();
  auto roll = [&] {
    fx.sphere->transform().setPosition({0.0f, match::pitch::kBallRadius, 40.0f});
    body->setVelocity({0.0f, 0.0f, 2.0f});
  };
  // well past the end of the kick clip, the ball still rolling
  for (int i = 0; i < 150; ++i) {
    roll();
    g.frames(1);
    ASSERT_EQ(fx.game->state, InGameState::PENALTY_DOING_2) << "frame " << i;
  }
  fx.sphere->transform().setPosition({0.0f, match::pitch::kBallRadius, 40.0f});
  body->setVelocity(Vec3(0.0f));
  g.frames(2);
  EXPECT_NE(fx.game->state, InGameState::PENALTY_DOING_2);
  EXPECT_FALSE(fx.game->penaltyKickLive);
  EXPECT_EQ(fx.game->penaltyTurns, 1);
}

TEST(ShootOut, UserKickFollowsBarAndAim) {
  Game g;
  Fixture fx = testutil::loadFixture(g, 2);
  fx.game->state = InGameState::PENALTY;
  fx.game->timeToChangeState = -1;
  g.frames(1);
  ASSERT_EQ(fx.game->state, InGameState::PENALTY_CHASING);
  auto* taker = fx.game->candidateToThrowIn->getComponent<players::Player_Script>();
  ASSERT_TRUE(taker->gameObject().compareTag("PlayerTeam1"));
  EXPECT_EQ(fx.sphere->inputPlayer, &taker->gameObject());
  taker->barPosition = 62;
  fx.sphere->bShootButtonFinished = true;
  g.frames(1);
  EXPECT_EQ(fx.game->state, InGameState::PENALTY_DOING);
  EXPECT_EQ(fx.game->barPosition, 62);
  int guard = 0;
  while (fx.game->penaltyTurns == 0 && ++guard < 600) g.frames(1);
  ASSERT_EQ(fx.game->penaltyTurns, 1);
  const platform::core::Vec3 v = fx.sphere->body()->velocity();
  EXPECT_NEAR(glm::length(v), 62.0f / 63.0f * 50.0f, 1.5f);
  EXPECT_EQ(taker->barPosition, 0);
  EXPECT_FALSE(fx.game->isShootPen);
}

}  // namespace
