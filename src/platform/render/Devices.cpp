#include "platform/render/Devices.h"

#include <algorithm>
#include <cmath>

namespace platform::render {

using input::Key;

namespace {
constexpr std::int64_t kMouseDevice = -1000;  // the mouse as a finger of its own device
constexpr float kStickDeadZone = 0.2f;

float stick(Sint16 raw) {
  float v = std::clamp(float(raw) / 32767.0f, -1.0f, 1.0f);
  if (std::fabs(v) < kStickDeadZone) return 0.0f;
  return (v - std::copysign(kStickDeadZone, v)) / (1.0f - kStickDeadZone);
}
}  // namespace

Key keyForScancode(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftControl;
    case SDL_SCANCODE_RCTRL: return Key::RightControl;
    case SDL_SCANCODE_LEFT: return Key::LeftArrow;
    case SDL_SCANCODE_RIGHT: return Key::RightArrow;
    case SDL_SCANCODE_UP: return Key::UpArrow;
    case SDL_SCANCODE_DOWN: return Key::DownArrow;
    case SDL_SCANCODE_W: return Key::W;
    case SDL_SCANCODE_A: return Key::A;
    case SDL_SCANCODE_S: return Key::S;
    case SDL_SCANCODE_D: return Key::D;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_RETURN: return Key::Return;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_F1: return Key::F1;
    case SDL_SCANCODE_F11: return Key::F11;
    case SDL_SCANCODE_P: return Key::P;
    default: return Key::Count;
  }
}

Devices::~Devices() {
  for (SDL_GameController* p : pads_) SDL_GameControllerClose(p);
}

void Devices::setSizes(int dw, int dh, int ww, int wh) {
  drawW_ = std::max(dw, 1);
  drawH_ = std::max(dh, 1);
  winW_ = std::max(ww, 1);
  winH_ = std::max(wh, 1);
}

core::Vec2 Devices::fromNormalised(float x, float y) const {
  return {x * float(drawW_), (1.0f - y) * float(drawH_)};
}

core::Vec2 Devices::fromWindow(int x, int y) const {
  float sx = float(drawW_) / float(winW_), sy = float(drawH_) / float(winH_);
  return {float(x) * sx, float(drawH_) - float(y) * sy};
}

Devices::Finger* Devices::find(std::int64_t device, std::int64_t finger) {
  for (Finger& f : fingers_)
    if (f.device == device && f.finger == finger && f.down) return &f;
  return nullptr;
}

void Devices::press(std::int64_t device, std::int64_t finger, core::Vec2 p) {
  if (Finger* f = find(device, finger)) {
    f->position = p;
    return;
  }
  fingers_.push_back({device, finger, nextId_++, p, true});
}

void Devices::move(std::int64_t device, std::int64_t finger, core::Vec2 p) {
  if (Finger* f = find(device, finger)) f->position = p;
}

void Devices::lift(std::int64_t device, std::int64_t finger, core::Vec2 p) {
  if (Finger* f = find(device, finger)) {
    f->position = p;
    f->down = false;
  }
}

Devices::Focus Devices::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_FINGERDOWN:
      press(e.tfinger.touchId, e.tfinger.fingerId, fromNormalised(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_FINGERMOTION:
      move(e.tfinger.touchId, e.tfinger.fingerId, fromNormalised(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_FINGERUP:
      lift(e.tfinger.touchId, e.tfinger.fingerId, fromNormalised(e.tfinger.x, e.tfinger.y));
      break;
    // Mouse events SDL makes up from touches would count every finger twice.
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
        mouseDown_ = true;
        press(kMouseDevice, 0, fromWindow(e.button.x, e.button.y));
      }
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID && mouseDown_) move(kMouseDevice, 0, fromWindow(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
        mouseDown_ = false;
        lift(kMouseDevice, 0, fromWindow(e.button.x, e.button.y));
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      Key k = keyForScancode(e.key.keysym.scancode);
      if (k != Key::Count) keys_[size_t(k)] = e.type == SDL_KEYDOWN;
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* p = SDL_GameControllerOpen(e.cdevice.which)) pads_.push_back(p);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      for (auto it = pads_.begin(); it != pads_.end(); ++it)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
          SDL_GameControllerClose(*it);
          pads_.erase(it);
          pad_.fill(false);
          stickX_ = stickY_ = 0;
          break;
        }
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stickX_ = stick(e.caxis.value);
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stickY_ = -stick(e.caxis.value);  // SDL's y points down
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      // The pad's buttons stand in for the keys of pass, long pass, shoot and sprint.
      Key k = Key::Count;
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A: k = Key::Space; break;
        case SDL_CONTROLLER_BUTTON_B: k = Key::RightShift; break;
        case SDL_CONTROLLER_BUTTON_X: k = Key::LeftControl; break;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: k = Key::RightControl; break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: k = Key::LeftArrow; break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: k = Key::RightArrow; break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: k = Key::UpArrow; break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: k = Key::DownArrow; break;
        case SDL_CONTROLLER_BUTTON_START: k = Key::Escape; break;
        default: break;
      }
      if (k != Key::Count) pad_[size_t(k)] = e.type == SDL_CONTROLLERBUTTONDOWN;
      break;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
          // Keys and fingers held when focus went are released: their up events go elsewhere.
          keys_.fill(false);
          pad_.fill(false);
          for (Finger& f : fingers_) f.down = false;
          mouseDown_ = false;
          return Focus::Lost;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
          return Focus::Gained;
        default: break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND: return Focus::Lost;
    case SDL_APP_DIDENTERFOREGROUND: return Focus::Gained;
    default: break;
  }
  return Focus::None;
}

const input::DeviceFrame& Devices::frame() {
  // Forget the fingers reported lifted last frame, then report the current ones.
  fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) {
                   if (f.down) return false;
                   for (const auto& r : frame_.fingers)
                     if (r.id == f.id && !r.down) return true;
                   return false;
                 }),
                 fingers_.end());
  frame_.fingers.clear();
  for (const Finger& f : fingers_) frame_.fingers.push_back({f.id, f.position, f.down});
  for (size_t i = 0; i < frame_.keys.size(); ++i) frame_.keys[i] = keys_[i] || pad_[i];
  frame_.stickX = stickX_;
  frame_.stickY = stickY_;
  return frame_;
}

}  // namespace platform::render
