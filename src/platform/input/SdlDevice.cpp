/*
 * Collects SDL events between frames into held keys, stick values and a finger list, then hands
 * them out as one DeviceFrame. handle updates this state as events arrive and frame takes the
 * snapshot, so events must be fed before frame is called. Releases that come in the same interval
 * as their press are put off through releasePending_ and liftPending, and frame settles those
 * flags after copying the state. The mouse shares the finger path, marked by a flag in place of an
 * SDL id.
 */
#include "platform/input/SdlDevice.h"

#include <algorithm>

namespace platform::input {

// Uses scancodes, which name the physical key, so W, A, S and D keep their places on other
// keyboard layouts. For an unmapped key it returns false and leaves out untouched.
bool SdlDevice::keyFromScancode(SDL_Scancode sc, Key& out) {
  switch (sc) {
    case SDL_SCANCODE_SPACE:
      out = Key::Space;
      return true;
    case SDL_SCANCODE_RSHIFT:
      out = Key::RightShift;
      return true;
    case SDL_SCANCODE_LSHIFT:
      out = Key::LeftShift;
      return true;
    case SDL_SCANCODE_LCTRL:
      out = Key::LeftControl;
      return true;
    case SDL_SCANCODE_RCTRL:
      out = Key::RightControl;
      return true;
    case SDL_SCANCODE_LEFT:
      out = Key::LeftArrow;
      return true;
    case SDL_SCANCODE_RIGHT:
      out = Key::RightArrow;
      return true;
    case SDL_SCANCODE_UP:
      out = Key::UpArrow;
      return true;
    case SDL_SCANCODE_DOWN:
      out = Key::DownArrow;
      return true;
    case SDL_SCANCODE_W:
      out = Key::W;
      return true;
    case SDL_SCANCODE_A:
      out = Key::A;
      return true;
    case SDL_SCANCODE_S:
      out = Key::S;
      return true;
    case SDL_SCANCODE_D:
      out = Key::D;
      return true;
    case SDL_SCANCODE_ESCAPE:
      out = Key::Escape;
      return true;
    case SDL_SCANCODE_AC_BACK:
      out = Key::Escape;
      return true;  // Android back button
    case SDL_SCANCODE_RETURN:
      out = Key::Return;
      return true;
    case SDL_SCANCODE_KP_ENTER:
      out = Key::Return;
      return true;
    case SDL_SCANCODE_BACKSPACE:
      out = Key::Backspace;
      return true;
    case SDL_SCANCODE_TAB:
      out = Key::Tab;
      return true;
    case SDL_SCANCODE_F1:
      out = Key::F1;
      return true;
    case SDL_SCANCODE_F11:
      out = Key::F11;
      return true;
    case SDL_SCANCODE_P:
      out = Key::P;
      return true;
    default:
      return false;
  }
}

// Sizes are kept at 1 or more because fromWindow divides by the window size.
void SdlDevice::setSize(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
  windowW_ = std::max(windowWidth, 1);
  windowH_ = std::max(windowHeight, 1);
  pixelW_ = std::max(pixelWidth, 1);
  pixelH_ = std::max(pixelHeight, 1);
}

// SDL gives touches as 0..1 from the top-left corner, so y is flipped. At 1280x720 pixels, (0.25,
// 0.25) becomes (320, 540).
Vec2 SdlDevice::fromNormalised(float x, float y) const {
  return {x * static_cast<float>(pixelW_), (1.0f - y) * static_cast<float>(pixelH_)};
}

// Scales window units to pixels before flipping y. With a 640x360 window drawn at 1280x720, (100,
// 50) becomes (200, 620).
Vec2 SdlDevice::fromWindow(int x, int y) const {
  float sx = static_cast<float>(pixelW_) / static_cast<float>(windowW_);
  float sy = static_cast<float>(pixelH_) / static_cast<float>(windowH_);
  return {static_cast<float>(x) * sx, static_cast<float>(pixelH_) - static_cast<float>(y) * sy};
}

// Finds fingers that are still down. A lifted entry waiting to be reported is skipped, so a new
// touch with the same SDL id gets an entry of its own.
SdlDevice::Finger* SdlDevice::find(bool mouse, SDL_FingerID id) {
  for (auto& f : fingers_)
    if (f.mouse == mouse && (mouse || f.sdl == id) && f.down) return &f;
  return nullptr;
}

// Picks the smallest id not in the list. Lifted fingers hold their id until frame removes them, so
// a new touch cannot be mistaken for one whose lift is still unreported.
int SdlDevice::freeId() const {
  for (int id = 0;; ++id)
    if (std::none_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == id; }))
      return id;
}

void SdlDevice::fingerDown(bool mouse, SDL_FingerID id, Vec2 p) {
  // A second down for a finger already down only moves it.
  if (Finger* f = find(mouse, id)) {
    f->position = p;
    return;
  }
  fingers_.push_back({mouse, id, freeId(), p, true, false, true});
}

