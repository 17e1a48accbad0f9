#include "app/scenes/FixedStepper.h"

#include <algorithm>
#include <cmath>

namespace app {

using platform::input::DeviceFrame;

int FixedStepper::frame(const DeviceFrame& device, double seconds, const Step& step) {
  collect(device);
  // A display synchronised to a multiple of the step measures its frames a little long or
  // short; counted as they are, a 60 Hz screen would alternate no step and two. Within a
  // millisecond of whole steps they count as whole steps.
  seconds = std::max(seconds, 0.0);
  const double whole = std::round(seconds / kStep);
  if (whole >= 1.0 && whole <= 4.0 && std::abs(seconds - whole * kStep) < kSnap) seconds = whole * kStep;
  pending_ += seconds;
  int n = 0;
  // a hair under a whole step counts: display intervals are measured, never exact
  while (pending_ + 1e-7 >= kStep && n < kMaxSteps) {
    pending_ = std::max(pending_ - kStep, 0.0);
    step(next(), static_cast<float>(kStep));
    ++n;
  }
  if (n == kMaxSteps) pending_ = std::min(pending_, kStep);
  steps_ += n;
  return n;
}

void FixedStepper::singleStep(const DeviceFrame& device, const Step& step) {
  collect(device);
  step(next(), static_cast<float>(kStep));
  ++steps_;
}

void FixedStepper::collect(const DeviceFrame& device) {
  latest_ = device;
  for (std::size_t k = 0; k < keysSeen_.size(); ++k) keysSeen_[k] = keysSeen_[k] || device.keys[k];
  std::vector<Finger> now;
  now.reserve(device.fingers.size());
  for (const DeviceFrame::Finger& f : device.fingers) {
    auto was = std::find_if(down_.begin(), down_.end(), [&](const Finger& d) { return d.id == f.id; });
    const bool known = was != down_.end();
    if (f.down) {
      now.push_back({f.id, f.position, known && was->stepped, known && was->liftAfter});
    } else if (known && !was->stepped) {
      now.push_back({f.id, f.position, false, true});  // a tap shorter than a step
    } else if (known) {
      lifted_.push_back(f);
    }
  }
  // a finger still waiting for its one step down is kept until it had it
  for (const Finger& d : down_)
    if (d.liftAfter && std::none_of(now.begin(), now.end(), [&](const Finger& x) { return x.id == d.id; }))
      now.push_back(d);
  down_.swap(now);
}

const DeviceFrame& FixedStepper::next() {
  out_ = latest_;
  out_.keys = keysSeen_;
  out_.fingers.clear();
  std::vector<Finger> keep;
  for (Finger& d : down_) {
    out_.fingers.push_back({d.id, d.position, true});
    d.stepped = true;
    if (d.liftAfter)
      lifted_.push_back({d.id, d.position, false});  // up in the next step
    else
      keep.push_back(d);
  }
  // lifts queued by this step's taps wait for the next step; earlier ones go out now
  std::vector<DeviceFrame::Finger> later;
  for (const DeviceFrame::Finger& f : lifted_) {
    const bool justDown = std::any_of(out_.fingers.begin(), out_.fingers.end(),
                                      [&](const DeviceFrame::Finger& o) { return o.id == f.id; });
    if (justDown)
      later.push_back(f);
    else
      out_.fingers.push_back(f);
  }
  lifted_.swap(later);
  down_.swap(keep);
  keysSeen_ = latest_.keys;
  return out_;
}

}  // namespace app
