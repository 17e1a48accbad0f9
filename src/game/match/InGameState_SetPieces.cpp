// Throw-ins, corners and goal kicks: states of the match controller.
#include <string>

#include "game/match/ControllerHelpers.h"
#include "game/match/InGameState_Script.h"
#include "game/match/PitchGeometry.h"
#include "game/match/Sphere.h"
#include "game/players/GoalKeeper_Script.h"
#include "game/players/Player_Script.h"
#include "platform/anim/Animation.h"
#include "platform/core/Engine.h"
#include "platform/os/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace match {

namespace core = platform::core;
using namespace controller;
using platform::physics::ForceMode;
using players::Player_Script;

namespace {

// Passes null through, so callers can chain it on a taker or receiver that may be missing and test
// once.
Player_Script* scriptOf(GameObject* o) { return o ? o->getComponent<Player_Script>() : nullptr; }
void setKinematic(GameObject* o, bool k) {
  if (!o) return;
  if (auto* b = o->getComponent<platform::physics::Rigidbody>()) b->setKinematic(k);
}
// The nearest member regardless of selectability: a restart always has a taker.
GameObject* nearestOf(const std::vector<GameObject*>& side, const Vec3& p) {
  // Serves as the fallback when SearchPlayerNearBall() finds nobody, for instance because the
  // whole side is unselectable. It gives null only for a side without objects.
  GameObject* best = nullptr;
  float bd = 1e30f;
  for (GameObject* o : side) {
    if (!o) continue;
    const float d = core::distance(o->transform().position(), p);
    if (d < bd) {
      bd = d;
      best = o;
    }
  }
  return best;
}

}  // namespace

// Turns the taker before the aim is set, so it has to run once the taker is on the spot. When the
// user's side touched last, the CPU takes and looks to its team-mate nearest the ball; otherwise
// the user's taker looks to the centre of the pitch.
void InGameState_Script::takerFacing(GameObject& taker) {
  auto& t = taker.transform();
  if (isUserSide(whoLastTouched)) {
    if (auto* ps = scriptOf(&taker)) {
      // Marked before the search below, which skips unselectable players. The taker is the one
      // nearest the ball and would otherwise be found as its own mate.
      ps->temporallyUnselectable = true;
      ps->timeToBeSelectable = 1.0f;
    }
    if (GameObject* mate = SearchPlayerNearBall(oponents)) faceFlat(t, mate->transform().position());
  } else if (center) {
    faceFlat(t, center->position());
  }
  // The horizontal input then adds a turn of ten times its value, so 0.5 turns the taker by 5.
  if (sphere) t.rotate(core::vec3::up, sphere->fHorizontal * 10.0f, core::Space::World);
}

// Must be repeated while the clip runs, because the hand moves with it. Without a hand bone the
// ball is held 2.1 above the taker's origin and 0.2 in front.
void InGameState_Script::ballOnHand(GameObject& taker) {
  if (!sphere) return;
  auto* ps = scriptOf(&taker);
  Vec3 p;
  if (ps && ps->hand_bone) {
    p = ps->hand_bone->position();
  } else {
    const auto& t = taker.transform();
    p = t.position() + t.up() * 2.1f + t.forward() * 0.2f;
  }
  sphere->transform().setPosition(p);
}

GameObject* InGameState_Script::randomReceiver(const std::vector<GameObject*>& side,
                                               const GameObject* exclude) {
  // Drawn uniformly among the eligible members (not the taker, not a defender); a side with
  // none gives no receiver instead of drawing for ever.
  std::vector<GameObject*> eligible;
  eligible.reserve(side.size());
  for (GameObject* o : side) {
    if (!o || o == exclude) continue;
    auto* ps = scriptOf(o);
    // A member without a player script has no role to rule it out and stays eligible.
    if (ps && ps->type == TypePlayer::DEFENDER) continue;
    eligible.push_back(o);
  }
  if (eligible.empty()) return nullptr;
  // The index depends on range() leaving out its upper bound: with three eligible members the
  // result has to be 0, 1 or 2.
  return eligible[static_cast<std::size_t>(random().range(0, static_cast<int>(eligible.size())))];
}

