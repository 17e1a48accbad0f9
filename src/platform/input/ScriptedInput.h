#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/Input.h"

namespace platform::input {

// A script of device frames for tests and bots: keys go down and up, the stick moves and
// fingers touch, move and lift at given frame numbers (frame 0 is the first). Whatever a
// frame does not change carries over from the frame before. A lifted finger is reported
// once (down = false) in the frame of the lift.
class ScriptedInput {
 public:
  ScriptedInput& keyDown(int frame, Key k);
  ScriptedInput& keyUp(int frame, Key k);
  ScriptedInput& tap(int frame, Key k, int frames = 1);  // down at frame, up `frames` later
  ScriptedInput& stick(int frame, float x, float y);     // held until changed
  ScriptedInput& fingerDown(int frame, int id, Vec2 position);
  ScriptedInput& fingerMove(int frame, int id, Vec2 position);
  ScriptedInput& fingerUp(int frame, int id);
  // Down at `frame`, moved in even steps over `frames` frames, lifted the frame after.
  ScriptedInput& drag(int frame, int id, Vec2 from, Vec2 to, int frames);

  // Text form, one event per line ('#' starts a comment):
  //   <frame> key <Name> down|up        <frame> tap <Name> [frames]
  //   <frame> stick <x> <y>
  //   <frame> finger <id> down|move <x> <y>      <frame> finger <id> up
  // Throws std::runtime_error naming the line on anything else.
  static ScriptedInput parse(std::string_view text);

  // The device frame of frame n (any order; frames past the end repeat the final state).
  DeviceFrame frame(int n) const;
  // The frame at the cursor, then the cursor moves on.
  DeviceFrame next();
  // beginFrame on `input` with the next frame.
  void feed(Input& input, float dt) { input.beginFrame(next(), dt); }
  int cursor() const { return cursor_; }
  void rewind() {
    cursor_ = 0;
    dirty_ = true;
  }
  // One past the last frame that has an event.
  int length() const;

 private:
  enum class Kind { KeyDown, KeyUp, Stick, FingerDown, FingerMove, FingerUp };
  struct Event {
    int frame;
    Kind kind;
    Key key = Key::Space;
    int id = 0;
    Vec2 value{0.0f};
  };
  ScriptedInput& add(Event e);
  static void apply(DeviceFrame& f, const Event& e);
  static void dropLifted(DeviceFrame& f);

  std::vector<Event> events_;  // kept sorted by frame, stable for equal frames
  int cursor_ = 0;
  // next() plays on from the previous frame instead of replaying the whole script.
  DeviceFrame live_;
  size_t nextEvent_ = 0;
  bool dirty_ = true;
};

}  // namespace platform::input
