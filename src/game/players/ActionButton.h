#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform::input {
class Input;
}
namespace platform::ui {
class Image;
class RectPlacement;
}  // namespace platform::ui
namespace match {
class Sphere;
}

namespace players {

// Shared parts of the four on-screen action buttons: the image element with its hit test and
// the platform's touches. Each button recomputes its raw flags from every touch in the order
// the platform lists them, so the last touch in the list decides.
class ActionButton : public platform::core::Behaviour {
 public:
  match::Sphere* sphere = nullptr;

  void start() override;

 protected:
  // True when the ball asks the buttons to refresh their faces (possession changed).
  bool wantsFaceChange() const;
  // "Own ball": the user's side has the ball, or the match is not in open play.
  bool ownBall() const;
  bool hit(const platform::core::Vec2& screenPoint) const;
  void setFace(const std::string& sprite);

  platform::input::Input* input_ = nullptr;
  platform::ui::Image* image_ = nullptr;
  platform::ui::RectPlacement* rect_ = nullptr;
};

}  // namespace players