void InGameState_Script::PutPlayersInCornerArea(const std::vector<GameObject*>& arrayPlayers,
                                                TypePlayer type) {
  // Without the area or its box collider nobody is moved, and the corner is taken with the players
  // where they stand.
  if (!areaCorner) return;
  auto* box = areaCorner->getComponent<platform::physics::BoxCollider>();
  if (!box) return;
  const auto& at = areaCorner->transform();
  const Vec3 c = at.transformPoint(box->center());
  // The box is turned into world units but used along the world axes, so a rotation of the area is
  // not followed. With a centre at x = 10, a size of 8 and a scale of 2, half is 8 and x is drawn
  // between 2 and 18.
  const Vec3 half = box->size() * at.lossyScale() * 0.5f;
  for (GameObject* o : arrayPlayers) {
    auto* ps = scriptOf(o);
    if (!ps || ps->type != type) continue;
    const float x = random().range(c.x - half.x, c.x + half.x);
    const float z = random().range(c.z - half.z, c.z + half.z);
    o->transform().setPosition(Vec3(x, o->transform().position().y, z));
  }
}

// ---------------------------------------------------------------------------------------
// Throw-in

void InGameState_Script::caseThrowIn() {
  // The side that throws is the one that did not touch the ball last before it crossed the
  // line; touches after that (while the ball rolls on for two seconds) do not change it.
  whoLastTouched = touchedBeforeOut ? touchedBeforeOut : lastTouched;
  // Cleared once read, so that the next ball out is judged by its own touch and not by this one.
  touchedBeforeOut = nullptr;
  for (auto* side : {&playerScripts_, &oponentScripts_})
    for (Player_Script* ps : *side)
      if (ps) ps->state = Player_State::MOVE_AUTOMATIC;
  // The state is still THROW_IN, so the whole step is tried again on the next pass. The same holds
  // below when no taker is found.
  if (!sphere) return;
  sphere->owner = nullptr;
  sphere->changeBtnUI = true;
  // A last toucher of the user's side gives the throw to the CPU. Anything else, including nobody,
  // gives it to the user.
  const std::vector<GameObject*>& side = isUserSide(whoLastTouched) ? oponents : players;
  GameObject* taker = SearchPlayerNearBall(side);
  // The first search leaves out unselectable players, so it may come back empty even though the
  // side has members.
  if (!taker) taker = nearestOf(side, sphere->transform().position());
  candidateToThrowIn = taker;
  if (!taker) return;
  // The thrower stands on the touch line where the ball crossed it, not where the ball was
  // seen out.
  positionSide.x = positionSide.x < 0.0f ? -pitch::kHalfWidth : pitch::kHalfWidth;
  positionSide.z = core::clamp(positionSide.z, -pitch::kHalfLength, pitch::kHalfLength);
  note("restart", "throw_in", taker, &positionSide);
  auto& t = taker->transform();
  t.setPosition(Vec3(positionSide.x, t.position().y, positionSide.z));
  takerFacing(*taker);
  if (auto* ps = scriptOf(taker)) ps->state = Player_State::THROW_IN;
  // Ball and thrower are both taken out of the physics, or gravity and contacts would pull them
  // from the line during the wait. caseThrowInDoing() also reads the ball's flag as "not thrown
  // yet".
  if (auto* b = sphere->body()) b->setKinematic(true);
  setKinematic(taker, true);
  ballOnHand(*taker);
  // A point one unit ahead of the thrower. caseThrowInChasing() keeps him facing it and shifts it
  // to steer, so it has to be set after takerFacing().
  target_throw_in = t.position() + t.forward();
  if (auto* a = animOf(taker)) {
    a->play(clips::saque_banda);
    if (auto* s = a->state(clips::saque_banda)) {
      // Freezes the clip near its start, so the thrower holds the ball up until caseThrowInDoing()
      // sets the speed back to 1.
      s->time = 0.1f;
      s->speed = 0.0f;
    }
  }
  state = InGameState::THROW_IN_CHASING;
}

