#pragma once
// The match's events as JSON lines, one object per event: every match state change, ownership
// change, kick, goal, ball out and restart decision, each with the clock, the ball's position
// and velocity, its owner, the last toucher and the set-piece taker.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "game/match/MatchEvents.h"
#include "game/match/Vocabulary.h"

namespace match {

class InGameState_Script;
class Sphere;

class MatchEventLog : public MatchEvents {
 public:
  // Listens to the controller of a loaded match scene (and leaves it when destroyed).
  MatchEventLog(InGameState_Script& game, std::ostream& out);
  ~MatchEventLog() override;
  MatchEventLog(const MatchEventLog&) = delete;
  MatchEventLog& operator=(const MatchEventLog&) = delete;

  void event(std::string_view type, std::string_view what, const platform::core::GameObject* by,
             const platform::core::Vec3* at) override;
  // Once after every frame: writes the state and ownership changes since the last call.
  void poll();

  std::int64_t lines() const { return lines_; }

  static std::string_view stateName(InGameState s);

 private:
  void write(std::string_view type, std::string_view what, const platform::core::GameObject* by,
             const platform::core::Vec3* at, std::string_view extraKey = {},
             std::string_view extraValue = {});

  InGameState_Script& game_;
  Sphere* sphere_ = nullptr;
  std::ostream& out_;
  InGameState lastState_;
  const platform::core::GameObject* lastOwner_ = nullptr;
  std::int64_t lines_ = 0;
};

}  // namespace match
