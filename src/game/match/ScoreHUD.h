/*
 * Declares a behaviour that remembers the goals it last showed, so the text is rebuilt only when a
 * count changes.
 */
#pragma once
// The score text, home side's goals first.
#include <cstdint>
#include <string>

#include "platform/core/Component.h"

namespace platform::ui {
class Text;
}

namespace match {

class InGameState_Script;

class ScoreHUD : public platform::core::Behaviour {
 public:
  platform::ui::Text* score = nullptr;
  InGameState_Script* inGame = nullptr;

  void start() override;
  void lateUpdate() override;

  static std::string text(bool userAtHome, std::int32_t scorePlayer, std::int32_t scoreVisiting);

 private:
  bool userAtHome_ = true;
  // No real score is -1, so the first lateUpdate() writes even 0 - 0.
  std::int32_t shownPlayer_ = -1, shownVisiting_ = -1;
};

}  // namespace match
