#pragma once
#include <SDL.h>

#include <array>
#include <vector>

#include "platform/input/Input.h"

namespace platform::input {

// Turns SDL events into the device frames Input reads: keys, the first game controller's
// left stick, and fingers in screen pixels from the bottom-left corner. On desktop the
// left mouse button acts as one more finger. A key or finger that goes down and up between
// two frames is still seen down for one frame and lifted in the next.
class SdlDevice {
 public:
  // Window size in SDL's window coordinates and in drawable pixels (they differ on
  // high-DPI screens); touches and the mouse are reported in drawable pixels.
  void setSize(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);
  // Feed every event of the frame; returns true when it was an input event.
  bool handle(const SDL_Event& e);
  // The frame gathered since the previous call.
  DeviceFrame frame();

  static bool keyFromScancode(SDL_Scancode sc, Key& out);

 private:
  struct Finger {
    bool mouse;
    SDL_FingerID sdl;
    int id;
    Vec2 position;
    bool down;
    bool liftPending;  // lifted in the frame it went down: report the lift next frame
    bool fresh;        // went down since the last frame() call
  };
  Finger* find(bool mouse, SDL_FingerID id);
  void fingerDown(bool mouse, SDL_FingerID id, Vec2 position);
  void fingerMove(bool mouse, SDL_FingerID id, Vec2 position);
  void fingerUp(bool mouse, SDL_FingerID id, Vec2 position);
  int freeId() const;
  Vec2 fromNormalised(float x, float y) const;
  Vec2 fromWindow(int x, int y) const;
  void releaseAll();

  int windowW_ = 1280, windowH_ = 720, pixelW_ = 1280, pixelH_ = 720;
  std::array<bool, kKeyCount> held_{}, pressedThisFrame_{}, releasePending_{};
  float stickX_ = 0, stickY_ = 0;
  SDL_JoystickID controller_ = -1;
  SDL_GameController* open_ = nullptr;
  std::vector<Finger> fingers_;
};

}  // namespace platform::input
