// bench-match: plays whole offline matches headless (22 players, physics, the CPU side's AI and
// the bot on the user's side), as `eleven-sim match` does, for seeds 1..N, and prints the
// speed in multiples of real time. A second run of each seed, timed by the scene's profiler
// hook, splits the wall time into physics stepping, the animation system, each behaviour
// class's steps and the deferred tasks.
//
//   bench-match [--matches N] [--no-split] [--split-only]
//
// Run it from the source tree's root (or set ELEVEN_ASSETS to its assets folder).
#include <cxxabi.h>
#include <time.h>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "MatchRun.h"
#include "platform/anim/Animation.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::core::Scene;
using Phase = Scene::Profiler::Phase;
constexpr int kPhases = static_cast<int>(Phase::Destroy) + 1;

std::string className(const std::type_info* t) {
  if (!t) return "(scene)";
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(t->name(), nullptr, nullptr, &status),
                                           std::free);
  std::string n = status == 0 && d ? d.get() : t->name();
  // Namespaces make the table wide and say little here.
  if (auto p = n.rfind("::"); p != std::string::npos) n = n.substr(p + 2);
  return n;
}

// A cheap clock for the spans: the time-stamp counter where there is one, scaled to seconds
// against the steady clock over the whole profiled run.
#if defined(__x86_64__) || defined(__i386__)
inline std::uint64_t ticks() { return __rdtsc(); }
#else
inline std::uint64_t ticks() { return static_cast<std::uint64_t>(Clock::now().time_since_epoch().count()); }
#endif

// Exclusive time per (phase, class): a span's time less the spans nested in it. Classes are
// told apart by their type_info address here and merged by name in the report.
class SplitProfiler : public Scene::Profiler {
 public:
  struct Bucket {
    Phase phase;
    const std::type_info* type;
    std::uint64_t ticks = 0;
    long long calls = 0;
  };

  void enter(Phase phase, const std::type_info* type) override {
    stack_.push_back({bucket(phase, type), ticks(), 0});
  }
  void leave() override {
    Open o = stack_.back();
    stack_.pop_back();
    std::uint64_t all = ticks() - o.start;
    if (!stack_.empty()) stack_.back().nested += all;
    Bucket& b = buckets_[o.bucket];
    b.ticks += all - o.nested;
    ++b.calls;
  }
  const std::vector<Bucket>& buckets() const { return buckets_; }

 private:
  struct Open {
    std::size_t bucket;
    std::uint64_t start;
    std::uint64_t nested;
  };
  std::size_t bucket(Phase phase, const std::type_info* type) {
    std::uint64_t key = reinterpret_cast<std::uintptr_t>(type) * kPhases + static_cast<std::uint64_t>(phase);
    auto [it, added] = index_.try_emplace(key, buckets_.size());
    if (added) buckets_.push_back({phase, type});
    return it->second;
  }
  std::vector<Open> stack_;
  std::vector<Bucket> buckets_;
  std::unordered_map<std::uint64_t, std::size_t> index_;
};

bool isType(const std::type_info* t, const std::type_info& want) { return t && *t == want; }

// CPU time of this thread: on a shared machine it moves far less with the load than wall time.
double cpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Run {
  sim::MatchSummary summary;
  double wall = 0, cpu = 0;
};

Run play(std::uint64_t seed) {
  sim::MatchOptions o;
  o.seed = seed;
  Run r;
  auto t0 = Clock::now();
  double c0 = cpuSeconds();
  r.summary = sim::playMatch(o);
  r.cpu = cpuSeconds() - c0;
  r.wall = std::chrono::duration<double>(Clock::now() - t0).count();
  return r;
}

void usage() { std::fprintf(stderr, "usage: bench-match [--matches N] [--no-split] [--split-only]\n"); }

}  // namespace

