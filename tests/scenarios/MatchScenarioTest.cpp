#include <cmath>

#include "MatchScenario.h"
#include "app/scenes/FixedStepper.h"
#include "game/match/PitchGeometry.h"
#include "platform/input/Input.h"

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

namespace {
float flatLength(const Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }
}  // namespace

TEST(MatchScenario, ACornerLeavesTheTaker) {
  // The taker kicks the ball away from the spot and does not take it back: neither side's
  // corner sticks to the taker's feet or is walked over the line.
  for (bool cpuCorner : {false, true}) {
    SCOPED_TRACE(cpuCorner);
    MatchScenario m(/*seed=*/5);
    m.kickOff();
    // out over a side's own goal line off one of its players: the other side's corner
    auto* toucher = m.anyOf(cpuCorner ? "PlayerTeam1" : "OponentTeam");
    m.ballAt({18.0f, 0.11f, cpuCorner ? -57.0f : 57.0f}, &toucher->gameObject());
    ASSERT_TRUE(m.until([&] { return m.game->state == InGameState::CORNER_CHASING; }, 3.0f));
    GameObject* taker = m.game->candidateToThrowIn;
    ASSERT_NE(taker, nullptr);
    EXPECT_EQ(taker->tag(), cpuCorner ? "OponentTeam" : "PlayerTeam1");
    const Vec3 spot = m.ball->transform().position();
    if (!cpuCorner) m.tapPass();
    ASSERT_TRUE(m.until([&] { return m.game->state == InGameState::PLAYING; }, 8.0f));
    bool retaken = false;
    for (int i = 0; i < 60; ++i) {
      retaken = retaken || m.ball->owner == taker;
      m.frames(1);
    }
    EXPECT_FALSE(retaken);
    EXPECT_GT(flatLength(m.ball->transform().position() - spot), 5.0f);
    EXPECT_EQ(m.stats->corners, 1);
  }
}

