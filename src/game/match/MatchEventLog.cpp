/*
 * Turns what happens in a match into JSON text on a stream. Lines come by two routes: the match
 * calls event() when something happens, and poll() compares the current state and ball owner with
 * the remembered ones. Both end in write(), which adds a snapshot of the game taken at that
 * moment. The log keeps references to the game and the stream, so both must outlive it.
 */
#include "game/match/MatchEventLog.h"

#include <nlohmann/json.hpp>

#include "game/match/InGameState_Script.h"
#include "game/match/ScorerTimeHUD.h"
#include "game/match/Sphere.h"
#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody.h"

namespace match {

using platform::core::GameObject;
using platform::core::Vec3;

namespace {

nlohmann::json vec(const Vec3& v) { return {v.x, v.y, v.z}; }
nlohmann::json nameOf(const GameObject* o) { return o ? nlohmann::json(o->name()) : nlohmann::json(); }
// Null means neither side; write() then leaves the "side" key out, whereas a missing object still
// gets a "by" key holding null.
const char* sideOf(const GameObject* o) {
  if (InGameState_Script::isUserSide(o)) return "player";
  if (InGameState_Script::isCpuSide(o)) return "cpu";
  return nullptr;
}

}  // namespace

std::string_view MatchEventLog::stateName(InGameState s) {
  // Indexed by the enum's numeric value, so the order must match InGameState; a missing entry
  // would still compile and give an empty name.
  static constexpr std::string_view names[kInGameStateCount] = {"PLAYING",
                                                                "PREPARE_TO_KICK_OFF",
                                                                "KICK_OFF",
                                                                "GOAL",
                                                                "THROW_IN",
                                                                "THROW_IN_CHASING",
                                                                "THROW_IN_DOING",
                                                                "THROW_IN_DONE",
                                                                "CORNER",
                                                                "CORNER_CHASING",
                                                                "CORNER_DOING",
                                                                "CORNER_DOING_2",
                                                                "CORNER_DONE",
                                                                "GOAL_KICK",
                                                                "GOAL_KICK_RUNNING",
                                                                "GOAL_KICK_KICKING",
                                                                "RESTING",
                                                                "PENALTY",
                                                                "PENALTY_CHASING",
                                                                "PENALTY_DOING",
                                                                "PENALTY_DOING_2",
                                                                "PENALTY_DONE",
                                                                "PENALTY_END"};
  const auto i = static_cast<std::int32_t>(s);
  return i >= 0 && i < kInGameStateCount ? names[i] : std::string_view("?");
}

// Starting from the current state and owner makes the first poll() report only later changes.
MatchEventLog::MatchEventLog(InGameState_Script& game, std::ostream& out)
    : game_(game), sphere_(game.sphere), out_(out), lastState_(game.state) {
  game_.events = this;
  lastOwner_ = sphere_ ? sphere_->owner : nullptr;
}

MatchEventLog::~MatchEventLog() {
  // Another listener may have taken the slot since, and it must stay connected.
  if (game_.events == this) game_.events = nullptr;
}

void MatchEventLog::event(std::string_view type, std::string_view what, const GameObject* by,
                          const Vec3* at) {
  write(type, what, by, at);
}

void MatchEventLog::poll() {
  if (game_.state != lastState_) {
    // Written before lastState_ is updated, since "from" needs the old state. A state entered and
    // left between two polls leaves no line here.
    write("state", stateName(game_.state), nullptr, nullptr, "from", stateName(lastState_));
    lastState_ = game_.state;
  }
  const GameObject* owner = sphere_ ? sphere_->owner : nullptr;
  if (owner != lastOwner_) {
    // The ball going straight from A to B gives one "taken" line by B, from A; a ball let go gives
    // "free" with a null "by".
    write("owner", owner ? "taken" : "free", owner, nullptr, "from", lastOwner_ ? lastOwner_->name() : "");
    lastOwner_ = owner;
  }
}

void MatchEventLog::write(std::string_view type, std::string_view what, const GameObject* by, const Vec3* at,
                          std::string_view extraKey, std::string_view extraValue) {
  nlohmann::json j;
  j["t"] = static_cast<double>(game_.scene().time().time);
  int m = 0, s = 0;
  if (game_.scorerTime) {
    m = game_.scorerTime->minutes;
    s = game_.scorerTime->seconds;
  }
  j["clock"] = ScorerTimeHUD::format(m, s);
  j["minute"] = m;
  j["type"] = type;
  j["what"] = what;
  j["state"] = stateName(game_.state);
  j["by"] = nameOf(by);
  if (const char* side = sideOf(by)) j["side"] = side;
  if (at) j["at"] = vec(*at);
  if (!extraKey.empty()) j[std::string(extraKey)] = extraValue;
  // Without a ball these three keys are absent; a ball without a body reports zero velocity.
  if (sphere_) {
    j["ball"] = vec(sphere_->transform().position());
    j["vel"] = vec(sphere_->body() ? sphere_->body()->velocity() : Vec3(0.0f));
    j["owner"] = nameOf(sphere_->owner);
  }
  j["last"] = nameOf(game_.lastTouched);
  j["taker"] = nameOf(game_.candidateToThrowIn);
  // The user's goals come first here, home or away, unlike in ScoreHUD::text().
  j["score"] = {game_.score_player, game_.score_visiting};
  j["penalty_turns"] = game_.penaltyTurns;
  // dump() without an indent keeps the object on one line and escapes newlines inside strings, so
  // each line is one event.
  out_ << j.dump() << '\n';
  ++lines_;
}

}  // namespace match
