// The pitch volumes: goals (with the net), touch lines, goal lines and penalty areas.
#include <cmath>

#include "game/match/NetMesh.h"
#include "game/menus/Celebrations.h"
#include "game/menus/UIMsg.h"
#include "game/players/Area_Script.h"
#include "game/players/Banda_Script.h"
#include "game/players/Banner.h"
#include "game/players/Corner_Script.h"
#include "game/players/GoalKeeper_Script.h"
#include "game/players/Goal_Script.h"
#include "game/players/MatchAccess.h"
#include "game/players/Player_Script.h"
#include "platform/anim/Animation.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Elements.h"

namespace players {

using match::InGameState;
using platform::core::Vec3;

// Returns the message object. The goal and touch-line triggers keep it in their UIMsg field and
// ask for a banner only while that field is null.
GameObject* showBanner(platform::core::Scene& scene, std::string_view text) {
  return menus::UIMsg::show(scene, text);
}

namespace {
// The match controller sits on the object tagged MainCamera. The result is null when there is no
// such object or it has no controller.
match::InGameState_Script* controllerOf(platform::core::Scene& sc) {
  GameObject* cam = sc.findWithTag("MainCamera");
  return cam ? cam->getComponent<match::InGameState_Script>() : nullptr;
}
// Compares enumerator values, so it depends on the declaration order of InGameState: whatever is
// declared from RESTING to PENALTY_DOING_2 counts. PENALTY_DONE and PENALTY_END are tested
// separately in onTriggerEnter.
bool inShootOut(InGameState s) {
  auto v = static_cast<int>(s);
  return v >= static_cast<int>(InGameState::RESTING) && v <= static_cast<int>(InGameState::PENALTY_DOING_2);
}
}  // namespace

// ---------------------------------------------------------------------------------------
// Goal

void Goal_Script::start() {
  if (!sphere) sphere = scene().findObjectOfType<match::Sphere>();
  if (!ingame) ingame = controllerOf(scene());
  // Rest shape of the net. deformNet starts from this copy each time, so dents do not add up.
  if (red) arrayOriginalVertices = red->vertices;
  source = gameObject().getComponents<platform::core::AudioSource>();
}

void Goal_Script::fixedUpdate() { trackBall(); }

// Compares the ball's position with the one from the previous call and leaves the verdict in
// crossedInMouth_, crossing_ and prevOutside_ for onTriggerEnter. It works in the parent's frame
// and adds only the volume's local position, so the volume must have no rotation or scale of its
// own.
void Goal_Script::trackBall() {
  if (!sphere) return;
  auto* box = getComponent<platform::physics::BoxCollider>();
  const Transform* frame = transform().parent();
  // tracked_ is not set on this path. While it is false, onTriggerEnter skips the mouth test and
  // reports the ball's own position.
  if (!box || !frame) return;
  // The mouth in the goal's frame (local +z out of the pitch): the volume's near face is the
  // line the ball must be wholly over, its width and height those of the mouth.
  const Vec3 c = transform().localPosition() + box->center(), h = box->size() * 0.5f;
  const Vec3 p = frame->inverseTransformPoint(sphere->transform().position());
  // The volume reports the ball as soon as it overlaps it, so the ball counts as over the
  // line once its centre is within a radius of the near face.
  const float radius = sphere->collider() ? sphere->collider()->radius() : 0.0f;
  const float line = c.z - h.z - radius;
  if (tracked_ && prevBall_.z <= line && p.z > line) {
    // Fraction of the step at which the centre met the line. From z -0.5 to 0.3 with the line at
    // -0.1, k is 0.4 / 0.8 = 0.5. The divisor is above zero because the branch requires
    // prevBall_.z <= line < p.z.
    const float k = (line - prevBall_.z) / (p.z - prevBall_.z);
    const Vec3 x = prevBall_ + (p - prevBall_) * k;
    crossedInMouth_ = std::abs(x.x - c.x) <= h.x && x.y <= c.y + h.y;
    crossing_ = frame->transformPoint(x);
  } else if (p.z <= line) {
    // Only a ball back on the pitch side clears the verdict. Behind the line it persists, so a
    // trigger event that comes some steps after the crossing still finds it.
    crossedInMouth_ = false;
  }
  const bool inside = std::abs(p.x - c.x) <= h.x && p.y <= c.y + h.y && p.z > line && p.z <= c.z + h.z;
  // Last position outside the volume, in the goal's frame; a refused ball is put back here.
  if (!inside) prevOutside_ = p;
  prevBall_ = p;
  tracked_ = true;
}

void Goal_Script::onTriggerEnter(platform::physics::Collider& other) {
  if (!other.gameObject().compareTag("Ball")) return;
  const InGameState st = access::matchState(ingame);
  // Brings the verdict up to date with the ball's present position. If the ball is behind the line
  // and has not moved since the last call, the verdict stays as it was.
  trackBall();
  if (tracked_ && !crossedInMouth_) {
    // In through the side netting or the roof (a fast ball can pass a thin net within one
    // physics step): the net stops it, on the side it came from, and it is no goal.
    if (sphere) {
      auto* body = sphere->body();
      const Transform* frame = transform().parent();
      if (body && frame) {
        sphere->transform().setPosition(frame->transformPoint(prevOutside_));
        // Without this the ball would keep its speed and run into the net again from the restored
        // position.
        body->setVelocity(Vec3(0.0f));
      }
      if (ingame) ingame->note("goal_refused", "outside_the_posts", ingame->lastTouched, &crossing_);
    }
    return;
  }
  // In the shoot-out only the kick being taken can score, and it is judged once; balls
  // that arrive before the kick or after it was judged count for nothing.
  const bool shootOut = inShootOut(st) || st == InGameState::PENALTY_DONE || st == InGameState::PENALTY_END;
  // penaltyKickLive is cleared once the goal is counted, so a second entry during the same kick is
  // refused below.
  const bool liveKick = st == InGameState::PENALTY_DOING_2 && ingame && ingame->penaltyKickLive;
  if (shootOut && !liveKick) {
    if (ingame && st != InGameState::RESTING)
      ingame->note("goal_refused", "shoot_out_dead_ball", nullptr, nullptr);
    return;
  }
  if (sphere) access::release(*sphere);
  if (goalKeeper) {
    if (!shootOut) goalKeeper->state = match::GoalKeeper_State::GOAL_KICK;
    if (auto* a = goalKeeper->animation()) a->queue("rest");
  }
  // The GOAL state and the scored flag both block a second count when the ball enters the volume
  // again.
  if (st != InGameState::GOAL && !scored && ingame) {
    // Turns 1 to 10 map to marks 0 to 9, then wrap: turn 3 gives mark 2, turn 10 gives mark 9,
    // turn 11 gives mark 0.
    int r = ingame->penaltyTurns % 10;
    std::size_t mark = r == 0 ? 9u : static_cast<std::size_t>(r - 1);
    if (mark < ingame->shoot_marks.size() && ingame->shoot_marks[mark])
      ingame->shoot_marks[mark]->sprite = markScored;
    // The side is decided by whose keeper guards this goal, not by who touched the ball last, so
    // an own goal counts for the attacking side.
    if (goalKeeper && goalKeeper->gameObject().compareTag("GoalKeeper_Oponent")) {
      ingame->score_player += 1;
      ingame->scoredbyPlayer = true;
      ingame->scoredbyOponent = false;
    } else if (goalKeeper && goalKeeper->gameObject().compareTag("GoalKeeper")) {
      ingame->score_visiting += 1;
      ingame->scoredbyPlayer = false;
      ingame->scoredbyOponent = true;
    }
    scored = true;
    if (liveKick) ingame->penaltyKickLive = false;
    const Vec3 at = tracked_ ? crossing_ : sphere ? sphere->transform().position() : Vec3(0.0f);
    ingame->note("goal", liveKick ? "shoot_out" : "match", ingame->lastTouched, &at);
    // Must come after the scoredby flags are set, since they choose the kit.
    menus::spawnGoalConfetti(scene(), transform().position(),
                             ingame->scoredbyPlayer ? "LocalKit" : "VisitKit");
  }
  if (ingame) ingame->timeToChangeState = 2.0f;
  // A shoot-out goal shows no banner and leaves the match state as it is.
  if (!shootOut) {
    if (!UIMsg) UIMsg = showBanner(scene(), "GOAL!");
    access::setMatchState(ingame, InGameState::GOAL);
  }
  if (!source.empty() && source[0]) {
    source[0]->volume = 0.3f;
    source[0]->playOneShot(soundGoal);
  }
}

void Goal_Script::onTriggerStay(platform::physics::Collider& other) {
  if (!other.gameObject().compareTag("Ball")) return;
  deformNet(other.gameObject().transform().position());
}

void Goal_Script::deformNet(const Vec3& ballWorld) {
  if (!red) return;
  auto& verts = red->vertices;
  // If the mesh now has a different number of vertices, its present shape becomes the new rest
  // shape, which keeps the indexing below in range.
  if (arrayOriginalVertices.size() != verts.size()) arrayOriginalVertices = verts;
  const auto& t = red->transform();
  const Vec3 q = t.inverseTransformPoint(ballWorld);
  const platform::core::Mat4 m = t.localToWorldMatrix();
  for (std::size_t i = 0; i < verts.size(); ++i) {
    const Vec3& r = arrayOriginalVertices[i];
    Vec3 p = Vec3(m * platform::core::Vec4(r, 1.0f));
    Vec3 dp = p - ballWorld;
    float d = std::sqrt(dp.x * dp.x + dp.y * dp.y + dp.z * dp.z);
    Vec3 out = r;
    // Distance is measured in world units, the shift in the net's local units. At unit scale a
    // vertex 2 away moves 2 / 2.1 = 0.95 towards the ball and one 0.1 away moves 0.5; from 3 on it
    // stays at rest. The 0.1 avoids dividing by zero.
    if (d < 3.0f) {
      Vec3 v = q - r;
      const Vec3 n = i < red->normals.size() ? red->normals[i] : Vec3(0.0f);
      // Only vertices whose normal faces the ball move. A missing normal is taken as zero, so that
      // vertex keeps its rest position.
      if (v.x * n.x + v.y * n.y + v.z * n.z > 0.0f) out = r + v / (d + 0.1f);
    }
    verts[i] = out;
  }
  ++red->revision;
}

// ---------------------------------------------------------------------------------------
// Line volumes

VolumeBounds VolumeBounds::of(const GameObject& volume) {
  VolumeBounds b;
  auto* box = volume.getComponent<platform::physics::BoxCollider>();
  if (!box) return b;
  const auto& t = volume.transform();
  const Vec3 h = box->size() * 0.5f;
  // Inverted limits, so the first corner replaces both.
  b.lo = Vec3(1e30f);
  b.hi = Vec3(-1e30f);
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i choose the sign of x, y and z: i = 5 gives +x, -y, +z. All eight
    // corners are needed because the volume may be rotated.
    Vec3 c = box->center() + Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
    Vec3 w = t.transformPoint(c);
    b.lo = glm::min(b.lo, w);
    b.hi = glm::max(b.hi, w);
  }
  // The shorter horizontal side is the direction across the line: 2 by 100 gives axis 0 (x), and
  // equal sides give axis 2 (z).
  b.thinAxis = (b.hi.x - b.lo.x) < (b.hi.z - b.lo.z) ? 0 : 2;
  // Takes the world origin as the middle of the pitch: a volume from x -36 to -34 has outward -1.
  b.outward = (b.lo[b.thinAxis] + b.hi[b.thinAxis]) >= 0.0f ? 1.0f : -1.0f;
  b.valid = true;
  return b;
}

