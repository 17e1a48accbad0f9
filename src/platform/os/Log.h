#pragma once
// The debug log: free-text lines, no levels. Lines go to stderr and to an
// in-memory capture that tests (and a debug overlay) can read back.
// Safe to call from any thread.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::os {

// Writes one line, e.g. log("calculateDataAfterRound: 434").
void log(std::string_view line);

class Log {
 public:
  // The captured lines, oldest first (the capture keeps the latest kCaptureLimit).
  static std::vector<std::string> lines();
  static bool contains(std::string_view fragment);
  static void clear();
  // Echo to stderr on or off (on by default; tests may silence it).
  static void setEcho(bool on);

  static constexpr std::size_t kCaptureLimit = 10000;
};

}  // namespace platform::os
