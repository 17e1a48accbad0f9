/*
 * Checks the in-memory capture behind log(): line order, the cap on kept lines and writes from
 * several threads. The capture is static state shared by the tests, so each one clears it first.
 */
#include "platform/os/Log.h"

#include <gtest/gtest.h>

#include <thread>

using platform::os::Log;
using platform::os::log;

TEST(Log, CapturesLinesInOrder) {
  Log::setEcho(false);
  Log::clear();
  log("calculateDataAfterRound: 434");
  log("write data: Japan");
  EXPECT_EQ(Log::lines(), (std::vector<std::string>{"calculateDataAfterRound: 434", "write data: Japan"}));
  EXPECT_TRUE(Log::contains("data: Jap"));
  Log::clear();
  EXPECT_TRUE(Log::lines().empty());
}

TEST(Log, KeepsOnlyTheLatestLines) {
  Log::setEcho(false);
  Log::clear();
  // Five lines over the limit push out the oldest five, 0 to 4, so the kept ones start at 5.
  for (std::size_t i = 0; i < Log::kCaptureLimit + 5; ++i) log("line " + std::to_string(i));
  auto lines = Log::lines();
  ASSERT_EQ(lines.size(), Log::kCaptureLimit);
  EXPECT_EQ(lines.front(), "line 5");
  EXPECT_EQ(lines.back(), "line " + std::to_string(Log::kCaptureLimit + 4));
}

TEST(Log, ManyThreadsLoseNoLine) {
  Log::setEcho(false);
  Log::clear();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 500; ++i) log("thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  for (auto& th : threads) th.join();
  // 4 threads times 500 lines; this count also needs kCaptureLimit to be at least 2000.
  EXPECT_EQ(Log::lines().size(), 2000u);
}
