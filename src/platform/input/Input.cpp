/*
 * Turns one raw device snapshot per frame into key edges, axis values and touch phases. beginFrame
 * does all the work and must run once per frame before any query, because edges and phases come
 * from comparing the snapshot with the one before. The getters just read the stored results, so
 * they give the same answer throughout a frame. Fingers still down are carried in tracked_ from
 * one call to the next.
 */
#include "platform/input/Input.h"

#include <cmath>

namespace platform::input {

namespace {

// Indexed by the Key value, so the order must match the enum; both lookups below rely on it.
constexpr const char* kKeyNames[kKeyCount] = {
    "Space",     "RightShift", "LeftShift", "LeftControl", "RightControl",
    "LeftArrow", "RightArrow", "UpArrow",   "DownArrow",   "W",
    "A",         "S",          "D",         "Escape",      "Return",
    "Backspace", "Tab",        "F1",        "F11",         "P",
    "PadA",      "PadB"};

// Rescales what lies beyond the dead zone so output starts at 0 instead of jumping. With a dead
// zone of 0.2, an input of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5. NaN and infinity count as centred.
float stickValue(float v) {
  if (!std::isfinite(v)) return 0.0f;
  v = core::clamp(v, -1.0f, 1.0f);
  float a = std::fabs(v);
  if (a < Input::kStickDeadZone) return 0.0f;
  return std::copysign((a - Input::kStickDeadZone) / (1.0f - Input::kStickDeadZone), v);
}

float smoothKeys(float current, float target, float step) {
  // Reversing direction restarts from zero instead of ramping back through it: current 0.4, target
  // -1 and step 0.1 gives -0.1.
  if (target != 0.0f && current != 0.0f && (target > 0.0f) != (current > 0.0f)) current = 0.0f;
  return core::moveTowards(current, target, step);
}

// Keeps the sign of the winner; a tie goes to the first argument, which callers make the stick.
float stronger(float a, float b) { return std::fabs(a) >= std::fabs(b) ? a : b; }

}  // namespace

const char* keyName(Key k) {
  int i = static_cast<int>(k);
  return i >= 0 && i < kKeyCount ? kKeyNames[i] : "";
}

bool keyFromName(std::string_view name, Key& out) {
  for (int i = 0; i < kKeyCount; ++i)
    if (name == kKeyNames[i]) {
      out = static_cast<Key>(i);
      return true;
    }
  // The output is left untouched when no name matches.
  return false;
}

void Input::beginFrame(const DeviceFrame& frame, float dt) {
  // Must come before held_ is overwritten, or no key would ever show as just pressed or released.
  prev_ = held_;
  held_ = frame.keys;
  auto held = [&](Key k) { return held_[static_cast<int>(k)]; };
  // Opposite keys held together cancel to 0, and the smoothed value then ramps back to rest.
  float kh = (held(Key::RightArrow) || held(Key::D) ? 1.0f : 0.0f) -
             (held(Key::LeftArrow) || held(Key::A) ? 1.0f : 0.0f);
  float kv = (held(Key::UpArrow) || held(Key::W) ? 1.0f : 0.0f) -
             (held(Key::DownArrow) || held(Key::S) ? 1.0f : 0.0f);
  // A negative frame time counts as zero, so the ramp can't run backwards.
  float step = kKeyRamp * std::max(dt, 0.0f);
  smoothH_ = smoothKeys(smoothH_, kh, step);
  smoothV_ = smoothKeys(smoothV_, kv, step);
  stickH_ = stickValue(frame.stickX);
  stickV_ = stickValue(frame.stickY);
  rawH_ = stronger(stickH_, kh);
  rawV_ = stronger(stickV_, kv);

  // Touches: phases come from comparing with the fingers of the previous frame.
  touches_.clear();
  touchOrder_.clear();
  nextTracked_.clear();
  auto findTracked = [&](int id) -> Tracked* {
    for (auto& t : tracked_)
      if (t.id == id) return &t;
    return nullptr;
  };
  auto reported = [&](int id) {
    for (const auto& t : touches_)
      if (t.fingerId == id) return true;
    return false;
  };
  for (const DeviceFrame::Finger& f : frame.fingers) {
    if (reported(f.id)) continue;  // a finger reported twice counts once
    Touch t;
    t.fingerId = f.id;
    t.position = f.position;
    // A rank given at first contact and kept while the finger stays down, used for sorting below.
    std::uint64_t order;
    if (Tracked* prev = findTracked(f.id)) {
      t.deltaPosition = f.position - prev->position;
      order = prev->order;
      if (f.down)
        t.phase = t.deltaPosition == Vec2(0.0f) ? TouchPhase::Stationary : TouchPhase::Moved;
      else
        t.phase = TouchPhase::Ended;
    } else {
      order = downCount_++;
      // A finger first seen already lifted is reported once as Ended, so a tap shorter than a
      // frame isn't lost.
      t.phase = f.down ? TouchPhase::Began : TouchPhase::Ended;
    }
    // Lifted fingers aren't carried over, so the same id coming back later starts a new touch with
    // a new rank.
    if (f.down) nextTracked_.push_back({f.id, order, f.position});
    touches_.push_back(t);
    touchOrder_.push_back(order);
  }
  // A tracked finger missing from the snapshot was never reported as lifted, so it ends as
  // Canceled at its last known position.
  for (const Tracked& old : tracked_) {
    if (reported(old.id)) continue;
    Touch t;
    t.fingerId = old.id;
    t.position = old.position;
    t.phase = TouchPhase::Canceled;
    touches_.push_back(t);
    touchOrder_.push_back(old.order);
  }
  // Swapping keeps both buffers' capacity for reuse in later frames.
  tracked_.swap(nextTracked_);
  // Insertion sort: a handful of fingers, and no allocation.
  for (size_t i = 1; i < touches_.size(); ++i)
    for (size_t j = i; j > 0 && touchOrder_[j - 1] > touchOrder_[j]; --j) {
      // Both arrays move together so each rank stays with its touch: ranks 3, 1 become 1, 3.
      std::swap(touchOrder_[j - 1], touchOrder_[j]);
      std::swap(touches_[j - 1], touches_[j]);
    }

  // The controller takes precedence, then a new touch, then a new key press. Held keys and resting
  // fingers don't count, so with no fresh input the last device stands.
  if (frame.controllerUsed) {
    lastDevice_ = Device::Controller;
  } else {
    bool touched = false, pressed = false;
    for (const Touch& t : touches_) touched |= t.phase == TouchPhase::Began;
    for (int i = 0; i < kKeyCount; ++i) pressed |= held_[i] && !prev_[i];
    if (touched)
      lastDevice_ = Device::Touch;
    else if (pressed)
      lastDevice_ = Device::Keyboard;
  }
}

float Input::getAxis(std::string_view name) const {
  // Keys are smoothed here but not in getAxisRaw; the stick value is the same in both. Unknown
  // axis names read as 0.
  if (name == "Horizontal") return stronger(stickH_, smoothH_);
  if (name == "Vertical") return stronger(stickV_, smoothV_);
  return 0.0f;
}

float Input::getAxisRaw(std::string_view name) const {
  if (name == "Horizontal") return rawH_;
  if (name == "Vertical") return rawV_;
  return 0.0f;
}

bool Input::getKey(Key k) const {
  int i = static_cast<int>(k);
  return i >= 0 && i < kKeyCount && held_[i];
}

bool Input::getKeyDown(Key k) const {
  int i = static_cast<int>(k);
  // True just in the frame where the key went down.
  return i >= 0 && i < kKeyCount && held_[i] && !prev_[i];
}

bool Input::getKeyUp(Key k) const {
  int i = static_cast<int>(k);
  return i >= 0 && i < kKeyCount && !held_[i] && prev_[i];
}

const Touch* Input::touch(int fingerId) const {
  for (const auto& t : touches_)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

}  // namespace platform::input
