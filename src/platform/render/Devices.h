#pragma once
#include <cstdint>
#include <vector>

#include <SDL.h>

#include "platform/input/Input.h"

namespace platform::render {

// Turns SDL events into the per-frame device report the game's input reads: fingers (with
// the mouse as one more finger), keyboard keys and a game controller's stick and buttons.
// Positions are drawable pixels from the bottom-left corner.
class Devices {
 public:
  enum class Focus { None, Lost, Gained };

  Devices() = default;
  ~Devices();
  Devices(const Devices&) = delete;
  Devices& operator=(const Devices&) = delete;

  // Drawable and window sizes, for converting finger and mouse coordinates.
  void setSizes(int drawableW, int drawableH, int windowW, int windowH);
  // Feeds one event; returns a focus change when the event is one (minimise, focus loss).
  Focus handle(const SDL_Event& e);
  // The report for the coming frame. Fingers lifted since the last frame appear once with
  // down = false and are then forgotten.
  const input::DeviceFrame& frame();
  bool held(input::Key k) const { return keys_[size_t(k)] || pad_[size_t(k)]; }

 private:
  struct Finger {
    std::int64_t device, finger;
    int id;
    core::Vec2 position;
    bool down;
  };
  Finger* find(std::int64_t device, std::int64_t finger);
  void press(std::int64_t device, std::int64_t finger, core::Vec2 p);
  void move(std::int64_t device, std::int64_t finger, core::Vec2 p);
  void lift(std::int64_t device, std::int64_t finger, core::Vec2 p);
  core::Vec2 fromNormalised(float x, float y) const;
  core::Vec2 fromWindow(int x, int y) const;

  input::DeviceFrame frame_;
  std::vector<Finger> fingers_;
  std::array<bool, size_t(input::Key::Count)> keys_{}, pad_{};
  float stickX_ = 0, stickY_ = 0;
  int nextId_ = 0;
  int drawW_ = 1280, drawH_ = 720, winW_ = 1280, winH_ = 720;
  bool mouseDown_ = false;
  std::vector<SDL_GameController*> pads_;
};

// The key a scancode stands for, or Key::Count for keys the game does not read.
input::Key keyForScancode(SDL_Scancode sc);

}  // namespace platform::render
