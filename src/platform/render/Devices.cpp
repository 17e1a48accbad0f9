/*
 * Combines what input::SdlDevice reports with a controller's buttons, which are treated as held
 * keys. Events enter through handle(), which forwards each to sdl_ and records button state in
 * pad_; frame() then merges both into one report. The held state lasts across frames until a
 * release, a controller's removal or a loss of focus clears it.
 */
#include "platform/render/Devices.h"

#include <cstdlib>

namespace platform::render {

using input::Key;

Key Devices::keyForButton(int b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
      return Key::Space;
    case SDL_CONTROLLER_BUTTON_B:
      return Key::RightShift;
    case SDL_CONTROLLER_BUTTON_X:
      return Key::LeftControl;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return Key::RightControl;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return Key::LeftArrow;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return Key::RightArrow;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return Key::UpArrow;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return Key::DownArrow;
    case SDL_CONTROLLER_BUTTON_START:
      return Key::Escape;
    default:
      return Key::Count;
  }
}

// The order flips here: drawable size comes first in this call, window size first in
// sdl_.setSize().
void Devices::setSizes(int dw, int dh, int ww, int wh) { sdl_.setSize(ww, wh, dw, dh); }

Devices::Focus Devices::handle(const SDL_Event& e) {
  sdl_.handle(e);
  switch (e.type) {
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      Key k = keyForButton(e.cbutton.button);
      // Key::Count means the button has no key, so it must not index pad_.
      if (k != Key::Count) pad_[size_t(k)] = down;
      // A and B are also the screens' press and back, apart from the match's pass and long pass.
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) pad_[size_t(Key::PadA)] = down;
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B) pad_[size_t(Key::PadB)] = down;
      if (down) controllerUsed_ = true;
      return Focus::None;
    }
    case SDL_CONTROLLERAXISMOTION: {
      // Small stick values, up to about 37% of full travel, do not count as use, so a drifting
      // stick is ignored.
      if (std::abs(int(e.caxis.value)) > 12000) controllerUsed_ = true;
      return Focus::None;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
      // A removed controller can no longer release its buttons, which would leave their keys held.
      // pad_ is shared, so this also drops buttons held on another controller.
      pad_.fill(false);
      return Focus::None;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
          // Keys held at this moment are dropped so that none stays pressed through the pause.
          pad_.fill(false);
          return Focus::Lost;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
          return Focus::Gained;
        default:
          return Focus::None;
      }
    case SDL_APP_WILLENTERBACKGROUND:
      return Focus::Lost;
    case SDL_APP_DIDENTERFOREGROUND:
      return Focus::Gained;
    default:
      return Focus::None;
  }
}

const input::DeviceFrame& Devices::frame() {
  frame_ = sdl_.frame();
  // Either source can hold a key down. The merge is done in the copy, leaving the state of sdl_
  // untouched.
  for (size_t i = 0; i < frame_.keys.size(); ++i) frame_.keys[i] = frame_.keys[i] || pad_[i];
  frame_.controllerUsed = controllerUsed_;
  // Reported once: a second call without new controller input would say false, so call this once a
  // frame.
  controllerUsed_ = false;
  return frame_;
}

}  // namespace platform::render
