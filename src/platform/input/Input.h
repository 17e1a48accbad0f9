#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace platform::input {

using core::Vec2;

enum class Key : int {
  Space,
  RightShift,
  LeftShift,
  LeftControl,
  RightControl,
  LeftArrow,
  RightArrow,
  UpArrow,
  DownArrow,
  W,
  A,
  S,
  D,
  Escape,
  Return,
  Backspace,
  Tab,
  F1,
  F11,
  P,
  // A game controller's A and B buttons as themselves (they also press Space and Right Shift):
  // the screens' "press" and "back".
  PadA,
  PadB,
  Count
};

inline constexpr int kKeyCount = static_cast<int>(Key::Count);
// "Space", "RightShift", "LeftArrow", "W", ... (the enumerator names).
const char* keyName(Key k);
bool keyFromName(std::string_view name, Key& out);

// Ended: the finger was lifted this frame. Canceled: the platform lost the finger without
// a lift (focus lost, too many fingers); reported once, like Ended.
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// Screen positions are pixels from the bottom-left corner.
struct Touch {
  int fingerId = 0;
  Vec2 position{0.0f};
  Vec2 deltaPosition{0.0f};
  TouchPhase phase = TouchPhase::Began;
};

// What the device (or a script) reports for one frame.
// The kind of device a person last used, for hints that name a control.
enum class Device { Touch, Keyboard, Controller };

struct DeviceFrame {
  std::array<bool, static_cast<int>(Key::Count)> keys{};  // held
  float stickX = 0.0f, stickY = 0.0f;                     // gamepad left stick, -1..1 (y up)
  struct Finger {
    int id;
    Vec2 position;
    bool down;  // false: lifted this frame (reported once)
  };
  std::vector<Finger> fingers;  // a finger down in one frame and missing from the next is canceled
  // Set by a platform layer that knows the device of this frame's activity; otherwise Input
  // works it out from new touches (Touch) and new key presses (Keyboard).
  bool controllerUsed = false;

  void setKey(Key k, bool held) { keys[static_cast<int>(k)] = held; }
  bool key(Key k) const { return keys[static_cast<int>(k)]; }
};

// The game's input for the current frame: axes, keys with their edges, touches with phases.
class Input {
 public:
  // Called once per frame by the platform layer before the scene step.
  void beginFrame(const DeviceFrame& frame, float dt);

  // "Horizontal" (arrows / A-D / stick x) and "Vertical" (arrows / W-S / stick y): -1..1.
  // Keys are smoothed like a hand on a stick (they ramp in and drop back at kKeyRamp per
  // second, snapping through zero on a reversal); the stick reads directly past its dead
  // zone. Of keys and stick the one pushed further wins. The raw value is the keys' -1/0/1
  // or the stick past its dead zone. Unknown names read 0.
  float getAxis(std::string_view name) const;
  float getAxisRaw(std::string_view name) const;

  bool getKey(Key k) const;      // held this frame
  bool getKeyDown(Key k) const;  // pressed this frame
  bool getKeyUp(Key k) const;    // released this frame

  // Touches in the platform's order (the order fingers first came down).
  const std::vector<Touch>& touches() const { return touches_; }
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch* touch(int fingerId) const;  // null when that finger is not reported this frame

  // The device of the latest activity (Touch before any).
  Device lastDevice() const { return lastDevice_; }

  static constexpr float kKeyRamp = 3.0f;  // axis units per second
  static constexpr float kStickDeadZone = 0.19f;

 private:
  struct Tracked {
    int id;
    std::uint64_t order;
    Vec2 position;
  };

  std::array<bool, static_cast<int>(Key::Count)> held_{}, prev_{};
  float rawH_ = 0, rawV_ = 0, smoothH_ = 0, smoothV_ = 0;
  float stickH_ = 0, stickV_ = 0;
  std::vector<Touch> touches_;
  std::vector<Tracked> tracked_, nextTracked_;
  std::vector<std::uint64_t> touchOrder_;
  std::uint64_t downCount_ = 0;
  Device lastDevice_ = Device::Touch;
};

}  // namespace platform::input