// True for a ball above the volume or beyond its outer face, within the volume's length. With x
// from 34 to 36 and outward 1, x = 37 is past at any height, while x = 35 is past only above hi.y.
bool VolumeBounds::past(const Vec3& p) const {
  if (!valid) return false;
  const int along = thinAxis == 0 ? 2 : 0;
  const bool level = p[along] >= lo[along] && p[along] <= hi[along];
  const bool over = p[thinAxis] >= lo[thinAxis] && p[thinAxis] <= hi[thinAxis];
  if (over && level && p.y > hi.y) return true;
  const float outer = outward > 0.0f ? hi[thinAxis] : lo[thinAxis];
  return level && (p[thinAxis] - outer) * outward > 0.0f;
}

// ---------------------------------------------------------------------------------------
// Touch line

void Banda_Script::start() {
  if (!sphere) sphere = scene().findObjectOfType<match::Sphere>();
  inGame_ = controllerOf(scene());
  // World bounds are taken once, so the volume must not move after start.
  bounds_ = VolumeBounds::of(gameObject());
}

// Catches a ball that flies over the volume or jumps through it between physics steps, which the
// trigger callback would not report.
void Banda_Script::update() {
  if (!sphere || access::matchState(inGame_) != InGameState::PLAYING) return;
  GameObject& b = sphere->gameObject();
  Vec3 p = b.transform().position();
  if (!bounds_.past(p)) return;
  // taken where it crossed: on the line side of the volume, not out in the stands
  p[bounds_.thinAxis] = bounds_.outward > 0.0f ? bounds_.lo[bounds_.thinAxis] : bounds_.hi[bounds_.thinAxis];
  ballOut(b, &p);
}

