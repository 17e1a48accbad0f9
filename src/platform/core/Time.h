#pragma once
#include <cstdint>

namespace platform::core {

// One clock per scene run: frame time and application time come from the same source.
struct Time {
  float deltaTime = 0.0f;           // seconds since the previous frame step, times timeScale
  float unscaledDeltaTime = 0.0f;   // the same, whatever timeScale is
  float timeScale = 1.0f;           // 0 pauses the game (physics, animation, timers); real time runs on
  float time = 0.0f;                // seconds since the scene started
  float fixedDeltaTime = 0.02f;     // the physics step
  float fixedTime = 0.0f;           // physics time, advanced in fixed steps
  double realtimeSinceStartup = 0;  // application time (never reset by scene loads)
  std::int64_t frameCount = 0;
  bool inFixedStep = false;  // true while physics-step callbacks run

  // The frame time the current callback should use: the fixed step inside physics callbacks.
  float stepDelta() const { return inFixedStep ? fixedDeltaTime : deltaTime; }
};

}  // namespace platform::core
