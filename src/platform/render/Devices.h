#pragma once
#include <array>

#include <SDL.h>

#include "platform/input/Input.h"
#include "platform/input/SdlDevice.h"

namespace platform::render {

// The window's devices for the game's input: fingers, the mouse as a finger, keys and the
// controller's left stick come from input::SdlDevice; on top of it the controller's face
// buttons and right shoulder press the keys of pass (A), long pass (B), shoot (X) and sprint
// (right shoulder), and focus changes are reported as the application's pause.
class Devices {
 public:
  enum class Focus { None, Lost, Gained };

  // Window size in points and in drawable pixels (they differ on high-DPI screens).
  void setSizes(int drawableW, int drawableH, int windowW, int windowH);
  // Feeds one event; returns a focus change when the event is one (focus loss, minimise,
  // the app sent to or brought back from the background).
  Focus handle(const SDL_Event& e);
  // The report for the coming frame.
  const input::DeviceFrame& frame();

  // The key a controller button stands for, or Key::Count when it stands for none.
  static input::Key keyForButton(int sdlButton);

 private:
  input::SdlDevice sdl_;
  input::DeviceFrame frame_;
  std::array<bool, input::kKeyCount> pad_{};
  bool controllerUsed_ = false;
};

}  // namespace platform::render
