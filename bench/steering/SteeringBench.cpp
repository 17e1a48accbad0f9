// Cost of one steering decision for a CPU dribbler among the eleven players of the other side.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/steering/Context.h"

using namespace platform;

// Times steering at two levels: a bare ContextMap fed one interest and eleven dangers, and a whole
// Context component evaluating a loaded scene. The map is cleared on each pass so entries don't
// pile up, and t shifts the inputs so successive decisions differ.
static void BM_ContextMapDecision(benchmark::State& state) {
  steering::ContextMap m(static_cast<int>(state.range(0)));
  float t = 0;
  for (auto _ : state) {
    m.clear();
    m.addInterest({std::sin(t), 0, 30});
    for (int i = 0; i < 11; ++i)
      m.addDanger({std::sin(t + i) * 6, 0, std::cos(t * 0.5f + i) * 6}, 8, 60, 0.6f);
    benchmark::DoNotOptimize(m.decide(0.4f));
    t += 0.01f;
  }
}
// Each Arg arrives as state.range(0) and sizes the map, giving separate results for 16 and 32.
BENCHMARK(BM_ContextMapDecision)->Arg(16)->Arg(32);

static void BM_ContextEvaluate(benchmark::State& state) {
  core::Engine engine;
  steering::Context* ctx = nullptr;
  // The builder runs during loading and sets ctx through the reference capture, so ctx is usable
  // only after loadSceneNow.
  engine.registerScene("s", [&](core::Scene& s) {
    auto& self = s.createObject("cpu");
    auto& goal = s.createObject("goal");
    goal.transform().setPosition({0, 0, 40});
    for (int i = 0; i < 11; ++i) {
      auto& o = s.createObject("p");
      o.setTag("PlayerTeam1");
      o.transform().setPosition({std::sin(float(i)) * 10, 0, std::cos(float(i)) * 10});
    }
    ctx = &s.createObject("AIStation").addComponent<steering::Context>();
    ctx->target = &goal;
    ctx->obstacleTag = "PlayerTeam1";
    ctx->setSelf(&self);
  });
  engine.loadSceneNow("s");
  engine.step(0.02f);
  for (auto _ : state) {
    ctx->evaluate();
    // Reading a result through DoNotOptimize keeps the compiler from discarding the work.
    benchmark::DoNotOptimize(ctx->decidedValues()[0]);
  }
}
BENCHMARK(BM_ContextEvaluate);