TEST(MatchScenario, TheRestartFollowsTheLastTouchBeforeTheBallWentOut) {
  // Touches while the ball rolls on off the pitch (before the restart is set up) change
  // nothing: the side that did not touch it before it crossed the line restarts.
  struct Case {
    Vec3 out;
    bool userTouchedBefore;
    InGameState setUp;
    const char* takerTag;
  };
  const Case cases[] = {
      {{39.0f, 0.11f, 30.0f}, true, InGameState::THROW_IN_CHASING, "OponentTeam"},
      {{39.0f, 0.11f, 30.0f}, false, InGameState::THROW_IN_CHASING, "PlayerTeam1"},
      {{18.0f, 0.11f, 57.0f}, false, InGameState::CORNER_CHASING, "PlayerTeam1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.takerTag);
    MatchScenario m;
    m.kickOff();
    auto* before = m.anyOf(c.userTouchedBefore ? "PlayerTeam1" : "OponentTeam");
    auto* after = m.anyOf(c.userTouchedBefore ? "OponentTeam" : "PlayerTeam1");
    m.ballAt(c.out, &before->gameObject());
    ASSERT_TRUE(m.until([&] { return m.game->state != InGameState::PLAYING; }, 0.5f));
    m.frames(10);
    m.game->lastTouched = &after->gameObject();  // a touch off the pitch
    ASSERT_TRUE(m.until([&] { return m.game->state == c.setUp; }, 3.0f));
    ASSERT_NE(m.game->candidateToThrowIn, nullptr);
    EXPECT_EQ(m.game->candidateToThrowIn->tag(), c.takerTag);
  }
}

TEST(MatchScenario, TheCpuKickOffGoesToItsPartner) {
  // Whatever its last attacking decision aimed at, the kick-off goes to the partner beside
  // the kicker, never backwards.
  MatchScenario m;
  m.kickOff();
  auto* scorer = m.anyOf("PlayerTeam1");
  m.ballAt({1.0f, 0.6f, 56.2f}, &scorer->gameObject());
  ASSERT_TRUE(m.until([&] { return m.game->state == InGameState::GOAL; }, 0.5f));
  players::Player_Script* kicker = m.game->passer_oponent;
  players::Player_Script* partner = m.game->passed_oponent;
  ASSERT_NE(kicker, nullptr);
  ASSERT_NE(partner, nullptr);
  ASSERT_NE(partner, kicker);
  // a target left over from open play, deep in the CPU's own half
  kicker->target = m.game->keeper_oponent;
  ASSERT_TRUE(m.until([&] { return m.ball->owner == &kicker->gameObject(); }, 10.0f));
  ASSERT_TRUE(m.until([&] { return m.ball->owner != &kicker->gameObject(); }, 3.0f));
  ASSERT_TRUE(m.until([&] { return flatLength(m.ballBody->velocity()) > 2.0f; }, 1.0f));
  const Vec3 v = m.ballBody->velocity();
  const Vec3 d = partner->transform().position() - m.ball->transform().position();
  EXPECT_GT((v.x * d.x + v.z * d.z) / (flatLength(v) * flatLength(d)), 0.9f);
}

TEST(MatchScenario, ABallInThroughTheSideNettingIsNoGoal) {
  // Over the goal line wide of the post, then in through the side of the net (a fast ball can
  // pass the thin netting within one physics step): no goal, the net stops it.
  MatchScenario m;
  m.kickOff();
  auto* shooter = m.anyOf("PlayerTeam1");
  m.ballAt({5.5f, 0.6f, 53.5f}, &shooter->gameObject());
  m.frames(1);
  m.ball->transform().setPosition({5.5f, 0.6f, 55.8f});  // over the line, wide
  m.frames(1);
  m.ball->transform().setPosition({2.0f, 0.6f, 56.2f});  // inside the net
  m.ballBody->setVelocity({-20.0f, 0.0f, 0.0f});
  m.frames(30);
  EXPECT_EQ(m.game->score_player, 0);
  EXPECT_TRUE(m.stats->goals.empty());
  EXPECT_NE(m.game->state, InGameState::GOAL);
  EXPECT_GT(m.ball->transform().position().x, match::pitch::kGoalHalfWidth);  // held outside
}

TEST(MatchScenario, TheMarkerPointsAlongTheSteering) {
  MatchScenario m;
  m.kickOff();
  GameObject* marker = m.scene().findWithTag("PlayerSelected");
  ASSERT_NE(marker, nullptr);
  const auto& cam = m.game->transform();
  struct Case {
    platform::input::Key key;
    Vec3 along;
  };
  const Vec3 right(cam.right().x, 0.0f, cam.right().z), fwd(cam.forward().x, 0.0f, cam.forward().z);
  for (const Case& c :
       {Case{platform::input::Key::RightArrow, right}, Case{platform::input::Key::LeftArrow, -right},
        Case{platform::input::Key::DownArrow, -fwd}}) {
    platform::input::DeviceFrame d;
    d.setKey(c.key, true);
    for (int i = 0; i < 30; ++i) m.boot->frame(d, MatchScenario::kDt);
    ASSERT_NE(m.ball->inputPlayer, nullptr);
    Vec3 f = marker->transform().forward();
    f.y = 0.0f;
    EXPECT_GT((f.x * c.along.x + f.z * c.along.z) / (flatLength(f) * flatLength(c.along)), 0.95f)
        << static_cast<int>(c.key);
  }
}

TEST(MatchScenario, EveryDisplayRatePlaysTheSameMatch) {
  // The same seed shown at 60, 120 and a jittery 144 frames a second: after the same number
  // of fixed steps every player and the ball stand in the same place.
  auto play = [](double hz, double jitter) {
    MatchScenario m(/*seed=*/4, /*bot=*/true);
    app::FixedStepper stepper;
    auto step = [&](const platform::input::DeviceFrame& d, float dt) { m.boot->frame(d, dt); };
    for (int f = 0; stepper.steps() < 60 * 30; ++f) {
      const double interval = (1.0 + (f % 2 ? jitter : -jitter)) / hz;
      // never past the last step: the comparison is after exactly as many steps
      if (stepper.steps() + static_cast<std::int64_t>(std::ceil(interval * 60.0)) + 1 > 60 * 30)
        stepper.singleStep({}, step);
      else
        stepper.frame({}, interval, step);
    }
    std::vector<Vec3> where{m.ball->transform().position()};
    for (auto* p : m.scene().findObjectsOfType<players::Player_Script>())
      where.push_back(p->transform().position());
    return where;
  };
  const std::vector<Vec3> at60 = play(60.0, 0.0);
  for (auto [hz, jitter] : {std::pair{120.0, 0.0}, std::pair{144.0, 0.3}}) {
    SCOPED_TRACE(hz);
    const std::vector<Vec3> other = play(hz, jitter);
    ASSERT_EQ(other.size(), at60.size());
    for (std::size_t i = 0; i < at60.size(); ++i) EXPECT_EQ(other[i], at60[i]) << i;
  }
}
