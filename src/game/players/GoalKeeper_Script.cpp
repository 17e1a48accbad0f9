/*
 * Runs a goalkeeper as a state machine: update performs one step of the current state per frame,
 * while ball contact and the dive volumes switch the state from outside. A computer keeper's save
 * goes from RESTING through STOLE_BALL, GET_BALL_DOWN, UP_WITH_BALL and PASS_HAND to GO_ORIGIN and
 * back to RESTING. Several states end when their clip stops playing, so state and clip must be
 * changed together. The ball is made a trigger and then kinematic while held, and both are undone
 * at the throw. With controlable set, only resting, returning and diving are stepped.
 */
#include "game/players/GoalKeeper_Script.h"

#include <cmath>
#include <cstring>
#include <string>

#include "game/players/MatchAccess.h"
#include "game/players/PlayerLog.h"
#include "platform/anim/Animation.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualJoystick.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Elements.h"
#include "platform/ui/Gui.h"

namespace players {

using match::GoalKeeper_State;
using match::InGameState;
using platform::core::Space;
namespace vec3 = platform::core::vec3;
namespace core = platform::core;

// Pointers assigned beforehand win over the scene searches.
void GoalKeeper_Script::start() {
  animation_ = getComponent<platform::anim::Animation>();
  body_ = getComponent<platform::physics::Rigidbody>();
  if (!capsuleCollider) capsuleCollider = getComponent<platform::physics::CapsuleCollider>();
  input_ = scene().engine().service<platform::input::Input>();
  if (!inGame)
    if (GameObject* cam = scene().findWithTag("MainCamera"))
      inGame = cam->getComponent<match::InGameState_Script>();
  if (!sphere) sphere = scene().findObjectOfType<match::Sphere>();
  if (!joystick)
    if (GameObject* j = scene().findWithTag("joystick"))
      joystick = j->getComponent<platform::input::VirtualJoystick>();
  if (sphere) {
    ballObject_ = &sphere->gameObject();
    ballBody_ = ballObject_->getComponent<platform::physics::Rigidbody>();
    ballCollider_ = ballObject_->getComponent<platform::physics::Collider>();
  }
  // Wherever the keeper stands now becomes the spot GO_ORIGIN returns to.
  initial_Position = transform().position();
  state = GoalKeeper_State::RESTING;
  if (animation_) {
    if (auto* s = animation_->state("running")) s->speed = 1.5f;
    // At 2.5 times speed a dive clip lasts 40 percent of its length, which also shortens the
    // sideways slide in stepDive.
    for (const char* c : {"goalkeeper_clear_right_up", "goalkeeper_clear_left_up",
                          "goalkeeper_clear_right_down", "goalkeeper_clear_left_down"})
      if (auto* s = animation_->state(c)) s->speed = 2.5f;
  }
}

// Missing clips are cached as null too, so a clip added after its first lookup is not noticed.
// Once the cache is full, lookups still work but go to the animation each time.
platform::anim::AnimationState* GoalKeeper_Script::clipState(const char* clip) {
  for (int i = 0; i < clipCacheSize_; ++i)
    if (clipCache_[i].name == clip) return clipCache_[i].state;
  auto* st = animation_ ? animation_->state(clip) : nullptr;
  if (clipCacheSize_ < kClipCache) clipCache_[clipCacheSize_++] = {clip, st};
  return st;
}

// A missing clip reads as not playing, so a state waiting for its end moves on at once instead of
// hanging.
bool GoalKeeper_Script::playing(const char* clip) {
  if (!animation_) return false;
  auto* s = clipState(clip);
  return s && animation_->current() == s;
}

// A missing clip counts as finished (1.0), which skips the slide of a dive.
float GoalKeeper_Script::ntOf(const char* clip) {
  if (!animation_) return 1.0f;
  auto* s = clipState(clip);
  return s ? s->normalizedTime() : 1.0f;
}

namespace {
void play(platform::anim::Animation* a, const char* clip) {
  if (a) a->play(clip, false);
}
// The default also catches states that are not dives, so call this with a dive state only.
const char* diveClip(GoalKeeper_State s) {
  switch (s) {
    case GoalKeeper_State::JUMP_LEFT:
      return "goalkeeper_clear_left_up";
    case GoalKeeper_State::JUMP_RIGHT:
      return "goalkeeper_clear_right_up";
    case GoalKeeper_State::JUMP_LEFT_DOWN:
      return "goalkeeper_clear_left_down";
    default:
      return "goalkeeper_clear_right_down";
  }
}
}  // namespace

void GoalKeeper_Script::turn(float degrees) { transform().rotate(vec3::up, degrees, Space::World); }

void GoalKeeper_Script::faceFlat(const Vec3& p) {
  Vec3 pos = transform().position();
  Vec3 d(p.x - pos.x, 0.0f, p.z - pos.z);
  // With the point straight above or below there is no direction to look in, and the present
  // rotation stays.
  if (d.x * d.x + d.z * d.z < 1e-10f) return;
  platform::core::Transform& t = transform();
  // facing the same direction over an untouched rotation changes nothing (compared bit for bit)
  if (faceKnown_ && !t.parent() && std::memcmp(&d, &faceDir_, sizeof d) == 0 &&
      std::memcmp(&t.localRotation(), &faceRot_, sizeof faceRot_) == 0)
    return;
  t.setRotation(core::lookRotation(d));
  faceKnown_ = !t.parent();
  faceDir_ = d;
  // Read back after setting, so the next comparison is against what the transform really stored.
  faceRot_ = t.localRotation();
}

// Copies the hand's pose once without attaching the ball, so it must be called in each frame the
// ball is held.
void GoalKeeper_Script::holdBall() {
  if (!ballObject_ || !hand_bone) return;
  ballObject_->transform().setPosition(hand_bone->position());
  ballObject_->transform().setRotation(hand_bone->rotation());
}

void GoalKeeper_Script::stepResting(bool mayComeOut) {
  // Stands the capsule up again in case a dive was cut short before stepDive could restore it.
  if (capsuleCollider && capsuleCollider->direction() != 1) capsuleCollider->setDirection(1);
  if (!playing("goalkeeper_rest")) play(animation_, "goalkeeper_rest");
  if (!ballObject_) return;
  Vec3 bp = ballObject_->transform().position();
  faceFlat(bp);
  if (!mayComeOut) return;
  Vec3 d = bp - transform().position();
  // Squared distance, so the reach is 10 units with height included. A ball 6 ahead and 8 aside
  // gives 36 + 64 = 100 and does not bring the keeper out.
  if (d.x * d.x + d.y * d.y + d.z * d.z < 100.0f) {
    // At corners and penalties the keeper holds the line; in other match states a near ball draws
    // him out.
    switch (access::matchState(inGame)) {
      case InGameState::CORNER:
      case InGameState::CORNER_CHASING:
      case InGameState::CORNER_DOING:
      case InGameState::CORNER_DOING_2:
      case InGameState::PENALTY:
      case InGameState::PENALTY_CHASING:
      case InGameState::PENALTY_DOING:
      case InGameState::PENALTY_DOING_2:
      case InGameState::PENALTY_DONE:
      case InGameState::PENALTY_END:
        break;
      default:
        state = GoalKeeper_State::STOLE_BALL;
    }
  }
}

void GoalKeeper_Script::stepGoOrigin(float dt) {
  if (!playing("running")) play(animation_, "running");
  // Rotated into the keeper's own space, where a positive x means home lies to his right.
  Vec3 d = glm::inverse(transform().rotation()) * (initial_Position - transform().position());
  float m = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // Turns by up to 10 degrees per call, in proportion to how far aside home lies: a local offset
  // of (3,0,4) has length 5 and turns 6 degrees. The turn is per frame, not scaled by dt.
  if (m > 0.0f) turn(d.x / m * 10.0f);
  transform().setPosition(transform().position() + transform().forward() * 5.0f * dt);
  // Uses the distance measured before this frame's move.
  if (m < 0.5f) state = GoalKeeper_State::RESTING;
}

void GoalKeeper_Script::stepStoleBall(float dt) {
  // A kinematic or trigger ball could not give the contact that onCollisionStay needs to begin the
  // pick-up. Nothing in this step ends the chase by itself.
  if (ballBody_ && ballBody_->isKinematic()) ballBody_->setKinematic(false);
  if (ballCollider_ && ballCollider_->isTrigger()) ballCollider_->setTrigger(false);
  if (!playing("running")) play(animation_, "running");
  if (ballObject_) {
    Vec3 b =
        glm::inverse(transform().rotation()) * (ballObject_->transform().position() - transform().position());
    float m = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
    if (m > 0.0f) turn(b.x / m * 10.0f);
  }
  transform().setPosition(transform().position() + transform().forward() * 5.0f * dt);
}

void GoalKeeper_Script::stepDive(float dt, bool controllable) {
  const char* clip = diveClip(state);
  if (capsuleCollider && capsuleCollider->direction() != 0) capsuleCollider->setDirection(0);
  float speed =
      (state == GoalKeeper_State::JUMP_LEFT || state == GoalKeeper_State::JUMP_RIGHT) ? 10.0f : 6.0f;
  float side =
      (state == GoalKeeper_State::JUMP_LEFT || state == GoalKeeper_State::JUMP_LEFT_DOWN) ? -1.0f : 1.0f;
  // The slide covers only the first 45 percent of the clip. For a clip one second long at speed
  // 2.5 that is 0.18 seconds, or about 1.8 units in a high dive and 1.1 in a low one.
  if (ntOf(clip) < 0.45f)
    transform().setPosition(transform().position() + transform().right() * side * speed * dt);
  // After the dive a user's keeper walks home, while a computer keeper goes for the ball.
  if (!playing(clip)) {
    if (capsuleCollider) capsuleCollider->setDirection(1);
    state = controllable ? GoalKeeper_State::GO_ORIGIN : GoalKeeper_State::STOLE_BALL;
  }
}

void GoalKeeper_Script::update() {
  const float dt = time().deltaTime;
  if (controlable) {
    float vertical = (input_ ? input_->getAxis("Vertical") : 0.0f) + (joystick ? joystick->vertical() : 0.0f);
    float horizontal =
        (input_ ? input_->getAxis("Horizontal") : 0.0f) + (joystick ? joystick->horizontal() : 0.0f);
    // Runs before the switch, so a dive started by the stick gets its first step in the same
    // frame.
    penaltyCatching(vertical, horizontal);
    switch (state) {
      case GoalKeeper_State::RESTING:
        stepResting(false);
        break;
      case GoalKeeper_State::GO_ORIGIN:
        stepGoOrigin(dt);
        break;
      case GoalKeeper_State::JUMP_LEFT:
      case GoalKeeper_State::JUMP_RIGHT:
      case GoalKeeper_State::JUMP_LEFT_DOWN:
      case GoalKeeper_State::JUMP_RIGHT_DOWN:
        stepDive(dt, true);
        break;
      default:
        break;
    }
  } else {
    switch (state) {
      case GoalKeeper_State::RESTING:
        stepResting(true);
        break;
      case GoalKeeper_State::GO_ORIGIN:
        stepGoOrigin(dt);
        break;
      case GoalKeeper_State::STOLE_BALL:
        stepStoleBall(dt);
        break;
      case GoalKeeper_State::GET_BALL_DOWN:
        holdBall();
        // Checked every frame because onCollisionExit turns the trigger off again.
        if (ballCollider_ && !ballCollider_->isTrigger()) ballCollider_->setTrigger(true);
        // Relies on onCollisionStay having started this clip when it set the state.
        if (!playing("goalkeeper_get_ball_front")) {
          if (animation_) animation_->play("goalkeeper_catch_ball");
          state = GoalKeeper_State::UP_WITH_BALL;
        }
        break;
      case GoalKeeper_State::UP_WITH_BALL:
        if (playing("goalkeeper_catch_ball")) {
          holdBall();
          if (centro_campo) faceFlat(centro_campo->position());
        } else {
          // Kinematic from here on, so physics does not pull the ball out of the hand; PASS_HAND
          // also reads this flag to know that the ball is still held.
          if (ballBody_ && !ballBody_->isKinematic()) ballBody_->setKinematic(true);
          holdBall();
          // Counts only after the catch clip has ended. The value drawn below, 2 to 5 seconds, is
          // the wait for the next save.
          timeToSacar -= dt;
          if (timeToSacar < 0.0f) {
            timeToSacar = random().range(2.0f, 5.0f);
            if (animation_) animation_->play("goalkeeper_throw_out");
            state = GoalKeeper_State::PASS_HAND;
          }
        }
        break;
      case GoalKeeper_State::PASS_HAND: {
        float n = ntOf("goalkeeper_throw_out");
        bool kin = ballBody_ && ballBody_->isKinematic();
        // For the first 65 percent of the clip the keeper steps forward with the ball in hand.
        if (n < 0.65f && kin) {
          transform().setPosition(transform().position() + transform().forward() * 2.0f * dt);
          holdBall();
        } else if (n > 0.65f && kin) {
          // Clearing kinematic makes this branch run once per throw, since kin is false from the
          // next frame. It must also come before addForce, because forces do not move a kinematic
          // body.
          ballBody_->setKinematic(false);
          if (ballCollider_) ballCollider_->setTrigger(false);
          int r = random().range(0, 2);
          playerLog(r ? "1" : "0");
          // The sideways push is along world x, not the keeper's own side. Facing (0,0,1), r = 1
          // gives (0,2000,5000) and otherwise the force is (-5000,0,5000).
          Vec3 f = transform().forward() * 5000.0f + (r == 1 ? Vec3(0, 2000, 0) : Vec3(-5000, 0, 0));
          ballBody_->addForce(f, platform::physics::ForceMode::Force);
        }
        if (!playing("goalkeeper_throw_out")) state = GoalKeeper_State::GO_ORIGIN;
        break;
      }
      case GoalKeeper_State::GOAL_KICK:
        break;
      case GoalKeeper_State::JUMP_LEFT:
      case GoalKeeper_State::JUMP_RIGHT:
      case GoalKeeper_State::JUMP_LEFT_DOWN:
      case GoalKeeper_State::JUMP_RIGHT_DOWN:
        stepDive(dt, false);
        break;
    }
    if (playerMap) {
      Vec3 p = transform().position();
      // The map is turned against the pitch: world z runs along its x and world x down its y. A
      // keeper at x = -37.5 sits at map y = -52.
      playerMap->transform().setLocalPosition(
          Vec3(p.z * xTransform, -52.0f - yTransform * (p.x + 37.5f), 0.0f));
    }
  }
  Vec3 p = transform().position();
  // Pins the height after all movement, so neither the steps above nor a collision can leave the
  // keeper off the ground.
  transform().setPosition(Vec3(p.x, 0.05f, p.z));
}

// Sets state and clip together, since stepDive ends the dive as soon as its clip is not the
// current one. The present state is not checked, so a dive interrupts whatever the keeper was
// doing.
void GoalKeeper_Script::startDive(GoalKeeper_State diveState) {
  state = diveState;
  if (animation_) animation_->play(diveClip(diveState));
}

// Only the signs count: sideways picks the side, upward picks the high dive, and level or downward
// the low one. The playing tests keep a held stick from restarting the clip each frame, yet moving
// it mid-dive switches to the other dive.
void GoalKeeper_Script::penaltyCatching(float vertical, float horizontal) {
  if (horizontal > 0.0f) {
    if (vertical > 0.0f) {
      if (!playing("goalkeeper_clear_right_up")) startDive(GoalKeeper_State::JUMP_RIGHT);
    } else if (!playing("goalkeeper_clear_right_down")) {
      startDive(GoalKeeper_State::JUMP_RIGHT_DOWN);
    }
  } else if (horizontal < 0.0f) {
    if (vertical > 0.0f) {
      if (!playing("goalkeeper_clear_left_up")) startDive(GoalKeeper_State::JUMP_LEFT);
    } else if (!playing("goalkeeper_clear_left_down")) {
      startDive(GoalKeeper_State::JUMP_LEFT_DOWN);
    }
  }
}

void GoalKeeper_Script::onCollisionStay(const platform::physics::Collision& c) {
  if (!c.gameObject || !c.gameObject->compareTag("Ball") || !sphere) return;
  if (access::matchState(inGame) != InGameState::PLAYING) return;
  // A diving keeper, or one already holding or throwing the ball, does not start a pick-up.
  if (state != GoalKeeper_State::RESTING && state != GoalKeeper_State::GO_ORIGIN &&
      state != GoalKeeper_State::STOLE_BALL && state != GoalKeeper_State::GET_BALL_DOWN)
    return;
  // Height in the keeper's own space; a ball touching him at 0.35 or above is not gathered.
  if (transform().inverseTransformPoint(c.gameObject->transform().position()).y < 0.35f) {
    access::release(*sphere);
    if (animation_) animation_->play("goalkeeper_get_ball_front", false);
    state = GoalKeeper_State::GET_BALL_DOWN;
  }
}

void GoalKeeper_Script::onCollisionExit(const platform::physics::Collision& c) {
  if (!c.gameObject || !c.gameObject->compareTag("Ball")) return;
  access::setLastTouched(inGame, &gameObject());
  // Gives the ball back to physics once contact ends.
  if (ballBody_) ballBody_->setKinematic(false);
  if (ballCollider_) ballCollider_->setTrigger(false);
}

void GoalKeeper_Script::onGui(platform::ui::Gui& gui) {
  if (!sphere || !headTransform) return;
  bool show = access::owner(*sphere) == &gameObject() || state == GoalKeeper_State::STOLE_BALL ||
              state == GoalKeeper_State::GET_BALL_DOWN || state == GoalKeeper_State::UP_WITH_BALL;
  if (!show) return;
  // Looked up on the first label and kept; without a camera the search repeats on later calls.
  if (!camera_)
    if (GameObject* camObj = scene().findWithTag("MainCamera"))
      camera_ = camObj->getComponent<core::Camera>();
  auto* cam = camera_;
  if (!cam) return;
  const auto& screen = scene().engine().screen();
  Vec3 sp = cam->worldToScreenPoint(headTransform->position(), screen);
  // A point behind the camera would still project onto the screen, so it is dropped.
  if (sp.z <= 0.0f) return;
  // Screen y counts from the bottom and the area from the top. With a height of 720 and sp.y = 500
  // the top edge is 720 - 500 - 45 = 175; taking 30 from x centres the 60-wide area over the head.
  gui.beginArea({sp.x - 30.0f, static_cast<float>(screen.height) - sp.y - 45.0f, 60.0f, 10.0f});
  gui.label(Name);
  gui.endArea();
}

}  // namespace players