void SdlDevice::fingerMove(bool mouse, SDL_FingerID id, Vec2 p) {
  if (Finger* f = find(mouse, id)) f->position = p;
}

void SdlDevice::fingerUp(bool mouse, SDL_FingerID id, Vec2 p) {
  Finger* f = find(mouse, id);
  if (!f) return;
  f->position = p;
  f->down = false;
  // A finger no frame has shown yet is marked so that frame reports it down once before the lift.
  f->liftPending = f->fresh;
}

// Lifts everything by the same rule as single events: keys and fingers that went down since the
// last frame are still shown once, the others are released at once.
void SdlDevice::releaseAll() {
  for (auto& f : fingers_)
    if (f.down) {
      f.down = false;
      f.liftPending = f.fresh;
    }
  for (int i = 0; i < kKeyCount; ++i) {
    if (held_[i] && pressedThisFrame_[i])
      releasePending_[i] = true;
    else
      held_[i] = false;
  }
  stickX_ = stickY_ = 0.0f;
}

bool SdlDevice::handle(const SDL_Event& e) {
  Key k;
  switch (e.type) {
    case SDL_KEYDOWN:
      if (!keyFromScancode(e.key.keysym.scancode, k)) return true;
      // Key repeat sends further SDL_KEYDOWN events while a key is held; only the change from up
      // to down counts as a press.
      if (!held_[static_cast<int>(k)]) pressedThisFrame_[static_cast<int>(k)] = true;
      held_[static_cast<int>(k)] = true;
      // Pressing again before the frame is taken cancels the postponed release, so the key stays
      // held.
      releasePending_[static_cast<int>(k)] = false;
      return true;
    case SDL_KEYUP:
      if (!keyFromScancode(e.key.keysym.scancode, k)) return true;
      if (pressedThisFrame_[static_cast<int>(k)])
        releasePending_[static_cast<int>(k)] = true;
      else
        held_[static_cast<int>(k)] = false;
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;  // already seen as the mouse
      Vec2 p = fromNormalised(e.tfinger.x, e.tfinger.y);
      if (e.type == SDL_FINGERDOWN)
        fingerDown(false, e.tfinger.fingerId, p);
      else if (e.type == SDL_FINGERMOTION)
        fingerMove(false, e.tfinger.fingerId, p);
      else
        fingerUp(false, e.tfinger.fingerId, p);
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Mouse events that SDL makes from touches are skipped, since the touch itself arrives as a
      // finger event.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
      if (e.type == SDL_MOUSEBUTTONDOWN)
        fingerDown(true, 0, fromWindow(e.button.x, e.button.y));
      else
        fingerUp(true, 0, fromWindow(e.button.x, e.button.y));
      return true;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      fingerMove(true, 0, fromWindow(e.motion.x, e.motion.y));
      return true;
    case SDL_CONTROLLERDEVICEADDED:
      if (!open_) {
        // In the added event `which` is a device index, while the removed and axis events carry an
        // instance id, so the instance id is looked up and stored here.
        open_ = SDL_GameControllerOpen(e.cdevice.which);
        if (open_) controller_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(open_));
      }
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (open_ && e.cdevice.which == controller_) {
        SDL_GameControllerClose(open_);
        open_ = nullptr;
        controller_ = -1;
        stickX_ = stickY_ = 0.0f;
      }
      return true;
    case SDL_CONTROLLERAXISMOTION: {
      if (open_ && e.caxis.which != controller_) return true;
      // The axis runs from -32768 to 32767, so full negative deflection would come out slightly
      // below -1 without the limit.
      float v = std::max(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f);
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stickX_ = v;
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stickY_ = -v;  // SDL's y points down
      return true;
    }
    case SDL_WINDOWEVENT:
      // Keys and fingers held while the window lost focus would otherwise stick.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();
      return false;
    default:
      return false;
  }
}

DeviceFrame SdlDevice::frame() {
  DeviceFrame out;
  out.keys = held_;
  out.stickX = stickX_;
  out.stickY = stickY_;
  // Runs after held_ was copied to out, so a key tapped between two frames is down in this one and
  // up in the next.
  for (int i = 0; i < kKeyCount; ++i) {
    if (releasePending_[i]) held_[i] = false;
    releasePending_[i] = pressedThisFrame_[i] = false;
  }
  out.fingers.reserve(fingers_.size());
  for (auto& f : fingers_) {
    // A finger lifted in the frame it came down is reported down now and lifted next time.
    out.fingers.push_back({f.id, f.position, f.down || f.liftPending});
    f.fresh = false;
  }
  // For a finger that went down and up before this call, liftPending keeps the entry through this
  // pass. The flag is cleared afterwards, so the next call reports down = false and then erases
  // it. Clearing it first would lose the lift.
  std::erase_if(fingers_, [](const Finger& f) { return !f.down && !f.liftPending; });
  for (auto& f : fingers_) f.liftPending = false;
  return out;
}

}  // namespace platform::input