// Holds thrower and ball in place on each frame until the throw is released: by a timer for the
// CPU, by the pass button for the user. If the taker or the ball is gone, it returns to THROW_IN
// to choose again.
void InGameState_Script::caseThrowInChasing() {
  GameObject* taker = candidateToThrowIn;
  if (!taker || !sphere) {
    state = InGameState::THROW_IN;
    return;
  }
  auto& t = taker->transform();
  t.setPosition(Vec3(positionSide.x, t.position().y, positionSide.z));
  faceFlat(t, target_throw_in);
  if (auto* ps = scriptOf(taker)) ps->state = Player_State::THROW_IN;
  if (auto* b = sphere->body()) b->setKinematic(true);
  setKinematic(taker, true);
  ballOnHand(*taker);
  if (isUserSide(whoLastTouched)) {
    timeToSaqueOponent -= time().deltaTime;
    if (!(timeToSaqueOponent < 0.0f)) return;
    // Set back at once because the corner uses the same countdown; the next CPU restart then waits
    // its full three seconds.
    timeToSaqueOponent = 3.0f;
    if (auto* b = sphere->body()) b->setKinematic(true);
  } else {
    // Slides the aim along the touch line: full input of 1 moves the point by 0.1 in each pass,
    // and faceFlat() turns the thrower after it on the next one.
    target_throw_in += Vec3(0.0f, 0.0f, sphere->fHorizontal / 10.0f);
    if (!sphere->bPassButton) return;
    sphere->pressiPhonePassButton = false;  // the press is the throw
  }
  play(taker, clips::saque_banda);
  state = InGameState::THROW_IN_DOING;
}

void InGameState_Script::caseThrowInDoing() {
  GameObject* taker = candidateToThrowIn;
  if (!taker || !sphere) {
    // The DONE step gives the ball back to the physics, so play goes on even when the thrower has
    // disappeared.
    state = InGameState::THROW_IN_DONE;
    return;
  }
  if (auto* a = animOf(taker))
    if (auto* s = a->state(clips::saque_banda)) s->speed = 1.0f;
  auto* body = sphere->body();
  // The kinematic flag doubles as the mark that the throw is still to come. It is cleared at the
  // launch, so the launch block runs once although the clip plays on for its second half.
  const bool kinematic = body && body->isKinematic();
  const float n = nt(taker, clips::saque_banda);
  const bool isPlaying = playing(taker, clips::saque_banda);
  if (n < 0.5f && kinematic && isPlaying) ballOnHand(*taker);
  // The throw is made at half the clip, and at the latest when the clip ends.
  if ((n >= 0.5f || !isPlaying) && kinematic) {
    // Has to come before the velocity or force is given, because a kinematic body does not respond
    // to them.
    body->setKinematic(false);
    launchFrom(*taker, "throw_in");
    const std::vector<GameObject*>& side = taker->compareTag(tags::PlayerTeam1) ? players : oponents;
    GameObject* receiver = throwInReceiver(side, *taker);
    if (receiver) {
      faceFlat(taker->transform(), receiver->transform().position());
      sphere->calcBallisticVelocityVector(receiver->transform().position(), 1.4f);
      // On the user's throw, control passes to the receiver. The CPU's throw leaves the controlled
      // player as it is.
      if (taker->compareTag(tags::PlayerTeam1)) sphere->inputPlayer = receiver;
    } else {
      // With no team-mate in reach the ball is simply thrown forward and up in the direction the
      // taker faces.
      body->addForce(taker->transform().forward() * 4000.0f + Vec3(0.0f, 1300.0f, 0.0f), ForceMode::Force);
    }
  }
  // The state waits for the end of the clip, not for the throw, so the movement is finished before
  // the thrower goes back to normal play.
  if (!isPlaying) state = InGameState::THROW_IN_DONE;
}

GameObject* InGameState_Script::throwInReceiver(const std::vector<GameObject*>& side,
                                                const GameObject& taker) {
  // The nearest team-mate on the pitch within 25 m, at least a few metres away so that the
  // throw is a throw; a team-mate off the pitch (sent back from the line) is never chosen.
  const Vec3 from = taker.transform().position();
  GameObject* best = nullptr;
  // Doubles as the outer limit, which is itself excluded. With team-mates at 3, 9 and 14 the one
  // at 3 is too close and the one at 9 is chosen.
  float bestDistance = 25.0f;
  for (GameObject* o : side) {
    if (!o || o == &taker) continue;
    const Vec3 p = o->transform().position();
    if (std::abs(p.x) > pitch::kHalfWidth - 1.0f || std::abs(p.z) > pitch::kHalfLength - 1.0f) continue;
    // Height is left out, so a difference in y does not count towards the limits.
    const float d = core::distance(Vec3(p.x, 0.0f, p.z), Vec3(from.x, 0.0f, from.z));
    if (d >= 4.0f && d < bestDistance) {
      bestDistance = d;
      best = o;
    }
  }
  return best;
}