int main(int argc, char** argv) {
  int matches = 3;
  bool split = true, speed = true;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--matches") && i + 1 < argc) {
      matches = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--no-split")) {
      split = false;
    } else if (!std::strcmp(argv[i], "--split-only")) {
      speed = false;
    } else {
      usage();
      return 2;
    }
  }
  if (matches < 1 || (!split && !speed)) {
    usage();
    return 2;
  }

  int failures = 0;
  if (speed) {
    double sim = 0, wall = 0, cpu = 0;
    std::printf("%-5s %-9s %8s %9s %8s %8s %8s %9s\n", "seed", "score", "frames", "sim s", "wall s", "speed",
                "cpu s", "cpu speed");
    for (int s = 1; s <= matches; ++s) {
      Run r = play(static_cast<std::uint64_t>(s));
      const auto& m = r.summary;
      std::printf("%-5d %3d - %-3d %8lld %9.1f %8.3f %7.0fx %8.3f %8.0fx%s\n", s, m.scorePlayer,
                  m.scoreVisiting, static_cast<long long>(m.frames), m.simSeconds, r.wall,
                  m.simSeconds / r.wall, r.cpu, m.simSeconds / r.cpu, m.error.empty() ? "" : "  (failed)");
      if (!m.error.empty()) {
        std::fprintf(stderr, "seed %d: %s\n", s, m.error.c_str());
        ++failures;
      }
      sim += m.simSeconds;
      wall += r.wall;
      cpu += r.cpu;
    }
    std::printf("all   simulated %.1f s in %.3f s wall: %.0fx real time on one core (%.0fx by CPU time)\n\n",
                sim, wall, sim / wall, sim / cpu);
  }

  if (split) {
    SplitProfiler prof;
    Scene::setProfiler(&prof);
    double sim = 0, wall = 0;
    const std::uint64_t tick0 = ticks();
    const auto clock0 = Clock::now();
    for (int s = 1; s <= matches; ++s) {
      Run r = play(static_cast<std::uint64_t>(s));
      sim += r.summary.simSeconds;
      wall += r.wall;
    }
    const double secondsPerTick = std::chrono::duration<double>(Clock::now() - clock0).count() /
                                  static_cast<double>(std::max<std::uint64_t>(ticks() - tick0, 1));
    Scene::setProfiler(nullptr);

    // Rows: the physics step (without the game's callbacks), the animation system, other
    // systems, every behaviour class (steps and callbacks), the deferred work, the rest.
    struct Row {
      std::string name;
      double cols[6] = {0, 0, 0, 0, 0, 0};  // fixed, update, late, callback, gui, total
    };
    double physics = 0, anim = 0, otherSystems = 0, tasks = 0, endOfFrame = 0, destroy = 0, behaviours = 0;
    std::vector<Row> rows;
    for (const auto& pb : prof.buckets()) {
      struct {
        Phase phase;
        const std::type_info* type;
        double seconds;
      } b{pb.phase, pb.type, static_cast<double>(pb.ticks) * secondsPerTick};
      switch (b.phase) {
        case Phase::SystemFixed:
        case Phase::SystemFrame:
          if (isType(b.type, typeid(platform::physics::PhysicsWorld)))
            physics += b.seconds;
          else if (isType(b.type, typeid(platform::anim::AnimationSystem)))
            anim += b.seconds;
          else
            otherSystems += b.seconds;
          continue;
        case Phase::Tasks:
          tasks += b.seconds;
          continue;
        case Phase::EndOfFrame:
          endOfFrame += b.seconds;
          continue;
        case Phase::Destroy:
          destroy += b.seconds;
          continue;
        default:
          break;
      }
      std::string n = className(b.type);
      auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.name == n; });
      if (it == rows.end()) {
        rows.push_back({n});
        it = rows.end() - 1;
      }
      int col = b.phase == Phase::FixedUpdate  ? 0
                : b.phase == Phase::Update     ? 1
                : b.phase == Phase::LateUpdate ? 2
                : b.phase == Phase::Callback   ? 3
                                               : 4;
      it->cols[col] += b.seconds;
      it->cols[5] += b.seconds;
      behaviours += b.seconds;
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.cols[5] > b.cols[5]; });
    double accounted = physics + anim + otherSystems + tasks + endOfFrame + destroy + behaviours;
    auto perSim = [&](double s) { return sim > 0 ? s / sim * 1e6 : 0.0; };  // us per simulated second
    auto pct = [&](double s) { return wall > 0 ? 100.0 * s / wall : 0.0; };

    std::printf("split of %.3f s wall over %.1f s simulated (%.0fx with the profiler on)\n", wall, sim,
                sim / wall);
    std::printf("%-34s %9s %7s %12s\n", "part", "wall s", "share", "us/sim s");
    auto line = [&](const char* name, double s) {
      std::printf("%-34s %9.3f %6.1f%% %12.1f\n", name, s, pct(s), perSim(s));
    };
    line("physics step (PhysicsWorld)", physics);
    line("animation system", anim);
    if (otherSystems > 0) line("other systems", otherSystems);
    line("behaviours (all classes)", behaviours);
    line("deferred tasks (per frame, timed)", tasks);
    line("end-of-frame tasks", endOfFrame);
    line("destroy pending", destroy);
    line("rest (engine, awake/start, profiler)", wall - accounted);
    std::printf("game logic (behaviours + tasks) / physics step: %.2f\n\n",
                physics > 0 ? (behaviours + tasks + endOfFrame) / physics : 0.0);

    std::printf("%-26s %10s %10s %10s %10s %10s %10s\n", "behaviour class, us/sim s", "fixed", "update",
                "late", "callbacks", "gui", "total");
    for (const auto& r : rows) {
      if (perSim(r.cols[5]) < 0.05) continue;
      std::printf("%-26s", r.name.c_str());
      for (double c : r.cols) std::printf(" %10.1f", perSim(c));
      std::printf("\n");
    }
  }
  return failures ? 1 : 0;
}
