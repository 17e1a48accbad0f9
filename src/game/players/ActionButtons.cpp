// The four on-screen action buttons.
#include "game/players/LongPass_Script.h"
#include "game/players/MatchAccess.h"
#include "game/players/Pass_Script.h"
#include "game/players/Shoot_Script.h"
#include "game/players/Sprint_Script.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/ui/Elements.h"

namespace players {

using platform::input::TouchPhase;

// A ball assigned beforehand is kept, and the scene is searched only without one. Any of these
// pointers may stay null, which is why the other methods test them.
void ActionButton::start() {
  input_ = scene().engine().service<platform::input::Input>();
  image_ = getComponent<platform::ui::Image>();
  rect_ = getComponent<platform::ui::RectPlacement>();
  if (!sphere) sphere = scene().findObjectOfType<match::Sphere>();
}

bool ActionButton::wantsFaceChange() const { return sphere && sphere->changeBtnUI; }

// Without a ball the answer is false even outside open play. Otherwise a stopped match counts as
// own ball whoever holds it.
bool ActionButton::ownBall() const {
  if (!sphere) return false;
  platform::core::GameObject* o = access::owner(*sphere);
  if (o && o->compareTag("PlayerTeam1")) return true;
  return access::matchState(sphere->inGame) != match::InGameState::PLAYING;
}

// A hidden image takes no touches, while a button without an image is still tested by its
// rectangle.
bool ActionButton::hit(const platform::core::Vec2& p) const {
  if (!rect_ || (image_ && !image_->visible)) return false;
  return rect_->screenRect(scene().engine().screen()).contains(p);
}

void ActionButton::setFace(const std::string& sprite) {
  if (image_ && image_->sprite != sprite) image_->sprite = sprite;
}

void Pass_Script::update() {
  if (!sphere) return;
  if (wantsFaceChange()) setFace(ownBall() ? pass : scramble);
  if (!input_) return;
  // With no touches the loop does not run and the flag keeps its last value.
  for (const auto& t : input_->touches())
    sphere->pressiPhonePassButton = t.phase == TouchPhase::Began && hit(t.position);
}

void LongPass_Script::update() {
  if (!sphere) return;
  if (wantsFaceChange()) setFace(ownBall() ? longpass : turn);
  if (!input_) return;
  // Fires on lifting the finger inside the button, wherever the touch began.
  for (const auto& t : input_->touches())
    sphere->pressiPhoneLongPassButton = t.phase == TouchPhase::Ended && hit(t.position);
}

void Shoot_Script::update() {
  if (!sphere) return;
  // The last two faces apply only in open play without own ball: tackles when somebody else holds
  // it, heading when it is loose.
  if (wantsFaceChange()) setFace(ownBall() ? shoot : (access::owner(*sphere) ? tackles : heading));
  if (!input_) return;
  for (const auto& t : input_->touches()) {
    bool h = hit(t.position);
    // Stays true for as long as the finger is down on the button, even if it slid there. On the
    // release frame this turns false and the Ended flag turns true; sliding off clears it without
    // an Ended.
    sphere->pressiPhoneShootButton =
        (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary) &&
        h;
    sphere->pressiPhoneShootButtonEnded = t.phase == TouchPhase::Ended && h;
  }
}

void Sprint_Script::update() {
  if (!sphere) return;
  if (wantsFaceChange()) setFace(ownBall() ? spin : sprint);
  if (!input_) return;
  for (const auto& t : input_->touches()) {
    bool h = hit(t.position);
    // True only for the frame in which the touch begins, unlike the shoot button's held flag.
    sphere->pressiPhoneSprintButton = t.phase == TouchPhase::Began && h;
    sphere->pressiPhoneSprintButtonEnded = t.phase == TouchPhase::Ended && h;
  }
}

}  // namespace players