// The callers free the ball's body before this call and give it speed after it. Recording the
// taker as last toucher matters for the next ball out, where the lines fall back on lastTouched.
void InGameState_Script::launchFrom(GameObject& taker, std::string_view what) {
  // Every set-piece launch frees the ball first (a ball with an owner is carried, whatever
  // its velocity) and makes the taker the last toucher.
  if (sphere) {
    sphere->owner = nullptr;
    sphere->changeBtnUI = true;
  }
  lastTouched = &taker;
  note("kick", what, &taker);
}

void InGameState_Script::caseThrowInDone() {
  // Needed for the path where the taker was lost before the throw and the ball is still kinematic.
  // In the usual case it changes nothing.
  if (sphere)
    if (auto* b = sphere->body()) b->setKinematic(false);
  if (auto* ps = scriptOf(candidateToThrowIn)) ps->state = Player_State::MOVE_AUTOMATIC;
  candidateToThrowIn = nullptr;
  state = InGameState::PLAYING;
}

// ---------------------------------------------------------------------------------------
// Corner or goal kick

void InGameState_Script::caseCorner() {
  whoLastTouched = touchedBeforeOut ? touchedBeforeOut : lastTouched;
  touchedBeforeOut = nullptr;
  playWhistle();
  // With no trigger set, the ball is treated as having crossed the user's line.
  const bool cpuLine = cornerTrigger && cornerTrigger->compareTag(tags::Corner_Oponent);
  // A goal kick follows when the attacking side put the ball out: the user over the CPU's line, or
  // the CPU over the user's. It returns before any player is moved, and caseGoalKick() does the
  // placing. A ball nobody touched matches neither test and becomes a corner for the user.
  if ((cpuLine && isUserSide(whoLastTouched)) || (!cpuLine && isCpuSide(whoLastTouched))) {
    note("restart", "goal_kick", goalKeeper);
    state = InGameState::GOAL_KICK;
    return;
  }
  for (auto* side : {&playerScripts_, &oponentScripts_})
    for (Player_Script* ps : *side)
      if (ps) ps->state = Player_State::RESTING;
  if (!sphere) return;
  sphere->owner = nullptr;
  sphere->changeBtnUI = true;

  const bool cpuTakes = isUserSide(whoLastTouched);
  const std::vector<GameObject*>& attack = cpuTakes ? oponents : players;
  const std::vector<GameObject*>& defend = cpuTakes ? players : oponents;
  // The defending side sends back its defenders and midfielders, the attacking side its forwards
  // and midfielders. Players in other roles stay where they are.
  PutPlayersInCornerArea(defend, TypePlayer::DEFENDER);
  PutPlayersInCornerArea(defend, TypePlayer::MIDDLER);
  PutPlayersInCornerArea(attack, TypePlayer::ATTACKER);
  PutPlayersInCornerArea(attack, TypePlayer::MIDDLER);

  // Searched after the scattering, so the distances are those of the new positions and a player
  // just sent into the area may be called out to take the kick.
  GameObject* taker = SearchPlayerNearBall(attack);
  if (!taker) taker = nearestOf(attack, sphere->transform().position());
  candidateToThrowIn = taker;
  const Vec3 spot = cornerSource ? cornerSource->position() : sphere->transform().position();
  note("restart", "corner", taker, &spot);

  for (players::GoalKeeper_Script* k : {keeperScript_, keeperOponentScript_}) {
    if (!k) continue;
    // Keepers go back to their starting places, so a goal is not left open by a keeper who had
    // come out.
    k->transform().setPosition(k->initial_Position);
    k->state = GoalKeeper_State::RESTING;
  }
  if (!taker) return;
  setKinematic(taker, true);
  auto& t = taker->transform();
  if (cornerSource)
    t.setPosition(Vec3(cornerSource->position().x, t.position().y, cornerSource->position().z));
  // Follows the move to the corner spot, since the direction to the mate or the centre depends on
  // where the taker stands. The aim point below then uses the new facing.
  takerFacing(*taker);
  if (auto* ps = scriptOf(taker)) ps->state = Player_State::CORNER_KICK;
  if (auto* b = sphere->body()) b->setKinematic(true);
  if (cornerSource) sphere->transform().setPosition(cornerSource->position());
  target_throw_in = t.position() + t.forward();
  play(taker, clips::rest);
  showBanner(texts::CORNER_KICK);
  state = InGameState::CORNER_CHASING;
}

