/*
 * Keeps the latest log lines in memory and echoes them to stderr through spdlog. Every call shares
 * one LogState, whose mutex guards the capture, while the echo switch is atomic and needs no lock.
 */
#include "platform/os/Log.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

namespace platform::os {
namespace {

struct LogState {
  std::mutex mutex;
  std::deque<std::string> captured;
  std::atomic<bool> echo{true};
  std::shared_ptr<spdlog::logger> sink;

  LogState() {
    // Our own logger, not the global default, so other code's spdlog set-up does not change it.
    sink = std::make_shared<spdlog::logger>("eleven", std::make_shared<spdlog::sinks::stderr_sink_mt>());
    sink->set_pattern("[%H:%M:%S.%e] %v");
    sink->set_level(spdlog::level::info);
    sink->flush_on(spdlog::level::info);
  }
};

LogState& state() {
  // Built on first use, which C++ makes thread-safe, so other static initialisers can log too.
  static LogState s;
  return s;
}

}  // namespace

void log(std::string_view line) {
  LogState& s = state();
  {
    std::lock_guard lock(s.mutex);
    s.captured.emplace_back(line);
    if (s.captured.size() > Log::kCaptureLimit) s.captured.pop_front();
  }
  // Outside the lock, so a slow stderr does not hold up other threads' captures. The line is an
  // argument, not the format, so braces in it print unchanged.
  if (s.echo.load(std::memory_order_relaxed)) s.sink->info("{}", line);
}

std::vector<std::string> Log::lines() {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  return {s.captured.begin(), s.captured.end()};
}

bool Log::contains(std::string_view fragment) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  for (const std::string& line : s.captured)
    if (line.find(fragment) != std::string::npos) return true;
  return false;
}

void Log::clear() {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  s.captured.clear();
}

void Log::setEcho(bool on) { state().echo.store(on, std::memory_order_relaxed); }

}  // namespace platform::os
