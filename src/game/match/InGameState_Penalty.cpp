// The penalty shoot-out: kicks alternate, the user first; after ten kicks the first pair that
// leaves the totals apart ends it.
#include "game/match/ControllerHelpers.h"
#include "game/match/InGameState_Script.h"
#include "game/match/PitchGeometry.h"
#include "game/match/Sphere.h"
#include "game/players/GoalKeeper_Script.h"
#include "game/players/Goal_Script.h"
#include "game/players/Player_Script.h"
#include "platform/anim/Animation.h"
#include "platform/core/Engine.h"
#include "platform/os/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Elements.h"

namespace match {

namespace core = platform::core;
using namespace controller;
using players::Player_Script;

// Sets up one kick and hands over to PENALTY_CHASING. From there the states run PENALTY_DOING,
// PENALTY_DOING_2 and PENALTY_DONE, which either comes back here for the next kick or goes on to
// PENALTY_END.
void InGameState_Script::casePenalty() {
  if (map) map->setActive(false);
  if (penalty_Board) penalty_Board->setActive(true);
  // Cleared for each kick, because casePenaltyDoing2 reads these flags to tell a goal from a miss.
  if (goal1) goal1->scored = false;
  if (goal2) goal2->scored = false;
  if (sphere) sphere->bShootButtonFinished = false;
  penaltyKickLive = false;
  scoredbyPlayer = false;
  scoredbyOponent = false;
  playWhistle();

  const Vec3 c = center ? center->position() : Vec3(0.0f);
  // The two teams line up on either side of the centre along x: the user's players at +1, +2, +3
  // and so on, the CPU's at -1, -2, -3.
  for (std::size_t j = 0; j < playerScripts_.size(); ++j)
    if (Player_Script* ps = playerScripts_[j]) {
      ps->transform().setPosition(Vec3(c.x + float(j) + 1.0f, c.y, c.z));
      ps->state = Player_State::RESTING;
    }
  for (std::size_t i = 0; i < oponentScripts_.size(); ++i)
    if (Player_Script* ps = oponentScripts_[i]) {
      ps->transform().setPosition(Vec3(c.x - float(i) - 1.0f, c.y, c.z));
      ps->state = Player_State::RESTING;
    }
  for (players::GoalKeeper_Script* k : {keeperScript_, keeperOponentScript_}) {
    if (!k) continue;
    k->transform().setPosition(k->initial_Position);
    k->state = GoalKeeper_State::RESTING;
  }
  // Without a ball the state is left as it is, so no kick starts.
  if (!sphere) return;
  sphere->owner = nullptr;
  sphere->changeBtnUI = true;

  // penaltyTurns is the number of kicks taken so far: 0 makes this the user's kick, 1 the CPU's.
  const bool cpuKicks = penaltyTurns % 2 != 0;
  const std::vector<GameObject*>& side = cpuKicks ? oponents : players;
  GameObject* taker = nullptr;
  // The taker is drawn afresh for each kick, so one player may kick more than once. An empty side
  // gives no taker.
  if (!side.empty()) taker = side[static_cast<std::size_t>(random().range(0, static_cast<int>(side.size())))];
  candidateToThrowIn = taker;
  Transform* spot = cpuKicks ? ballPenPlayerSide : ballPenOpponentSide;
  Transform* stand = cpuKicks ? penaltyPlayerSide : penaltyOpponentSide;
  if (spot) sphere->transform().setPosition(spot->position());
  if (taker) {
    auto& t = taker->transform();
    // Only x and z come from the marker; the taker keeps his own height.
    if (stand) t.setPosition(Vec3(stand->position().x, t.position().y, stand->position().z));
    if (cpuKicks) {
      if (keeperScript_) keeperScript_->transform().setPosition(keeperScript_->initial_Position);
      if (auto* ps = taker->getComponent<Player_Script>()) {
        ps->temporallyUnselectable = true;
        ps->timeToBeSelectable = 1.0f;
      }
    } else if (keeperOponentScript_) {
      keeperOponentScript_->transform().setPosition(keeperOponentScript_->initial_Position);
    }
    if (spot) faceFlat(t, spot->position());
    if (auto* ps = taker->getComponent<Player_Script>())
      ps->state = taker->compareTag(tags::OponentTeam) ? Player_State::CORNER_KICK : Player_State::PENALTY;
  }
  sphere->inputPlayer = taker && taker->compareTag(tags::PlayerTeam1) ? taker : nullptr;
  // Kinematic holds the ball on its spot and also marks the kick as not yet taken:
  // casePenaltyDoing2 kicks only while it is set.
  if (auto* b = sphere->body()) b->setKinematic(true);
  play(taker, clips::rest);
  state = InGameState::PENALTY_CHASING;
}

// Waits for the kick to be released: by a countdown for the CPU, by the finished shoot button for
// the user.
void InGameState_Script::casePenaltyChasing() {
  GameObject* taker = candidateToThrowIn;
  // Going back to PENALTY repeats the setup, which draws a new taker.
  if (!taker || !sphere) {
    state = InGameState::PENALTY;
    return;
  }
  auto* ps = taker->getComponent<Player_Script>();
  if (ps)
    ps->state = taker->compareTag(tags::OponentTeam) ? Player_State::CORNER_KICK : Player_State::PENALTY;
  if (penaltyTurns % 2 != 0) {
    timeToSaqueOponent -= time().deltaTime;
    if (!(timeToSaqueOponent < 0.0f)) return;
    // Refilled now so that the CPU's next kick has its own three-second wait.
    timeToSaqueOponent = 3.0f;
    play(taker, clips::backwards);
    state = InGameState::PENALTY_DOING;
  } else if (sphere->bShootButtonFinished) {
    isShootPen = true;
    play(taker, clips::backwards);
    state = InGameState::PENALTY_DOING;
    // Kept here as the kick's strength, since casePenaltyDoing2 reads this copy and then zeroes
    // the player's own bar.
    barPosition = ps ? ps->barPosition : 0;
  }
}

void InGameState_Script::casePenaltyDoing() {
  GameObject* taker = candidateToThrowIn;
  if (taker) {
    auto& t = taker->transform();
    // The taker steps back at one unit per second for as long as the clip runs.
    t.setPosition(t.position() - t.forward() * time().deltaTime);
  }
  // A missing taker or animation counts as not playing, so the shoot-out moves on instead of
  // waiting for a clip that cannot end.
  if (!playing(taker, clips::backwards)) {
    play(taker, clips::saque_esquina);
    state = InGameState::PENALTY_DOING_2;
  }
}

// Takes the kick once, then stays in this state until the clip is over and the ball's fate is
// settled.
void InGameState_Script::casePenaltyDoing2() {
  GameObject* taker = candidateToThrowIn;
  if (taker && taker->compareTag(tags::OponentTeam) && keeperScript_) keeperScript_->controlable = true;
  auto* body = sphere ? sphere->body() : nullptr;
  const bool isPlaying = playing(taker, clips::saque_esquina);
  // The kick is taken at half the clip, and at the latest when the clip ends, so that every
  // turn counts.
  if (body && body->isKinematic() && (nt(taker, clips::saque_esquina) >= 0.5f || !isPlaying)) {
    // Counted before the kick is judged, so from here on the parity is reversed: an odd count
    // means the user has just kicked.
    ++penaltyTurns;
    // Releasing the ball also closes this branch, so later frames cannot kick it again.
    body->setKinematic(false);
    if (taker) launchFrom(*taker, "penalty");
    penaltyKickLive = true;
    penaltyKickTime_ = 0.0f;
    if (taker && taker->compareTag(tags::PlayerTeam1)) {
      const Vec3 f = taker->transform().forward();
      // A bar of 63 gives a speed of 50 and a bar of 21 about 16.7. The aim is added on the
      // world's x and y axes, whichever way the taker faces.
      const float power = static_cast<float>(barPosition) / 63.0f * 50.0f;
      body->setVelocity(f * power + Vec3(fHorizontal * 10.0f, fVertical * 15.0f, 0.0f));
      if (keeperOponentScript_) keeperOponentScript_->penaltyCatching(fVertical, -fHorizontal);
      sphere->pressiPhoneShootButton = false;
      sphere->bShootButtonFinished = false;
      if (auto* ps = taker->getComponent<Player_Script>()) ps->barPosition = 0;
      isShootPen = false;
    } else if (taker) {
      const int a = random().range(-10, 10);
      const int b = random().range(-15, 15);
      const int c = random().range(30, 60);
      body->setVelocity(taker->transform().forward() * float(c) + Vec3(float(a), float(b), 0.0f));
    }
  }
  if (isPlaying) return;
  // The kick is judged once, when it has scored or the ball is dead: at rest, past the goal
  // line, or five seconds after the kick. Only then does the shoot-out move on.
  if (penaltyKickLive && sphere) {
    penaltyKickTime_ += time().deltaTime;
    const Vec3 p = sphere->transform().position();
    // With no body the speed reads as 0, so the kick is judged at once.
    const float speed = body ? core::length(body->velocity()) : 0.0f;
    // Two ways to be out: deeper than the goal itself, or just over the line and wide of the
    // posts. A ball inside the net is neither, so it waits for rest or the time limit.
    const bool beyond =
        std::abs(p.z) > pitch::kHalfLength + pitch::kGoalDepth + 0.5f ||
        (std::abs(p.z) > pitch::kHalfLength + 0.3f && std::abs(p.x) > pitch::kGoalHalfWidth + 0.5f);
    if (!(speed < 0.5f || beyond || penaltyKickTime_ > 5.0f)) return;
    penaltyKickLive = false;
  }
  // After the count has gone up, goal2 is read for the user's kicks (1, 3, 5) and goal1 for the
  // CPU's (2, 4, 6).
  note("shoot_out",
       (penaltyTurns % 2 != 0 ? goal2 : goal1) && (penaltyTurns % 2 != 0 ? goal2 : goal1)->scored ? "scored"
                                                                                                  : "missed",
       taker);
  state = InGameState::PENALTY_DONE;
}

void InGameState_Script::casePenaltyDone() {
  timeToChangeState = 2.0f;
  if (keeperScript_) keeperScript_->controlable = false;
  if (auto* ps = candidateToThrowIn ? candidateToThrowIn->getComponent<Player_Script>() : nullptr)
    ps->state = Player_State::RESTING;
  auto mark = [&](std::size_t k) -> platform::ui::Image* {
    return k < shoot_marks.size() ? shoot_marks[k] : nullptr;
  };
  // Kicks 1, 11, 21 and so on start a new row of marks, so the old row is hidden. Mark 0 keeps its
  // sprite here because it belongs to the kick just taken; from kick 11 on it is set to not scored
  // below if the user missed.
  if (penaltyTurns % 10 == 1)
    for (std::size_t k = 0; k < shoot_marks.size(); ++k)
      if (auto* m = mark(k)) {
        if (k > 0) m->sprite = markNotScored;
        m->visible = false;
      }
  // Kick n shows mark (n - 1) % 10: kick 3 and kick 13 both show mark 2. Kick 10 leaves r at 0 and
  // shows mark 9 in the last branch.
  const int r = penaltyTurns % 10;
  if (r > 0) {
    if (auto* m = mark(static_cast<std::size_t>(r - 1))) m->visible = true;
    if (penaltyTurns % 10 == 1) {
      if (penaltyTurns < 2) {
        state = InGameState::PENALTY;
        return;
      }
      if (!scoredbyPlayer)
        if (auto* m = mark(0)) m->sprite = markNotScored;
    }
  } else if (auto* m = mark(9)) {
    m->visible = true;
  }
  // Ends only on an even count of ten or more with the scores apart, so both sides have kicked
  // equally often. A 3-0 lead after six kicks plays on, and so does a lead after eleven.
  if (penaltyTurns < 10 || penaltyTurns % 2 != 0 || score_player == score_visiting) {
    state = InGameState::PENALTY;
    return;
  }
  playWhistle();
  note("shoot_out", "end", nullptr);
  if (keeperScript_) keeperScript_->state = GoalKeeper_State::RESTING;
  if (keeperOponentScript_) keeperOponentScript_->state = GoalKeeper_State::RESTING;
  state = InGameState::PENALTY_END;
}

void InGameState_Script::casePenaltyEnd() {
  timeToRest -= time().deltaTime;
  // sceneRequested_ keeps later frames from recording or loading again once the change has been
  // asked for.
  if (!(timeToRest < 0.0f) || sceneRequested_) return;
  if (quickMatch) {
    scene().engine().loadScene(nextScene());
    sceneRequested_ = true;
    return;
  }
  platform::os::log("calculateDataAfterRound: 1141");
  // The result is recorded before the scene change is requested. Standard exceptions are caught
  // and logged inside, so a failed recording still leads on to Select_Team.
  calculateDataAfterRound();
  scene().engine().loadScene(scenes::Select_Team);
  sceneRequested_ = true;
}

}  // namespace match