// Works like the wait of the throw-in, with the same countdown for the CPU and the pass button for
// the user. The end of the wait starts the run-up, not the kick itself.
void InGameState_Script::caseCornerChasing() {
  GameObject* taker = candidateToThrowIn;
  if (!taker || !sphere) {
    state = InGameState::CORNER;
    return;
  }
  faceFlat(taker->transform(), target_throw_in);
  if (auto* ps = scriptOf(taker)) ps->state = Player_State::CORNER_KICK;
  if (isUserSide(whoLastTouched)) {
    timeToSaqueOponent -= time().deltaTime;
    if (!(timeToSaqueOponent < 0.0f)) return;
    timeToSaqueOponent = 3.0f;
  } else {
    // The aim moves along the controller's own right-hand direction, so it follows the view and
    // not a fixed pitch axis as in the throw-in.
    target_throw_in += transform().right() * (sphere->fHorizontal / 10.0f);
    if (!sphere->bPassButton) return;
    sphere->pressiPhonePassButton = false;  // the press is the kick
  }
  play(taker, clips::backwards);
  state = InGameState::CORNER_DOING;
}

void InGameState_Script::caseCornerDoing() {
  GameObject* taker = candidateToThrowIn;
  if (!taker) {
    state = InGameState::CORNER_DOING_2;
    return;
  }
  auto& t = taker->transform();
  // The taker steps back from the ball at one unit per second for as long as the run-up clip
  // plays; its end starts the kick.
  t.setPosition(t.position() - t.forward() * time().deltaTime);
  if (!playing(taker, clips::backwards)) {
    play(taker, clips::saque_esquina);
    state = InGameState::CORNER_DOING_2;
  }
}

void InGameState_Script::caseCornerDoing2() {
  GameObject* taker = candidateToThrowIn;
  auto* body = sphere ? sphere->body() : nullptr;
  const bool isPlaying = playing(taker, clips::saque_esquina);
  // As in the throw-in, the kinematic flag lets the kick happen once, at half the clip or at its
  // end if that point was missed.
  if (body && body->isKinematic() && (nt(taker, clips::saque_esquina) >= 0.5f || !isPlaying)) {
    body->setKinematic(false);
    if (auto* c = sphere->collider()) c->setTrigger(false);
    if (taker) launchFrom(*taker, "corner");
    const bool user = taker && taker->compareTag(tags::PlayerTeam1);
    const bool cpu = taker && taker->compareTag(tags::OponentTeam);
    // The taker's tag decides which side may receive. A taker with neither tag gets no receiver,
    // and the ball is driven straight ahead instead.
    GameObject* receiver = (user || cpu) ? randomReceiver(user ? players : oponents, taker) : nullptr;
    if (receiver) {
      auto* rs = scriptOf(receiver);
      auto* ts = scriptOf(taker);
      platform::os::log((ts ? ts->Name : taker->name()) + ">>" + (rs ? rs->Name : receiver->name()));
      sphere->calcBallisticVelocityVector(receiver->transform().position(), 1.4f);
      if (user) sphere->inputPlayer = receiver;
      if (rs) {
        // The receiver runs on to the ball and is left out of SearchPlayerNearBall() for two
        // seconds.
        rs->state = Player_State::GO_TO_ATTACKING;
        rs->timeToBeSelectable = 2.0f;
        rs->temporallyUnselectable = true;
      }
    } else if (taker) {
      body->addForce(taker->transform().forward() * 7000.0f + Vec3(0.0f, 3300.0f, 0.0f), ForceMode::Force);
    }
  }
  if (!isPlaying) {
    // Covers a corner that ends without a launch, so that the ball does not stay frozen when play
    // resumes.
    if (body) body->setKinematic(false);
    if (sphere)
      if (auto* c = sphere->collider()) c->setTrigger(false);
    state = InGameState::CORNER_DONE;
  }
}

