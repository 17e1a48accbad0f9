#pragma once
// The match clock: runs only in open play; its displayed minute ends the periods.
#include <cstdint>
#include <string>

#include "platform/core/Component.h"

namespace platform::ui {
class Text;
}

namespace match {

class InGameState_Script;

class ScorerTimeHUD : public platform::core::Behaviour {
 public:
  float timeMatch = 0.0f;
  std::int32_t minutes = 0;
  std::int32_t seconds = 0;
  float TRANSFORM_TIME = 2.0f;  // clock units per real second; 100 units = one displayed minute
  platform::ui::Text* timer = nullptr;
  InGameState_Script* inGame = nullptr;

  void start() override;
  void update() override;

  // "{0:00}:{1:00}": at least two digits each.
  static std::string format(std::int32_t minutes, std::int32_t seconds);
  // minutes and seconds of a clock value.
  static void split(float timeMatch, std::int32_t& minutes, std::int32_t& seconds);
  // The TRANSFORM_TIME that makes 45 displayed minutes last `halfSeconds` of open play.
  static float transformTimeForHalf(float halfSeconds);

 private:
  std::int32_t shownMinutes_ = -1, shownSeconds_ = -1;
};

}  // namespace match
