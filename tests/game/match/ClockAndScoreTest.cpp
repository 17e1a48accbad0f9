/*
 * Checks the static helpers that turn clock units into text, a half's length into a clock rate and
 * a score into text; no engine is started.
 */
#include <gtest/gtest.h>

#include "game/match/ScoreHUD.h"
#include "game/match/ScorerTimeHUD.h"

namespace {

using match::ScorerTimeHUD;

TEST(Clock, SplitAndFormat) {
  struct Case {
    float t;
    const char* text;
  };
  // 100 units make one minute: 708.4 is 7 minutes, and 8.4 * 0.6 = 5 seconds.
  const Case cases[] = {{0, "00:00"},       {708.4f, "07:05"},  {4599.9f, "45:59"},
                        {4600.0f, "46:00"}, {9100.0f, "91:00"}, {10166.7f, "101:40"}};
  for (const auto& c : cases) {
    std::int32_t m, s;
    ScorerTimeHUD::split(c.t, m, s);
    EXPECT_EQ(ScorerTimeHUD::format(m, s), c.text) << c.t;
  }
}

TEST(Clock, HalfLengthGivesTheRate) {
  // 4500 units / 180 s = 25 per second; zero length gives 2.
  EXPECT_FLOAT_EQ(ScorerTimeHUD::transformTimeForHalf(180.0f), 25.0f);
  EXPECT_FLOAT_EQ(ScorerTimeHUD::transformTimeForHalf(0.0f), 2.0f);
}

TEST(Score, HomeSideComesFirst) {
  EXPECT_EQ(match::ScoreHUD::text(true, 2, 1), "2 - 1");
  EXPECT_EQ(match::ScoreHUD::text(false, 2, 1), "1 - 2");  // "Local" is Japan, user leads 2-1
}

}  // namespace