void InGameState_Script::caseCornerDone() {
  if (sphere) {
    if (auto* b = sphere->body()) b->setKinematic(false);
    if (auto* c = sphere->collider()) c->setTrigger(false);
  }
  setKinematic(candidateToThrowIn, true);
  if (auto* ps = scriptOf(candidateToThrowIn)) ps->state = Player_State::MOVE_AUTOMATIC;
  candidateToThrowIn = nullptr;
  state = InGameState::PLAYING;
}

void InGameState_Script::caseGoalKick() {
  showBanner(texts::GOAL_KICK);
  // The state is unchanged, so this is tried again on the next pass until there is a ball.
  if (!sphere) return;
  if (goal_kick) sphere->transform().setPosition(goal_kick->position());
  if (auto* b = sphere->body()) b->setKinematic(true);
  if (goalKeeper && goal_kick) {
    auto& k = goalKeeper->transform();
    // The rotation must be set before the position, because the keeper is placed one unit behind
    // the ball along his own forward direction. With the spot at z = -45 and facing +z, he stands
    // at -46.
    k.setRotation(goal_kick->rotation());
    const Vec3 spot(goal_kick->position().x, k.position().y, goal_kick->position().z);
    k.setPosition(spot - k.forward() * 1.0f);
    if (auto* ks = goalKeeper->getComponent<players::GoalKeeper_Script>())
      ks->state = GoalKeeper_State::GOAL_KICK;
  }
  // The field players go back to their places during the run-up, which clears the space around the
  // keeper.
  for (auto* side : {&playerScripts_, &oponentScripts_})
    for (Player_Script* ps : *side)
      if (ps) ps->state = Player_State::GO_ORIGIN;
  sphere->owner = nullptr;
  sphere->changeBtnUI = true;
  play(goalKeeper, clips::backwards);
  state = InGameState::GOAL_KICK_RUNNING;
}

void InGameState_Script::caseGoalKickRunning() {
  if (goalKeeper) {
    auto& k = goalKeeper->transform();
    // The keeper backs away at one unit per second until the clip ends; caseGoalKickKicking() then
    // brings him forward again at the same speed.
    k.setPosition(k.position() - k.forward() * time().deltaTime);
  }
  if (!playing(goalKeeper, clips::backwards)) {
    play(goalKeeper, clips::saque_esquina);
    state = InGameState::GOAL_KICK_KICKING;
  }
}

void InGameState_Script::caseGoalKickKicking() {
  if (goalKeeper) {
    auto& k = goalKeeper->transform();
    k.setPosition(k.position() + k.forward() * time().deltaTime);
  }
  auto* body = sphere ? sphere->body() : nullptr;
  const bool isPlaying = playing(goalKeeper, clips::saque_esquina);
  if (body && body->isKinematic() && (nt(goalKeeper, clips::saque_esquina) >= 0.5f || !isPlaying)) {
    body->setKinematic(false);
    // Makes the keeper the last toucher, so a goal kick that runs out of play counts against his
    // side.
    if (goalKeeper) launchFrom(*goalKeeper, "goal_kick");
    // The keeper's tag picks the side. Nobody has to be excluded, because the kicker is not one of
    // the field players in these lists.
    GameObject* receiver = nullptr;
    if (goalKeeper && goalKeeper->compareTag(tags::GoalKeeper_Oponent))
      receiver = randomReceiver(oponents, nullptr);
    else if (goalKeeper && goalKeeper->compareTag(tags::GoalKeeper))
      receiver = randomReceiver(players, nullptr);
    if (receiver) {
      auto* rs = scriptOf(receiver);
      platform::os::log(">>" + (rs ? rs->Name : receiver->name()));
      platform::os::log("Line: 884");
      sphere->calcBallisticVelocityVector(receiver->transform().position(), 1.4f);
    }
  }
  // The ball needs no further release here: if the clip ended before the kick was made, the block
  // above has already freed it in this same pass.
  if (!isPlaying) {
    if (auto* ks = goalKeeper ? goalKeeper->getComponent<players::GoalKeeper_Script>() : nullptr)
      ks->state = GoalKeeper_State::GO_ORIGIN;
    state = InGameState::PLAYING;
  }
}

}  // namespace match
