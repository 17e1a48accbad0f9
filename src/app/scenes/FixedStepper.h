#pragma once
// The match logic runs in steps of a fixed length (1/60 s) whatever the display's frame rate:
// a 120 Hz screen runs a step every other frame, a 30 Hz one two steps a frame, so every
// screen plays the same match. Turn rates, curl and the other per-step rules of the players
// and the ball are made for that step.
//
// The stepper also carries the devices' state from display frames to steps: a key or a finger
// that comes and goes between two steps is still seen by one step (down) and the next (up),
// and a lifted finger is reported once, in one step only.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/input/Input.h"

namespace app {

class FixedStepper {
 public:
  static constexpr double kStep = 1.0 / 60.0;
  // A stall longer than this many steps is dropped rather than caught up.
  static constexpr int kMaxSteps = 8;
  // A frame this close to a whole number of steps is that many steps.
  static constexpr double kSnap = 0.001;

  using Step = std::function<void(const platform::input::DeviceFrame&, float dt)>;

  // One display frame that took `seconds` of real time, with its device state: runs `step` as
  // often as whole fixed steps have elapsed (zero or more) and returns how many.
  int frame(const platform::input::DeviceFrame& device, double seconds, const Step& step);
  // One display frame that is exactly one step (repeatable runs).
  void singleStep(const platform::input::DeviceFrame& device, const Step& step);

  // How far the time not yet stepped is into the next step, 0..1 (for drawing between
  // states).
  double alpha() const { return pending_ / kStep; }
  std::int64_t steps() const { return steps_; }

 private:
  void collect(const platform::input::DeviceFrame& device);
  const platform::input::DeviceFrame& next();

  double pending_ = 0.0;
  std::int64_t steps_ = 0;

  struct Finger {
    int id;
    platform::core::Vec2 position;
    bool stepped;    // a step has seen it down
    bool liftAfter;  // lifted before any step saw it: down for one step, then up
  };
  platform::input::DeviceFrame latest_;
  std::array<bool, static_cast<int>(platform::input::Key::Count)> keysSeen_{};
  std::vector<Finger> down_;
  std::vector<platform::input::DeviceFrame::Finger> lifted_;  // to report once, next step
  platform::input::DeviceFrame out_;
};

}  // namespace app
