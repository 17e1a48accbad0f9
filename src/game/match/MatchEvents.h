#pragma once
// Where the match reports what happens, for a log that can be audited: kicks, goals, balls
// out and restart decisions. The match plays the same with no listener.
#include <string_view>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace match {

class MatchEvents {
 public:
  virtual ~MatchEvents() = default;
  // `type` is the kind of event ("kick", "goal", "out", "restart", ...), `what` its detail
  // ("corner", "pass", ...), `by` the player or keeper concerned (may be null) and `at` a
  // point that belongs to it (where a goal crossed the line), if any.
  virtual void event(std::string_view type, std::string_view what, const platform::core::GameObject* by,
                     const platform::core::Vec3* at) = 0;
};

}  // namespace match
