/*
 * Runs one footballer as a state machine: update() adjusts stamina, performs the step of the
 * current state and ends in closingStep(), which settles the selectable timer, height and
 * displays. A ball action has two stages: a decision (buttons for the user, Case_Oponent_Attack
 * for the CPU) sets a state and starts a clip, and a later frame kicks once the clip has advanced
 * far enough and the player still owns the ball. Ownership, the user's current player and the
 * button flags live in the shared sphere. Contacts hand the ball over and settle challenges,
 * writing states from outside update(). start() must run first, since it fills the team lists and
 * the ball references.
 */
#include "game/players/Player_Script.h"

#include <cmath>
#include <cstring>

#include "game/players/MatchAccess.h"
#include "game/players/MatchStats.h"
#include "game/players/OponentControllers.h"
#include "game/players/PlayerLog.h"
#include "platform/anim/Animation.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Elements.h"
#include "platform/ui/Gui.h"

namespace players {

using match::InGameState;
using match::Player_State;
using match::TypePlayer;
using platform::core::Space;
namespace vec3 = platform::core::vec3;
namespace core = platform::core;

namespace {
float len(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
// Returns the zero vector for a length of 1e-6 or less instead of dividing by it, so a dot product
// with the result is 0 rather than NaN.
Vec3 norm(const Vec3& v) {
  float l = len(v);
  return l > 1e-6f ? v / l : Vec3(0.0f);
}
}  // namespace

// Records the capsule's resting centre before any header or volley can move it; restoreCapsule()
// returns to this value.
void Player_Script::awake() {
  animation = getComponent<platform::anim::Animation>();
  if (animation) animation->stop();
  state = Player_State::PREPARE_TO_KICK_OFF;
  capsule_ = getComponent<platform::physics::CapsuleCollider>();
  body_ = getComponent<platform::physics::Rigidbody>();
  if (capsule_) ColliderOrigin = capsule_->center();
}

void Player_Script::start() {
  if (!animation) animation = getComponent<platform::anim::Animation>();
  if (!capsule_) capsule_ = getComponent<platform::physics::CapsuleCollider>();
  if (!body_) body_ = getComponent<platform::physics::Rigidbody>();
  auto& sc = scene();
  players = sc.findAllWithTag("PlayerTeam1");
  oponents = sc.findAllWithTag("OponentTeam");
  isPlayerTeam_ = gameObject().compareTag("PlayerTeam1");
  isOponentTeam_ = gameObject().compareTag("OponentTeam");
  // resetPosition stays where the scene placed the player, while initialPosition is the home spot
  // of automatic play: moved by initialDisplacement towards +z for PlayerTeam1 and towards -z for
  // OponentTeam.
  resetPosition = transform().position();
  initialPosition = resetPosition;
  if (isPlayerTeam_) initialPosition += Vec3(0, 0, initialDisplacement);
  if (isOponentTeam_) initialPosition -= Vec3(0, 0, initialDisplacement);
  if (GameObject* cam = sc.findWithTag("MainCamera")) {
    cameraTransform_ = &cam->transform();
    if (!inGame) inGame = cam->getComponent<match::InGameState_Script>();
  }
  if (!sphere) sphere = sc.findObjectOfType<match::Sphere>();
  if (sphere) {
    ballObject_ = &sphere->gameObject();
    ballBody_ = ballObject_->getComponent<platform::physics::Rigidbody>();
  }
  stats_ = sc.findObjectOfType<MatchStats>();
  setClipSpeed("jump_backwards_bucle", 1.5f);
  setClipSpeed("starting", 1.0f);
  setClipSpeed("starting_ball", 1.0f);
  setClipSpeed("running_ball", type == TypePlayer::ATTACKER ? 1.1f : 1.0f);
  setClipSpeed("running", 1.2f);
  setClipSpeed("pass", 1.8f);
  setClipSpeed("rest", 1.0f);
  setClipSpeed("turn", 1.3f);
  setClipSpeed("tackle", 2.0f);
  setClipSpeed("shoot", 1.3f);
  setClipSpeed("fight", 1.2f);
  setClipSpeed("heading_fullscale", 0.8f);
  setClipSpeed("strike_forward", 1.4f);
  setClipSpeed("tackle2_sm", 1.0f);
  setClipSpeed("compas", 1.0f);
  setClipSpeed("spin2", 1.0f);
  setClipSpeed("stumble", 1.2f);
  playClip("rest");
}

// ---------------------------------------------------------------------------------------
// Small helpers

bool Player_Script::holdsBall() const { return sphere && access::owner(*sphere) == &gameObject(); }

float Player_Script::staminaFactor() const {
  return core::clamp(stamina / STAMINA_DIVIDER, STAMINA_MIN, STAMINA_MAX);
}

platform::anim::AnimationState* Player_Script::clipState(const char* clip) {
  // Clip names are literals: the pointer finds the cached state without comparing text.
  for (int i = 0; i < clipCacheSize_; ++i)
    if (clipCache_[i].name == clip) return clipCache_[i].state;
  // A clip that is not found is cached as null too, so it is not searched for again. Once the
  // table is full, further clips still work but are looked up on each call.
  auto* st = animation ? animation->state(clip) : nullptr;
  if (clipCacheSize_ < kClipCache) clipCache_[clipCacheSize_++] = {clip, st};
  return st;
}

float Player_Script::clipLength(const char* clip) {
  auto* s = clipState(clip);
  return s ? s->length() : 0.0f;
}

// With restart false a clip that is already current keeps running, which is what the per-frame
// calls rely on: restarting it each frame would hold it at its first pose and its time would never
// advance.
void Player_Script::playClip(const char* clip, bool restart) {
  if (!animation) return;
  auto* s = clipState(clip);
  if (!restart && s && animation->current() == s) return;
  animation->play(clip, restart);
}

bool Player_Script::isPlaying(const char* clip) {
  if (!animation) return false;
  auto* s = clipState(clip);
  return s && animation->current() == s;
}

// A missing clip reads as 1, that is finished, so waits for a clip position do not hang on it.
float Player_Script::nt(const char* clip) {
  auto* s = clipState(clip);
  return s ? s->normalizedTime() : 1.0f;
}

void Player_Script::setClipSpeed(const char* clip, float sp) {
  if (auto* st = clipState(clip); st && st->speed != sp) st->speed = sp;
}

namespace {
// The local frame of a player without its body scale (heights scale the model only),
// taken once for loops that map many points into it.
struct LocalFrame {
  // Inverse rotation and position only. Points mapped through it have x to the player's right and
  // z ahead of him, in world units whatever his scale.
  core::Quat inv;
  Vec3 origin;
  explicit LocalFrame(const Transform& t) : inv(glm::inverse(t.rotation())), origin(t.position()) {}
  Vec3 of(const Vec3& world) const { return inv * (world - origin); }
};
}  // namespace

Vec3 Player_Script::localOf(const Vec3& world) const { return LocalFrame(transform()).of(world); }

void Player_Script::turn(float degrees) { transform().rotate(vec3::up, degrees, Space::World); }

// Turns about the vertical only, since the height difference is dropped. A point less than 1e-5
// away gives no usable direction and leaves the player as he is. The remembered direction and
// rotation save the work when neither has changed, and are trusted only for an object without a
// parent, whose local rotation is its world rotation.
void Player_Script::faceFlat(const Vec3& p) {
  Vec3 pos = transform().position();
  Vec3 d(p.x - pos.x, 0.0f, p.z - pos.z);
  if (d.x * d.x + d.z * d.z < 1e-10f) return;
  Transform& t = transform();
  // compared bit for bit, so signed zeros and rotations set elsewhere still turn the player
  if (faceKnown_ && !t.parent() && std::memcmp(&d, &faceDir_, sizeof d) == 0 &&
      std::memcmp(&t.localRotation(), &faceRot_, sizeof faceRot_) == 0)
    return;
  t.setRotation(core::lookRotation(d));
  faceKnown_ = !t.parent();
  faceDir_ = d;
  // Read back from the transform rather than kept from lookRotation, so the next comparison is
  // made with exactly what the transform stores.
  faceRot_ = t.localRotation();
}

// l.x / m is the sine of the angle to the point when both are level, so the turn eases off as the
// player lines up. A point at local (3, 0, 4) gives 3 / 5 = 0.6, and with k = 20 a turn of 12
// degrees. The turn is per call and not scaled by the frame time. A point straight behind gives 0
// and no turn at all.
void Player_Script::steerTowards(const Vec3& point, float k) {
  Vec3 l = localOf(point);
  float m = len(l);
  if (m <= 0.0f) return;
  inputSteer = l.x / m;
  turn(inputSteer * k);
}

// Covers the case steerTowards cannot: with the point exactly behind, the sideways part is 0 and
// aboutTurnValue takes its place. GO_ORIGIN passes 10 and 10, which makes a turn of 100 degrees
// and breaks the deadlock.
void Player_Script::steerTowardsAboutTurn(const Vec3& point, float k, float aboutTurnValue) {
  Vec3 l = localOf(point);
  float m = len(l);
  if (m <= 0.0f) return;
  inputSteer = l.x / m;
  if (inputSteer == 0.0f && l.z < 0.0f) inputSteer = aboutTurnValue;
  turn(inputSteer * k);
}

// actualVelocityPlayer is the displacement of one frame, not a speed per second. A step of 0.05 or
// less is replaced by a pace of 3 units per second, so a tired player never stalls: at speed 4, a
// 1/60 s frame and a combined factor of 0.7 the step is 0.047, and he moves 3 / 60 = 0.05 instead.
// The stored vector keeps the unreplaced value.
void Player_Script::runStep(float dt) {
  const Vec3 fwd = transform().forward();
  actualVelocityPlayer = fwd * speedForAnimation * dt * staminaFactor() * Speed;
  if (len(actualVelocityPlayer) > 0.05f)
    transform().setPosition(transform().position() + actualVelocityPlayer);
  else
    transform().setPosition(transform().position() + fwd * 3.0f * dt);
}

// A header or volley is over: the body drops back, the player stands and is selectable again.
void Player_Script::endAirAction(Player_State next) {
  restoreCapsule();
  playClip("rest");
  temporallyUnselectable = false;
  state = next;
}

void Player_Script::restoreCapsule() {
  // a changed shape is rebuilt by the physics world, so leave an unchanged one alone
  if (capsule_ && capsule_->center() != ColliderOrigin) capsule_->setCenter(ColliderOrigin);
}

void Player_Script::release() {
  if (sphere) access::release(*sphere);
}

// Returns true as soon as one player of the list, other than this one and null entries, is ahead
// of him, at any distance and however far to the side. Callers must read the result that way
// round.
bool Player_Script::NoOneInFront(const std::vector<GameObject*>& list) const {
  const LocalFrame frame(transform());
  for (GameObject* o : list) {
    if (!o || o == &gameObject()) continue;
    if (frame.of(o->transform().position()).z > 0.0f) return true;
  }
  return false;
}

// Returns true when a player of either team stands ahead within 1 unit of his line of run, at any
// distance. A false result therefore means a clear lane, which is how the long-range shot uses it.
bool Player_Script::NoOneAvoid() const {
  const LocalFrame frame(transform());
  for (const auto* list : {&players, &oponents})
    for (GameObject* o : *list) {
      if (!o || o == &gameObject()) continue;
      Vec3 l = frame.of(o->transform().position());
      if (l.z > 0.0f && std::fabs(l.x) < 1.0f) return true;
    }
  return false;
}

// ---------------------------------------------------------------------------------------
// Per-frame step

void Player_Script::update() {
  const float dt = time().deltaTime;
  const InGameState ms = access::matchState(inGame);

  // Everybody regains 0.04 per second within 1 to 64. The floor matters because the challenge in
  // onCollisionStay divides by stamina; the drain below follows the clamp, so the value can dip
  // slightly under 1 until the next frame.
  stamina += 0.04f * dt;
  stamina = core::clamp(stamina, 1.0f, 64.0f);
  if (holdsBall() || state == Player_State::CONTROLLING ||
      (state == Player_State::STOLE_BALL && ms == InGameState::PLAYING))
    stamina -= 2.0f * Mental * dt;

  // AI is set by OponentControllers while it does the steering. The run is then made here, and a
  // holder's own dribble in Case_Oponent_Attack is skipped so that he is not moved twice in a
  // frame.
  if (AI) runStep(dt);

  switch (state) {
    case Player_State::PREPARE_TO_KICK_OFF:
      if (ballObject_) faceFlat(ballObject_->transform().position());
      break;
    case Player_State::KICK_OFFER:
      // The user's side waits for the pass button, whereas a CPU player kicks off in his first
      // frame in this state. The ball itself leaves later, in stepPassing.
      if ((sphere && sphere->bPassButton) || isOponentTeam_) {
        playClip("pass");
        timeToBeSelectable = clipLength("pass");
        state = Player_State::PASSING;
        // The kick-off goes to the kick-off partner, never to a target left from open play.
        kickOffPass_ = true;
        // the kick-off press is consumed here, or the receiver would pass straight on
        if (sphere) sphere->pressiPhonePassButton = false;
        access::setMatchState(inGame, InGameState::PLAYING);
      }
      break;
    case Player_State::RESTING:
      if (ballObject_) faceFlat(ballObject_->transform().position());
      playClip("rest", false);
      // A corner rests everybody and play resumes with only the taker released; the ball
      // re-tasks the others only while it is free or the user's, so with the CPU on the
      // ball they would stand for good. In open play a resting player takes up his place.
      if (ms == InGameState::PLAYING) state = Player_State::MOVE_AUTOMATIC;
      break;
    case Player_State::GO_ORIGIN: {
      if (!temporallyTurn) {
        setClipSpeed("running_ball", 1.0f);
        speedForAnimation = 4.0f;
      }
      playClip("running", false);
      Vec3 d = initialPosition - transform().position();
      // Squared flat distance taken before the step, so arrival within 1.5 units is noticed from
      // where the frame began.
      float before = d.x * d.x + d.z * d.z;
      steerTowardsAboutTurn(initialPosition, 10.0f, 10.0f);
      runStep(dt);
      if (before < 1.5f * 1.5f) state = Player_State::MOVE_AUTOMATIC;
      break;
    }
    case Player_State::CONTROLLING:
      if (isPlayerTeam_)
        Case_Controlling();
      else
        Case_Oponent_Attack();
      break;
    case Player_State::OPONENT_ATTACK:
      Case_Oponent_Attack();
      break;
    case Player_State::THROW_IN:
      if (ms == InGameState::PLAYING) state = Player_State::MOVE_AUTOMATIC;
      break;
    case Player_State::CORNER_KICK:
      // When play resumes, a CPU player goes straight for the ball while the others return to
      // automatic play.
      if (ms == InGameState::PLAYING) {
        if (!isOponentTeam_) {
          state = Player_State::MOVE_AUTOMATIC;
        } else {
          restoreCapsule();
          state = Player_State::STOLE_BALL;
          playerLog("Stole: 478");
        }
      }
      break;
    case Player_State::PENALTY:
      break;
    case Player_State::PASSING:
      stepPassing(false);
      break;
    case Player_State::LONG_PASSING:
      stepPassing(true);
      break;
    case Player_State::SHOOTING:
      stepShooting();
      break;
    case Player_State::GO_TO_ATTACKING:
      stepGoToAttacking(dt);
      break;
    case Player_State::HEADING:
      if (isPlaying("heading_fullscale")) {
        float n = nt("heading_fullscale");
        // The capsule follows the jump: up at 1.5 units per second between 0.1 and 0.55 of the
        // clip, then down at the same rate. The steps depend on frame times and need not cancel
        // out, so endAirAction puts the exact centre back.
        if (capsule_) {
          if (n > 0.1f && n < 0.55f)
            capsule_->setCenter(capsule_->center() + vec3::up * 1.5f * dt);
          else if (n > 0.55f)
            capsule_->setCenter(capsule_->center() - vec3::up * 1.5f * dt);
        }
      } else {
        endAirAction(Player_State::MOVE_AUTOMATIC);
      }
      break;
    case Player_State::VOLLEY:
      if (isPlaying("strike_forward")) {
        float n = nt("strike_forward");
        // The capsule reaches out with the kicking leg in the first half of the clip and is drawn
        // back in the second. Afterwards the state is CONTROLLING, from which Case_Controlling
        // sends a user-side player who is no longer the user's choice back to automatic play.
        if (capsule_) {
          Vec3 step(1.0f * dt, 0.0f, 1.5f * dt);
          if (n > 0.0f && n < 0.5f)
            capsule_->setCenter(capsule_->center() + step);
          else if (n > 0.5f)
            capsule_->setCenter(capsule_->center() - step);
        }
      } else {
        endAirAction(Player_State::CONTROLLING);
      }
      break;
    case Player_State::PICK_BALL:
      // The lunge carries him forward for as long as the clip lasts; a CPU player then attacks at
      // once, others fall back to automatic play.
      transform().setPosition(transform().position() + transform().forward() * 3.5f * dt);
      if (!isPlaying("fight")) {
        temporallyUnselectable = false;
        state = isOponentTeam_ ? Player_State::OPONENT_ATTACK : Player_State::MOVE_AUTOMATIC;
      }
      break;
    case Player_State::CHANGE_DIRECTION:
      if (isPlaying("compas") || isPlaying("turn")) {
        float n = nt("compas");
        Vec3 p = transform().position();
        if (n > 0.1f && n < 0.4f)
          p += -transform().right() * 4.5f * dt + transform().forward() * 1.5f * dt;
        else if (n > 0.6f)
          p += transform().forward() * 4.5f * dt;
        transform().setPosition(p);
      } else {
        // Case_Controlling switches the capsule off for the turn that gives the ball away, so it
        // has to come back on here or he would have no more contacts.
        if (capsule_) capsule_->setEnabled(true);
        temporallyUnselectable = false;
        playClip("starting_ball");
        turn(180.0f);
        state = Player_State::CONTROLLING;
      }
      break;
    case Player_State::SPIN:
      if (isPlaying("spin2")) {
        float n = nt("spin2");
        Vec3 p = transform().position();
        Vec3 f = transform().forward(), r = transform().right();
        // Phases of the spin by clip position: a fast run in, a short slow stretch, a quick move
        // to the left and slightly back from 0.3 to 0.5, then a gentle drift to the left until the
        // clip ends.
        if (n < 0.15f)
          p += f * 5.0f * dt;
        else if (n > 0.15f && n < 0.3f)
          p += f * 1.5f * dt;
        else if (n > 0.3f && n < 0.5f)
          p -= r * 5.5f * dt + f * 2.0f * dt;
        else
          p -= r * 1.5f * dt;
        transform().setPosition(p);
      } else {
        playClip("starting_ball");
        temporallyUnselectable = false;
        state = Player_State::CONTROLLING;
      }
      break;
    case Player_State::TACKLE:
      if (isPlaying("tackle")) {
        float n = nt("tackle");
        // The slide fades with the clip: 6.5 units per second at the start, 3.25 halfway and 0 at
        // the end.
        transform().setPosition(transform().position() + transform().forward() * dt * (1.0f - n) * 6.5f);
      } else {
        playClip("rest");
        temporallyUnselectable = false;
        state = Player_State::MOVE_AUTOMATIC;
      }
      break;
    case Player_State::BRAKE:
      playerLog("BRAKE");
      if (sphere) access::kick(*sphere, transform().forward() * 1.0f);
      playClip("rest", false);
      if (!isPlaying("runToTurn")) {
        temporallyUnselectable = false;
        state = Player_State::CONTROLLING;
      }
      break;
    case Player_State::FORWARD_RIGHT:
    case Player_State::FORWARD_LEFT: {
      const char* clip = state == Player_State::FORWARD_RIGHT ? "LeftTurn" : "RightTurn";
      if (!isPlaying(clip)) {
        playClip("running_ball", false);
        temporallyUnselectable = false;
        state = Player_State::CONTROLLING;
      }
      break;
    }
    case Player_State::MOVE_AUTOMATIC:
      stepMoveAutomatic(dt);
      break;
    case Player_State::ONE_STEP_BACK:
      if (!isPlaying("jump_backwards_bucle")) state = Player_State::MOVE_AUTOMATIC;
      transform().setPosition(transform().position() - transform().forward() * 4.0f * dt);
      break;
    case Player_State::STOLE_BALL: {
      GameObject* o = sphere ? access::owner(*sphere) : nullptr;
      // The chase is given up when the owner is the object named GoalKeeper. The rest of this
      // frame's chase step still runs; the new state takes effect in the next frame.
      if (o && o->name() == "GoalKeeper") state = Player_State::MOVE_AUTOMATIC;
      restoreCapsule();
      if (ballObject_) steerTowards(ballObject_->transform().position(), 20.0f);
      playClip("running", false);
      runStep(dt);
      break;
    }
    case Player_State::STAGGER:
      if (isPlaying("starting_ball")) {
        float n = nt("starting_ball");
        // interacFore, set by the challenge and held between 0.7 and 1.3, scales how far he is
        // carried, and the motion fades to nothing by the end of the clip.
        transform().setPosition(transform().position() +
                                transform().forward() * dt * (1.0f - n) * 4.0f * interacFore);
      } else {
        if (capsule_) capsule_->setEnabled(true);
        temporallyUnselectable = false;
        state = Player_State::MOVE_AUTOMATIC;
      }
      break;
    case Player_State::JUMP:
      if (isPlaying("stumble")) {
        float n = nt("stumble");
        transform().setPosition(transform().position() +
                                transform().forward() * (n < 0.3f ? 5.0f : 2.0f) * dt);
      } else {
        playClip("rest");
        temporallyUnselectable = false;
        state = Player_State::MOVE_AUTOMATIC;
      }
      break;
    case Player_State::DEFENSE:
      if (!isPlaying("ne_sau")) {
        playClip("rest");
        temporallyUnselectable = false;
        state = Player_State::CONTROLLING;
      } else {
        float n = nt("ne_sau");
        if (n < 0.5f)
          transform().setPosition(transform().position() + transform().forward() * 1.0f * dt);
        else if (n < 0.7f)
          transform().setPosition(transform().position() - transform().forward() * 0.5f * dt);
      }
      break;
  }

  // Runs after the state's step, so timers set during this frame are already applied to the flag
  // the next frame and the contacts will read.
  closingStep(dt);
}

void Player_Script::closingStep(float dt) {
  // The flag is derived anew from the timer in each frame. An action that should lock the player
  // must therefore set timeToBeSelectable as well as the flag, and clearing the flag alone lasts
  // only until here if the timer is still running.
  timeToBeSelectable -= dt;
  temporallyUnselectable = timeToBeSelectable >= 0.0f;
  temporallyTurn = false;
  Vec3 p = transform().position();
  // Places the marker on the small map: pitch z runs along the map's x, and pitch x runs down it,
  // starting from -52 at x = -37.5.
  if (playerMap)
    playerMap->transform().setLocalPosition(
        Vec3(p.z * xTransform, -52.0f - yTransform * (p.x + 37.5f), 0.0f));
  // Height is pinned in each frame, so pushes from contacts or a clip cannot lift or sink the
  // player; jumps exist only in the clip and the capsule's centre.
  transform().setPosition(Vec3(p.x, 0.05f, p.z));
  if (holdsBall() || state == Player_State::CONTROLLING || state == Player_State::STOLE_BALL) {
    float fill = core::clamp(stamina / 64.0f, 0.0f, 1.0f);
    if (isPlayerTeam_) {
      if (textTilteHome && textTilteHome->text != Position) textTilteHome->text = Position;
      if (textNameHome && textNameHome->text != Name) textNameHome->text = Name;
      if (staminaHome) staminaHome->fillAmount = fill;
    } else {
      if (textTilteAway && textTilteAway->text != Position) textTilteAway->text = Position;
      if (textNameAway && textNameAway->text != Name) textNameAway->text = Name;
      if (staminaAway) staminaAway->fillAmount = fill;
    }
  }
}

// ---------------------------------------------------------------------------------------
// The user's control (Case_Controlling) and the ball actions

void Player_Script::Case_Controlling() {
  // Works in two parts: the stick moves the player and may start a turn, a spin or a push of the
  // ball, then at most one button action is chosen. The second part can overwrite the state set by
  // the first.
  const float dt = time().deltaTime;
  if (!sphere) return;
  auto& s = *sphere;
  // The user has moved on to another player, so this one resets his running pace and joins the
  // automatic play.
  if (access::inputPlayer(s) != &gameObject()) {
    setClipSpeed("running", 1.2f);
    speedForAnimation = 4.0f;
    state = Player_State::MOVE_AUTOMATIC;
    return;
  }
  bool holding = holdsBall();
  if (s.fHorizontal == 0.0f && s.fVertical == 0.0f) {
    playClip("rest", false);
  } else {
    // Kept before runStep overwrites it, since the change of direction is judged by comparing the
    // two steps.
    oldVelocityPlayer = actualVelocityPlayer;
    Vec3 R = cameraTransform_ ? cameraTransform_->right() : vec3::right;
    Vec3 F = cameraTransform_ ? cameraTransform_->forward() : vec3::forward;
    // The stick is read along the camera's axes, so up on the stick is away from the viewer. Any
    // tilt in the camera's forward vector is dropped by faceFlat.
    Vec3 aim = transform().position() + R * s.fHorizontal + F * s.fVertical;
    const char* startClip = holding ? "starting_ball" : "starting";
    const char* runClip = holding ? "running_ball" : "running";
    if (isPlaying("rest")) {
      playClip(startClip);
      speedForAnimation = 1.0f;
    }
    if (!isPlaying(startClip)) playClip(runClip, false);
    faceFlat(aim);
    runStep(dt);
    Vec3 a = norm(oldVelocityPlayer), b = norm(actualVelocityPlayer);
    // Cosine of the change of direction: 1 is straight on, 0 is a right angle or a missing earlier
    // step, and below 0 is a turn of more than 90 degrees.
    dotp = core::dot(a, b);

    if (holding) {
      if (dotp < 0.0f) {
        // A Control above 1 is what lets a player turn back with the ball; at 1 or below he loses
        // it.
        if (Control <= 1.0f) {
          // the turn that loses the ball: it carries on along the old run
          timeToBeSelectable = clipLength("turn");
          temporallyUnselectable = true;
          playClip("turn");
          state = Player_State::CHANGE_DIRECTION;
          turn(180.0f);
          access::release(s);
          // With the capsule on, his own body would stand in the way of the ball as it rolls on.
          if (capsule_) capsule_->setEnabled(false);
          if (ballBody_)
            ballBody_->addForce(-transform().forward() * 1500.0f, platform::physics::ForceMode::Force);
        } else {
          timeToBeSelectable = clipLength("compas");
          temporallyUnselectable = true;
          playClip("compas");
          state = Player_State::CHANGE_DIRECTION;
          turn(180.0f);
        }
      } else if (dotp > 0.95f && s.bSprintButton) {
        // Reached with the sprint button held while running almost straight, within about 18
        // degrees (cosine 0.95).
        timeToBeSelectable = clipLength("spin2");
        temporallyUnselectable = true;
        playClip("spin2");
        state = Player_State::SPIN;
      }
      float ang = core::angle(a, b);
      // Any bend of more than 1 degree brings a burst for a player with Control above 1. At
      // Control 1.2 the speed becomes 0.2 * 10 + 4 = 6.
      if (ang > 1.0f && Control > 1.0f) {
        playerLog("speed up");
        setClipSpeed("running_ball", 1.25f);
        speedForAnimation = (Control - 1.0f) * 10.0f + 4.0f;
        // Keeps the burst for the next frame's run: without it the last branch of this method
        // would set the speed back to 4 at once.
        temporallyTurn = true;
      } else if (dotp == 1.0f && random().range(0, 3) == 1 && holdsBall()) {
        // the ball is pushed ahead; the player regains it by touching it
        setClipSpeed("running", Control * 1.4f);
        // The sprint pace lets him catch up with the ball he is about to push away.
        speedForAnimation = speedForSprint * Control;
        if (ballBody_)
          ballBody_->setVelocity(norm(actualVelocityPlayer) * static_cast<float>(random().range(5, 10)) *
                                 Speed);
        access::setOwner(s, nullptr);
        // the dribbler keeps the ball in all but name: the buttons keep their faces
        s.changeBtnUI = false;
        if (inGame) inGame->note("kick", "push", &gameObject());
        playerLog("uncontroll ball");
      }
    }
  }

  // Read again because the turn or the push above may have given the ball away in this very frame.
  holding = holdsBall();
  GameObject* own = access::owner(s);
  const bool free = own == nullptr;
  // Starts an action and locks the player for the length of its clip, with the timer set alongside
  // the flag as closingStep requires.
  auto act = [&](const char* clip, Player_State st) {
    playClip(clip);
    state = st;
    temporallyUnselectable = true;
    timeToBeSelectable = clipLength(clip);
  };
  // The order decides when several buttons are down, and only the first match acts. Each of the
  // ball actions also clears its press, so that one press does not act again in a later frame or
  // for the next player.
  if (s.bLongPassButton && holding) {
    act("pass", Player_State::LONG_PASSING);
    s.pressiPhoneLongPassButton = false;
  } else if (s.bPassButton && holding) {
    act("pass", Player_State::PASSING);
    s.pressiPhonePassButton = false;
  } else if (s.bShootButtonFinished && holding) {
    act("shoot", Player_State::SHOOTING);
    setCurl(goalAtt, true);
    s.pressiPhoneShootButton = false;
    s.bShootButtonFinished = false;
  } else if (s.bShootButtonFinished && !holding && (own || !s.changeBtnUI)) {
    // A free ball with changeBtnUI false is one the dribbler has pushed ahead. The buttons then
    // act as they do against an owner, with a tackle here and a challenge below, rather than as an
    // attack on a loose ball.
    act("tackle", Player_State::TACKLE);
    s.pressiPhoneShootButton = false;
    s.bShootButtonFinished = false;
  } else if (s.bShootButtonFinished && free) {
    // The length of the rest clip is the time he has to reach the ball: stepGoToAttacking gives up
    // when the lock runs out.
    act("rest", Player_State::GO_TO_ATTACKING);
    s.pressiPhoneShootButton = false;
    s.bShootButtonFinished = false;
  } else if (s.bPassButton && !holding && (own || !s.changeBtnUI)) {
    act("fight", Player_State::PICK_BALL);
    s.pressiPhonePassButton = false;
  } else if (s.bPassButton && free) {
    act("heading_fullscale", Player_State::HEADING);
    s.pressiPhonePassButton = false;
  } else if (s.bSprintButton && !holding) {
    playerLog("speed up");
    setClipSpeed("running", 1.45f);
    speedForAnimation = 5.0f;
    s.pressiPhoneSprintButton = false;
  } else if (s.bSprintButtonFinished) {
    playerLog("speed normal");
    setClipSpeed("running", 1.2f);
    speedForAnimation = 4.0f;
    s.pressiPhoneSprintButton = false;
    s.bSprintButtonFinished = false;
  } else if (holding && !temporallyTurn) {
    // Back to the normal pace for a ball holder, unless this frame's bend has just earned him the
    // burst.
    setClipSpeed("running", 1.2f);
    speedForAnimation = 4.0f;
  }
}

// Prepares the curl from the flat distance D to the aim: the nearer it is, the stronger and
// shorter the curl. At D = 14.6 the factor is 2 in size and the time at most 0.5 * Control
// seconds. Without an aim or a ball, or closer than 0.001, the earlier values stay.
void Player_Script::setCurl(const Transform* aim, bool userRule) {
  if (!aim || !sphere) return;
  Vec3 g = localOf(aim->position());
  Vec3 d = aim->position() - transform().position();
  float D = std::sqrt(d.x * d.x + d.z * d.z);
  if (D < 1e-3f) return;
  // The sign depends on which side of his heading the aim lies, and the two rules give opposite
  // signs for the same side.
  float rooling = userRule ? (g.x < 0.0f ? 1.0f : -1.0f) : (g.x > 0.0f ? 1.0f : -1.0f);
  sphere->rooling = rooling;
  sphere->factor = rooling * 29.2f / D;
  sphere->roolingTime = D / 29.2f * random().range(0.0f, Control);
}

// Waits for the pass clip and then sends the ball. Releasing it makes holdsBall() false, so later
// frames of the same clip cannot kick again, and a player who lost the ball in the meantime kicks
// nothing.
void Player_Script::stepPassing(bool longPass) {
  if (!isPlaying("pass")) {
    state = Player_State::MOVE_AUTOMATIC;
    kickOffPass_ = false;
  }
  if (!(nt("pass") > 0.1f && holdsBall())) return;
  release();
  const bool kickOff = kickOffPass_;
  kickOffPass_ = false;
  // Who receives: at a kick-off the partner named by the match controller, in open play a fresh
  // search for the user's side. A CPU player keeps the target that Case_Oponent_Attack found when
  // it decided to pass.
  if (kickOff) {
    Player_Script* mate = nullptr;
    if (inGame) mate = isPlayerTeam_ ? inGame->passed : inGame->passed_oponent;
    // Without a partner, or if the partner is this player himself, the pass goes out with no
    // target.
    target = mate && mate != this ? &mate->gameObject() : nullptr;
    if (isPlayerTeam_ && sphere) access::setInputPlayer(*sphere, target);
  } else if (isPlayerTeam_) {
    if (longPass)
      longPassSearch(players);
    else
      shortPassSearch(players, true);
    // Control moves to the receiver as the ball leaves. A null target is passed on too, and is
    // followed by the choice of the nearest team-mate below.
    if (sphere) access::setInputPlayer(*sphere, target);
  }
  // A pass into space leaves the user in control of the team-mate nearest the ball.
  if (isPlayerTeam_ && sphere && !target) sphere->ActivateNearestPlayer(true);
  // ballBody_ is found only through ballObject_, so past this check the ball object exists as
  // well.
  if (!ballBody_ || !sphere) return;
  if (!longPass) {
    if (target) {
      Vec3 d = target->transform().position() - transform().position();
      d.y = 0.0f;
      // Speed grows with distance but stays within 10 to 45, and a fifth of it is lift. A mate 20
      // units away gets 28 with a lift of 5.6; one at 5 units would get 7 and is raised to 10,
      // with a lift of 2.
      float m = core::clamp(len(d) * 1.4f, 10.0f, 45.0f);
      Vec3 dn = norm(d);
      access::kick(*sphere, Vec3(dn.x * m, m / 5.0f, dn.z * m));
    } else {
      access::kick(*sphere, transform().forward() * 20.0f);
    }
  } else {
    Vec3 bp = ballObject_->transform().position();
    if (target) {
      faceFlat(target->transform().position());
      sphere->calcBallisticVelocityVector(target->transform().position(), 1.7f);
    } else {
      sphere->calcBallisticVelocityVector(Vec3(0.0f, bp.y, bp.z + 1.0f), 1.55f);
    }
  }
  if (inGame) inGame->note("kick", kickOff ? "kick_off" : longPass ? "long_pass" : "pass", &gameObject());
  notePass();
}

// The ball leaves after 0.2 of the clip, and only if he still owns it. The power was gathered
// earlier by onGui in barPosition.
void Player_Script::stepShooting() {
  if (!isPlaying("shoot")) state = Player_State::MOVE_AUTOMATIC;
  if (!(nt("shoot") > 0.2f && holdsBall())) return;
  state = Player_State::MOVE_AUTOMATIC;
  release();
  if (!ballBody_ || !sphere) return;
  Vec3 f = transform().forward();
  if (isPlayerTeam_) {
    // barPosition runs from 0 to 62, so p lies between 0.8 and about 1.77. At 32 it is 1.3, a
    // speed of 36.4 forwards and 8.45 upwards.
    float p = barPosition / 64.0f + 0.8f;
    access::kick(*sphere, Vec3(f.x * 28.0f * p, 6.5f * p, f.z * 28.0f * p));
    // Cleared so that the next shot does not inherit this power.
    barPosition = 0;
  } else {
    float D = goalPosition ? core::distance(goalPosition->position(), transform().position()) : 22.0f;
    // Distance sets the power, with a floor that holds up to 26.4 units: from there or nearer the
    // speed is 28 * 1.2 = 33.6. A missing goalPosition counts as 22 and so also gives the floor.
    float k = core::clamp(D / 22.0f, 1.2f, 3.0f);
    float r = random().range(1.0f, 7.0f);
    access::kick(*sphere, Vec3(f.x * 28.0f * k, k * r, f.z * 28.0f * k));
  }
  if (inGame) inGame->note("kick", "shot", &gameObject());
  noteShot();
}

void Player_Script::stepGoToAttacking(float dt) {
  if (sphere && sphere->shadowBall) {
    Vec3 sp = sphere->shadowBall->transform().position();
    Vec3 l = localOf(sp);
    float m = len(l);
    // Beyond 7 units from shadowBall he only turns towards it, between 3 and 7 he runs at it, and
    // within 3 he strikes: a header if the real ball is above 2, a volley otherwise.
    if (m > 7.0f) {
      steerTowards(sp, 20.0f);
      playClip("rest", false);
    } else if (m > 3.0f) {
      steerTowards(sp, 20.0f);
      playClip("running", false);
      transform().setPosition(transform().position() + transform().forward() * 3.5f * dt);
    } else if (ballObject_ && ballObject_->transform().position().y > 2.0f) {
      // Renewing the timer and the flag before the strike matters: the last line of this method
      // would otherwise be able to send him back to automatic play in the same frame.
      timeToBeSelectable = clipLength("heading_fullscale");
      temporallyUnselectable = true;
      // aimed at the goal attacked, as a volley is: a header along the run to the ball would
      // send a throw-in straight back over the line it came from
      if (goalAtt) faceFlat(goalAtt->position());
      playClip("heading_fullscale");
      state = Player_State::HEADING;
    } else {
      timeToBeSelectable = clipLength("strike_forward");
      temporallyUnselectable = true;
      if (goalAtt) faceFlat(goalAtt->position());
      playClip("strike_forward");
      state = Player_State::VOLLEY;
      playerLog("volley");
    }
  }
  // The flag is the one closingStep derived from the window opened by the button, so this is where
  // an attempt that never reached the ball ends.
  if (!temporallyUnselectable) state = Player_State::MOVE_AUTOMATIC;
}

// Picks a receiver ahead of the player. The user rule takes the mate closest to the line of run,
// within 15 units and 5 to the side. The other rule minimises distance plus sideways offset: a
// mate at local (2, 0, 10) scores about 12.2 and beats one at (6, 0, 8), who scores 16. With
// nobody suitable the target is null and bestCandidateCoord stays 1000.
void Player_Script::shortPassSearch(const std::vector<GameObject*>& side, bool userRule) {
  target = nullptr;
  bestCandidatemagnitude = 10.0f;
  bestCandidateCoord = 1000.0f;
  const LocalFrame frame(transform());
  for (GameObject* p : side) {
    if (!p || p == &gameObject()) continue;
    Vec3 l = frame.of(p->transform().position());
    float m = len(l), ax = std::fabs(l.x);
    if (userRule) {
      if (m < 15.0f && ax < 5.0f && l.z > 0.0f && ax < bestCandidateCoord) {
        bestCandidateCoord = ax;
        target = p;
      }
    } else if (ax < 15.0f && l.z > 0.0f && m + ax < bestCandidateCoord) {
      bestCandidateCoord = m + ax;
      target = p;
    }
  }
}

// Picks the farthest mate ahead who is more than 10 units away and less than 20 to the side: of
// two at 12 and 30 units, the one at 30. bestCandidateCoord is left at 1000, so the sideways
// offset does not rank the candidates.
void Player_Script::longPassSearch(const std::vector<GameObject*>& side) {
  target = nullptr;
  bestCandidatemagnitude = 10.0f;
  bestCandidateCoord = 1000.0f;
  const LocalFrame frame(transform());
  for (GameObject* p : side) {
    if (!p || p == &gameObject()) continue;
    Vec3 l = frame.of(p->transform().position());
    float m = len(l), ax = std::fabs(l.x);
    if (m > bestCandidatemagnitude && ax < 20.0f && l.z > 0.0f && ax < bestCandidateCoord) {
      target = p;
      bestCandidatemagnitude = m;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Automatic play and the CPU attack

void Player_Script::turnTowardsGoalSharp() {
  if (!goalPosition) return;
  Vec3 g = localOf(goalPosition->position());
  float m = len(g);
  if (m <= 0.0f) return;
  // Five times the usual steering: up to 150 degrees in one call, and 90 for a goal at local (3,
  // 0, 4). Used when no receiver was found, to bring other mates into view ahead of him.
  inputSteer = 5.0f * g.x / m;
  turn(inputSteer * 30.0f);
}

// Plays a CPU carrier for one frame: dribble, then perhaps a pass, then perhaps a shot. Each later
// choice may overwrite the state of an earlier one.
void Player_Script::Case_Oponent_Attack() {
  const float dt = time().deltaTime;
  bool holding = holdsBall();
  bool dribble = true;
  if (!holding) {
    AI = false;
  } else {
    // Points the shared steering at this player; AI then tells whether that steering or the simple
    // run towards the goal moves him in this frame.
    if (AIStation) AIStation->ChangeContext(&gameObject());
    dribble = !AI;
  }
  if (dribble) {
    setClipSpeed("running", 1.2f);
    speedForAnimation = 4.0f;
    playClip("running_ball", false);
    if (goalPosition) steerTowards(goalPosition->position(), 10.0f);
    runStep(dt);
    // The push is tried only with the goal less than 30 units to the side in his own frame.
    // holdsBall() being true also guarantees that sphere is set for the lines below.
    if (random().range(0, 3) == 1 && holdsBall() && goalPosition &&
        std::fabs(localOf(goalPosition->position()).x) < 30.0f) {
      setClipSpeed("running", Control * 1.4f);
      speedForAnimation = speedForSprint * Control;
      if (ballBody_)
        ballBody_->setVelocity(transform().forward() * static_cast<float>(random().range(6, 10)) * Speed);
      access::setOwner(*sphere, nullptr);
      playerLog("uncontroll ball");
      sphere->changeBtnUI = false;
      if (inGame) inGame->note("kick", "push", &gameObject());
    }
  }

  const auto& side = isPlayerTeam_ ? players : oponents;
  timeToPass -= dt;
  // oponents holds the OponentTeam players, so for a CPU carrier this asks whether a team-mate is
  // ahead to pass to. With nobody ahead the timer stays below zero and the question is asked again
  // next frame.
  if (timeToPass < 0.0f && NoOneInFront(oponents)) {
    switch (type) {
      case TypePlayer::MIDDLER:
        timeToPass = random().range(0.1f, 5.0f);
        break;
      case TypePlayer::ATTACKER:
        timeToPass = random().range(1.0f, 5.0f);
        break;
      default:
        timeToPass = random().range(0.1f, 1.0f);
        break;
    }
    // Attackers never choose the long pass. The target found here is used by stepPassing once the
    // clip has advanced.
    if (random().range(0, 2) == 0 && type != TypePlayer::ATTACKER && holdsBall()) {
      longPassSearch(side);
      if (target) {
        state = Player_State::LONG_PASSING;
        playClip("pass");
      } else {
        turnTowardsGoalSharp();
      }
    } else {
      shortPassSearch(side, isPlayerTeam_);
      // 1000 is the value the search starts from, so anything else means a receiver was found.
      if (bestCandidateCoord != 1000.0f) {
        state = Player_State::PASSING;
        playClip("pass");
      } else {
        turnTowardsGoalSharp();
      }
    }
    // The lock applies even when no receiver was found and he only turned.
    timeToBeSelectable = 1.0f;
    temporallyUnselectable = true;
  }

  // Tested after the pass, so when both apply in one frame the shot replaces it.
  if (holdsBall() && goalPosition) {
    Vec3 toGoal = goalPosition->position() - transform().position();
    float D = len(toGoal);
    Vec3 g = localOf(goalPosition->position());
    float a = core::angle(toGoal, transform().forward());
    // Near the goal, under 15 units, a rough aim of 35 degrees is enough even through a crowd.
    // From 15 to 30 units the aim must be within 5 degrees and the lane clear.
    if ((D < 15.0f && g.z > 0.0f && a < 35.0f) || (D < 30.0f && a < 5.0f && !NoOneAvoid())) {
      setCurl(goalAtt, false);
      state = Player_State::SHOOTING;
      playClip("shoot");
      timeToBeSelectable = clipLength("shoot");
      temporallyUnselectable = true;
    }
  }
}

// Keeps a player without a task near his home spot, shifted towards the play. He waits for
// timeToRemove to pass 1 second before he sets off again, which stops him from twitching with each
// small move of the ball.
void Player_Script::stepMoveAutomatic(float dt) {
  if (!temporallyTurn) {
    setClipSpeed("running_ball", 1.0f);
    speedForAnimation = 4.0f;
  }
  timeToRemove += dt;
  Vec3 pos = transform().position();
  Vec3 toHome = initialPosition - pos;
  float dHome2 = toHome.x * toHome.x + toHome.y * toHome.y + toHome.z * toHome.z;
  // Too far from home comes before everything else, ball included. A home spot exactly behind him
  // gives a turn of 10 * 20 = 200 degrees.
  if (dHome2 > maxDistanceFromPosition * maxDistanceFromPosition) {
    steerTowardsAboutTurn(initialPosition, 20.0f, 10.0f);
    playClip("running", false);
    runStep(dt);
    return;
  }
  if (!ballObject_) return;
  Vec3 bp = ballObject_->transform().position();
  // The spot to take up lies maxDistanceFromPosition from home, in the direction from the player
  // to a point 10 units in front of the ball.
  Vec3 T =
      initialPosition + norm(bp + ballObject_->transform().forward() * 10.0f - pos) * maxDistanceFromPosition;
  float dBall = core::distance(bp, pos);
  Vec3 v(0.0f);
  if (dBall > 5.0f) {
    v = localOf(T);
  } else if (dBall > 3.0f && dBall < 5.0f) {
    // Between 3 and 5 units from the ball he holds his ground: the zero vector gives m = 0 and
    // leads to the resting branch below.
    v = Vec3(0.0f);
  } else {
    GameObject* o = sphere ? access::owner(*sphere) : nullptr;
    // A team-mate with the ball less than 3 units away is given room by a step back.
    if (dBall < 3.0f && o && o->tag() == gameObject().tag()) {
      playClip("jump_backwards_bucle");
      state = Player_State::ONE_STEP_BACK;
      return;
    }
    v = T;
  }
  float m = len(v);
  inputSteer = m > 0.0f ? v.x / m : 0.0f;
  // A spot straight behind has no sideways part to steer by, so a fixed 20 degrees starts the
  // turn.
  if (m > 0.0f && inputSteer == 0.0f && v.z < 0.0f) {
    inputSteer = 1.0f;
    turn(20.0f);
  } else if (inputSteer > 0.0f) {
    turn(inputSteer * 20.0f);
  }
  if (m < 1.5f) {
    faceFlat(bp);
    playClip("rest", false);
    timeToRemove = 0.0f;
  } else if (timeToRemove > 1.0f) {
    playClip("running", false);
    runStep(dt);
  }
}

// ---------------------------------------------------------------------------------------
// Contacts

void Player_Script::onCollisionStay(const platform::physics::Collision& c) {
  GameObject* other = c.gameObject;
  if (!other || !sphere) return;
  auto& s = *sphere;
  if (other->compareTag("Ball")) {
    Vec3 f = transform().forward();
    // Defending or tackling knocks the ball loose ahead of him instead of winning it, and a tackle
    // sends it harder, 8 against 5.
    if (state == Player_State::DEFENSE) {
      access::release(s);
      if (sphere) access::kick(*sphere, f * 5.0f);
    } else if (state == Player_State::TACKLE) {
      access::release(s);
      if (sphere) access::kick(*sphere, f * 8.0f);
    }
    if (state == Player_State::HEADING) {
      access::release(s);
      float D = goalAtt ? core::distance(goalAtt->position(), transform().position()) : 22.0f;
      // Header power grows with the distance to the goal attacked, from 20 up to 30 forwards at 33
      // units or more.
      float k = core::clamp(D / 22.0f, 1.0f, 1.5f);
      float r = random().range(1.0f, 5.0f);
      if (sphere) access::kick(*sphere, Vec3(f.x * 20.0f * k, k * r, f.z * 20.0f * k));
      if (inGame) inGame->note("kick", "header", &gameObject());
      playClip("rest");
      // A CPU player chases his own header, while a user-side player returns to automatic play.
      state = isPlayerTeam_ ? Player_State::MOVE_AUTOMATIC : Player_State::STOLE_BALL;
      noteShot();
    }
    // Judged by the clip and not by the state, and only in its first 0.6, so that a late touch on
    // the follow-through is no shot.
    if (isPlaying("strike_forward") && nt("strike_forward") < 0.6f) {
      access::release(s);
      float D = goalPosition ? core::distance(goalPosition->position(), transform().position()) : 22.0f;
      float k = core::clamp(D / 22.0f, 1.2f, 2.0f);
      float r = random().range(2.0f, 6.0f);
      if (sphere) access::kick(*sphere, Vec3(f.x * 28.0f * k, k * r, f.z * 28.0f * k));
      if (inGame) inGame->note("kick", "volley", &gameObject());
      noteShot();
    } else if (!temporallyUnselectable && !takingSetPiece() &&
               transform().inverseTransformPoint(other->transform().position()).y < 1.5f) {
      // He takes the ball when he is free to act, is not at a set piece and the ball is below 1.5
      // in his frame. Contact lasts many frames, so the handover is done only when the owner
      // really changes.
      if (access::owner(s) != &gameObject()) {
        other->transform().setRotation(core::kIdentity);
        access::setOwner(s, &gameObject());
        s.changeBtnUI = true;
      }
      // The user's control follows the ball to whichever of his players has it.
      if (isPlayerTeam_) access::setInputPlayer(s, &gameObject());
      if (isOponentTeam_ && state != Player_State::DEFENSE) state = Player_State::OPONENT_ATTACK;
    }
    // Recorded for any touch, deflections included; MatchStats names the scorer from it.
    access::setLastTouched(inGame, &gameObject());
    return;
  }

  const bool otherPlayerTeam = other->compareTag("PlayerTeam1");
  if (!otherPlayerTeam && !other->compareTag("OponentTeam")) return;
  Player_Script* op = other->getComponent<Player_Script>();
  if (!op) return;
  GameObject* own = access::owner(s);
  if (otherPlayerTeam && own == other && state == Player_State::STOLE_BALL && !temporallyUnselectable) {
    // The challenge counts only from level with or in front of the holder, measured in the
    // holder's own frame; running into his back does not start it.
    Vec3 rel = glm::inverse(other->transform().rotation()) *
               (transform().position() - other->transform().position());
    if (rel.z >= 0.0f) {
      playClip("fight");
      timeToBeSelectable = clipLength("fight");
      temporallyUnselectable = true;
      state = Player_State::PICK_BALL;
    }
  }
  // Checked before the busy test, so a player in the middle of an action, even a challenge begun
  // just above, is also thrown off by a turn or spin.
  if (op->isPlaying("compas") || op->isPlaying("spin2")) {
    timeToBeSelectable = clipLength("starting_ball");
    temporallyUnselectable = true;
    playClip("starting_ball");
    state = Player_State::STAGGER;
  } else if (temporallyUnselectable) {
    // busy with an action
  } else if (op->state == Player_State::PICK_BALL) {
    playClip("starting_ball");
    // Compares Mental * 75 / stamina of challenger and challenged. With Mental 1 on both sides, 60
    // against 60 stamina gives 1.25 - 1.25 = 0 and the ball is lost; a challenger at 50 gives 1.5
    // - 1.25 = 0.25 and the holder keeps it. He staggers either way, but only the loser is locked.
    float m = op->Mental * 75.0f / op->stamina - Mental * 75.0f / stamina;
    if (m < 0.2f) {
      // only the challenged holder loses the ball; a bystander leaves a third player's ball alone
      if (holdsBall()) access::release(s);
      timeToBeSelectable = clipLength("starting_ball");
      temporallyUnselectable = true;
    }
    // In the two cases above the stagger is scaled by 1 and by 0.75.
    interacFore = core::clamp(1.0f - m, 0.7f, 1.3f);
    state = Player_State::STAGGER;
  } else if (holdsBall() && op->state == Player_State::TACKLE) {
    access::release(s);
    playClip("stumble");
    timeToBeSelectable = clipLength("stumble");
    temporallyUnselectable = true;
    state = Player_State::JUMP;
  } else if (other->tag() != gameObject().tag() && own == other) {
    // Touching the opponent on the ball makes this player defend, while the holder is freed at
    // once and goes on with the ball.
    playClip("ne_sau");
    timeToBeSelectable = clipLength("ne_sau");
    temporallyUnselectable = true;
    state = Player_State::DEFENSE;
    op->temporallyUnselectable = false;
    op->playClip("starting_ball");
    op->state = Player_State::CONTROLLING;
  }
}

bool Player_Script::takingSetPiece() const {
  // A set-piece taker does not retake the ball he is placing or kicking.
  return inGame && inGame->candidateToThrowIn == &gameObject() && inGame->state != InGameState::PLAYING;
}

void Player_Script::notePass() {
  if (stats_) stats_->notePass(isPlayerTeam_);
}

void Player_Script::noteShot() {
  if (stats_) stats_->noteShot(isPlayerTeam_);
}

// ---------------------------------------------------------------------------------------
// Overlay

void Player_Script::onGui(platform::ui::Gui& gui) {
  if (!sphere || !headTransform) return;
  // The power bar belongs to the user's current player or to the penalty taker, and only while the
  // shoot button's time is running.
  const bool bar = sphere->timeShootButtonPressed > 0.0f &&
                   (access::inputPlayer(*sphere) == &gameObject() || state == Player_State::PENALTY);
  const bool label = holdsBall() || state == Player_State::CONTROLLING || state == Player_State::STOLE_BALL;
  if (!bar && !label) return;
  if (!camera_ && cameraTransform_) camera_ = cameraTransform_->gameObject().getComponent<core::Camera>();
  const auto& screen = scene().engine().screen();
  const float H = static_cast<float>(screen.height);
  // Without a camera the point falls at the screen's corner with a positive z and so counts as
  // visible. A z of 0 or less means the head is behind the camera, where the projected point would
  // be misleading.
  Vec3 sp = camera_ ? camera_->worldToScreenPoint(headTransform->position(), screen) : Vec3(0.0f, 0.0f, 1.0f);
  const bool onScreen = sp.z > 0.0f;
  // The bar shows the value of the previous call, then updates it. The count wraps within 0 to 62:
  // 0.5 s gives 32, while 1 s gives 64 % 63 = 1, so holding on for too long starts again from a
  // weak shot.
  if (bar) {
    if (onScreen)
      gui.bar({sp.x - 30.0f, H - sp.y - 58.0f, static_cast<float>(barPosition), 10.0f}, 1.0f,
              {1, 0.8f, 0.1f, 1});
    // the power counts while the button is held, whether or not the bar is in view
    barPosition = static_cast<std::int32_t>(sphere->timeShootButtonPressed * 64.0f) % 63;
  }
  if (label && onScreen) {
    gui.beginArea({sp.x - 30.0f, H - sp.y - 45.0f, 60.0f, 10.0f});
    gui.label(Name);
    gui.endArea();
  }
}

}  // namespace players