void Banda_Script::onTriggerStay(platform::physics::Collider& other) {
  if (access::matchState(inGame_) != InGameState::PLAYING || !sphere) return;
  GameObject& o = other.gameObject();
  if (o.compareTag("PlayerTeam1") || o.compareTag("OponentTeam")) {
    // The player with the ball may step onto the line; others are sent back and cannot be selected
    // for a while.
    if (access::owner(*sphere) == &o) return;
    if (auto* p = o.getComponent<Player_Script>()) {
      p->temporallyUnselectable = true;
      p->timeToBeSelectable = 1.5f;
      p->state = match::Player_State::GO_ORIGIN;
    }
  } else if (o.compareTag("Ball")) {
    ballOut(o);
  }
}

// Both callers have checked sphere and the PLAYING state. Setting THROW_IN makes those checks fail
// afterwards, so one exit is handled once. A null where means the object's own position is used.
void Banda_Script::ballOut(GameObject& o, const Vec3* where) {
  {
    access::release(*sphere);
    if (inGame_) {
      inGame_->timeToChangeState = 2.0f;
      inGame_->state = InGameState::THROW_IN;
      inGame_->positionSide = where ? *where : o.transform().position();
      // Keeps the last toucher as it was when the ball went out, apart from lastTouched, which may
      // change later.
      inGame_->touchedBeforeOut = inGame_->lastTouched;
      inGame_->note("out", "touch_line", inGame_->lastTouched, &inGame_->positionSide);
    }
    if (!UIMsg) UIMsg = showBanner(scene(), "THROW IN");
  }
}

