/*
 * Derives match statistics once per frame by comparing the match controller's state, score and
 * penalty counter with the values kept from the frame before, so a change is counted once. start()
 * looks up the controller and the ball if they were not set, and without a controller update()
 * counts nothing. A goal takes its scorer from the last toucher; possession goes to the side of
 * the ball's owner or, with the ball free, of its last toucher. Passes and shots are not detected
 * here: the players report them.
 */
#include "game/players/MatchStats.h"

#include "game/match/InGameState_Script.h"
#include "game/match/ScorerTimeHUD.h"
#include "game/match/Sphere.h"
#include "game/players/GoalKeeper_Script.h"
#include "game/players/Player_Script.h"
#include "platform/core/Scene.h"

namespace players {

using match::InGameState;

// The name the squad gave the last toucher (the object's name when it has none), marked when
// the ball went in off the side that conceded.
std::string MatchStats::scorerName(const platform::core::GameObject& o, bool userSideScored) {
  std::string name;
  if (auto* p = o.getComponent<Player_Script>())
    name = p->Name;
  else if (auto* k = o.getComponent<GoalKeeper_Script>())
    name = k->Name;
  if (name.empty()) name = o.name();
  const bool userToucher = o.compareTag("PlayerTeam1") || o.compareTag("GoalKeeper");
  if (userToucher != userSideScored) name += " (own goal)";
  return name;
}

void MatchStats::start() {
  if (!inGame)
    if (auto* cam = scene().findWithTag("MainCamera"))
      inGame = cam->getComponent<match::InGameState_Script>();
  if (!sphere) sphere = scene().findObjectOfType<match::Sphere>();
  goals.reserve(32);
  if (sphere) lastBall_ = sphere->transform().position();
}

// Gives an even 0.5 while neither side has a possession frame, which also avoids dividing by zero.
double MatchStats::possessionPlayer() const {
  double t = possessionFrames[0] + possessionFrames[1];
  return t > 0 ? possessionFrames[0] / t : 0.5;
}

void MatchStats::update() {
  if (!inGame) return;
  ++frames;
  simSeconds += time().deltaTime;
  const InGameState st = inGame->state;
  if (st != lastState) {
    switch (st) {
      case InGameState::THROW_IN:
        ++throwIns;
        break;
      case InGameState::CORNER_CHASING:
        ++corners;
        break;
      case InGameState::GOAL_KICK:
        ++goalKicks;
        break;
      default:
        break;
    }
    if (inGame->bFirstHalf >= 3) sawExtraTime = true;
    stuckSeconds = 0.0f;
  }
  if (inGame->penaltyTurns != lastPenaltyTurns_) {
    penaltyKicks += inGame->penaltyTurns - lastPenaltyTurns_;
    lastPenaltyTurns_ = inGame->penaltyTurns;
  }
  // States from PENALTY upwards count as the shoot-out, so the order of that enum matters here. A
  // score that rises then, or in the first frame after it, updates lastScore_ but adds no Goal.
  const bool shootOut = static_cast<int>(st) >= static_cast<int>(InGameState::PENALTY);
  for (int side = 0; side < 2; ++side) {
    int now = side == 0 ? inGame->score_player : inGame->score_visiting;
    if (now > lastScore_[side]) {
      if (!shootOut && static_cast<int>(lastState) < static_cast<int>(InGameState::PENALTY)) {
        Goal g;
        g.player = side == 0;
        g.minute = inGame->scorerTime ? inGame->scorerTime->minutes : 0;
        if (inGame->lastTouched) g.scorer = scorerName(*inGame->lastTouched, g.player);
        goals.push_back(std::move(g));
      }
      lastScore_[side] = now;
    }
  }
  lastState = st;
  if (sphere) {
    platform::core::GameObject* o = sphere->owner ? sphere->owner : inGame->lastTouched;
    if (o) {
      if (o->compareTag("PlayerTeam1") || o->compareTag("GoalKeeper"))
        possessionFrames[0] += 1;
      else if (o->compareTag("OponentTeam") || o->compareTag("GoalKeeper_Oponent"))
        possessionFrames[1] += 1;
    }
    // Measured flat from the last noted place, not from the previous frame, so a slow roll still
    // adds up: once the ball is more than 0.5 away (0.25 squared) the timer restarts.
    platform::core::Vec3 b = sphere->transform().position();
    platform::core::Vec3 d = b - lastBall_;
    if (d.x * d.x + d.z * d.z > 0.25f) {
      lastBall_ = b;
      stuckSeconds = 0.0f;
    } else {
      stuckSeconds += time().deltaTime;
    }
  }
}

}  // namespace players
