#pragma once
// A short line over the match while play waits for the user (our kick-off, our throw-in or
// corner, our penalty in the shoot-out): it names the control that goes on, in the words of
// the device the person used last ("Tap PASS", "Press Space", "Press A").
#include <string>

#include "platform/core/Component.h"

namespace platform::ui {
class Image;
class Text;
}  // namespace platform::ui

namespace match {

class InGameState_Script;

class ControlHint : public platform::core::Behaviour {
 public:
  InGameState_Script* game = nullptr;
  platform::ui::Text* label = nullptr;
  platform::ui::Image* back = nullptr;  // shown with the label
  float delaySeconds = 0.6f;            // a wait this short needs no hint

  // The control play waits for now: "PASS", "SHOOT", or empty when it waits for nobody.
  std::string waitingFor() const;
  // The hint for a control on the device last used.
  static std::string hintFor(const std::string& control, int device);

  void update() override;

 private:
  float waited_ = 0.0f;
};

}  // namespace match