// ---------------------------------------------------------------------------------------
// Goal line

void Corner_Script::start() {
  if (!sphere) sphere = scene().findObjectOfType<match::Sphere>();
  inGame_ = controllerOf(scene());
  bounds_ = VolumeBounds::of(gameObject());
}

void Corner_Script::update() {
  if (!sphere || access::matchState(inGame_) != InGameState::PLAYING) return;
  GameObject& b = sphere->gameObject();
  if (bounds_.past(b.transform().position())) ballOut(b);
}

void Corner_Script::onTriggerEnter(platform::physics::Collider& other) {
  if (!sphere || access::matchState(inGame_) != InGameState::PLAYING) return;
  GameObject& o = other.gameObject();
  if (o.compareTag("PlayerTeam1") || o.compareTag("OponentTeam")) {
    if (access::owner(*sphere) == &o) return;
    if (auto* p = o.getComponent<Player_Script>()) {
      p->temporallyUnselectable = true;
      p->timeToBeSelectable = 0.5f;
      p->state = match::Player_State::GO_ORIGIN;
    }
  } else if (o.compareTag("Ball")) {
    ballOut(o);
  }
}

// Hands the controller what this end of the pitch needs for either restart, the corner spot and
// the goal-kick point; the choice between them is not made here.
void Corner_Script::ballOut(GameObject& o) {
  {
    access::release(*sphere);
    if (!inGame_) return;
    inGame_->timeToChangeState = 2.0f;
    inGame_->areaCorner = area;
    inGame_->goal_kick = point_goalkick;
    inGame_->goalKeeper = goalKeeper;
    inGame_->cornerTrigger = &gameObject();
    Vec3 b = o.transform().position();
    Transform* nearer = downPosition;
    if (upPosition && downPosition) {
      Vec3 du = upPosition->position() - b, dd = downPosition->position() - b;
      // Squared distances are enough to compare. On a tie downPosition is kept.
      if (du.x * du.x + du.y * du.y + du.z * du.z < dd.x * dd.x + dd.y * dd.y + dd.z * dd.z)
        nearer = upPosition;
    } else if (!downPosition) {
      nearer = upPosition;
    }
    inGame_->cornerSource = nearer;
    inGame_->touchedBeforeOut = inGame_->lastTouched;
    inGame_->note("out", "goal_line", inGame_->lastTouched, &b);
    inGame_->state = InGameState::CORNER;
  }
}

// A ball already inside when play returns to PLAYING causes no new enter event, so staying is
// treated as entering. The state check there stops repeats.
void Corner_Script::onTriggerStay(platform::physics::Collider& other) {
  if (other.gameObject().compareTag("Ball")) onTriggerEnter(other);
}

// ---------------------------------------------------------------------------------------
// Penalty area

void Area_Script::onTriggerExit(platform::physics::Collider& other) {
  GameObject& o = other.gameObject();
  if (!o.compareTag("GoalKeeper") && !o.compareTag("GoalKeeper_Oponent")) return;
  // A keeper who leaves the area is sent back to his place, unless he is in the middle of a hand
  // pass, which the change of state would cut short.
  if (auto* k = o.getComponent<GoalKeeper_Script>())
    if (k->state != match::GoalKeeper_State::PASS_HAND) k->state = match::GoalKeeper_State::GO_ORIGIN;
}

}  // namespace players
