#include "game/online/IngameNetwork.h"

#include <cmath>

#include "game/online/InGameState_Net.h"
#include "game/online/Sphere_Net.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace online {

namespace {

// An empty name, or one no object carries, names nothing.
GameObject* byName(platform::core::Scene& sc, const std::string& name) {
  return name.empty() ? nullptr : sc.find(name);
}

// A vector argument that is there, is a vector and is finite; a message without one changes
// nothing (a ball sent to the origin by a broken message would decide a match).
bool vec3At(const Args& a, std::size_t i, platform::core::Vec3& out) {
  if (i >= a.size()) return false;
  auto* v = std::get_if<glm::vec3>(&a[i]);
  if (!v || !std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z)) return false;
  out = *v;
  return true;
}

// Far beyond any kick: a larger velocity or force is not a football's.
bool plausible(const platform::core::Vec3& v, float limit) { return glm::dot(v, v) <= limit * limit; }

}  // namespace

bool IngameNetwork::onRpc(std::string_view name, const Args& args) {
  auto* g = InGameState_Net::Instance(scene());
  if (!g) return false;
  auto& sc = scene();
  Sphere_Net* ball = g->ball();
  if (!ball) ball = sc.findObjectOfType<Sphere_Net>();
  auto* body = ball ? ball->body() : nullptr;
  platform::core::Vec3 v(0.0f);

  if (name == "transTimeMatch") {
    const std::int32_t t = argInt(args, 0, -1);
    if (t >= 0 && t <= 200 * 60) g->onTimeMatch(t);
  } else if (name == "transGameState") {
    const std::int32_t s = argInt(args, 0, -1);
    // Only the match's own states; anything else is not a state this phone can be in.
    if (s >= 0 && s < static_cast<std::int32_t>(WAITING)) g->onState(static_cast<match::InGameState>(s));
  } else if (name == "transBallKinematic") {
    if (body && args.size() > 0) body->setKinematic(argBool(args, 0));
  } else if (name == "transBallTrigger") {
    if (ball && ball->collider() && args.size() > 0) ball->collider()->setTrigger(argBool(args, 0));
  } else if (name == "transOwner") {
    if (ball) ball->onOwnerMessage(byName(sc, argText(args, 0)), argBool(args, 1));
  } else if (name == "transCandidateToThrowIn") {
    g->candidateToThrowIn = byName(sc, argText(args, 0));
  } else if (name == "transBallVelocity") {
    if (body && vec3At(args, 0, v) && plausible(v, 200.0f)) body->setVelocity(v);
  } else if (name == "transBallPositon") {
    if (ball && vec3At(args, 0, v) && plausible(v, 500.0f)) ball->transform().setPosition(v);
  } else if (name == "transBallisticVelocityVector") {
    const float force = argFloat(args, 1, 1.0f);
    if (ball && vec3At(args, 0, v) && plausible(v, 500.0f) && force > 0.0f && force <= 10.0f)
      ball->launch(v, force);
  } else if (name == "transAddForce") {
    if (body && vec3At(args, 0, v) && plausible(v, 1e5f))
      body->addForce(v, platform::physics::ForceMode::Force);
  } else if (name == "transScore") {
    const std::int32_t home = argInt(args, 0, -1), away = argInt(args, 1, -1);
    if (home >= 0 && away >= 0 && home < 1000 && away < 1000) g->onScore(home, away, argBool(args, 2));
  } else if (name == "transGoal") {
    const std::int32_t home = argInt(args, 0, -1), away = argInt(args, 1, -1);
    // A goal raises one side's count by one; anything else is a stale or broken report.
    const bool oneMore = home + away == g->score_player + g->score_visiting + 1 && home >= g->score_player &&
                         away >= g->score_visiting;
    if (oneMore) g->onGoal(home, away, argBool(args, 2), argText(args, 3), argInt(args, 4));
  } else if (name == "transSetPiece") {
    g->onSetPiece(args);
  } else if (name == "transEndMatch") {
    g->onEndMatch();
  } else if (name == "transInformation") {
    // The lineup exchange belongs to the waiting window; a late copy here changes nothing.
  } else {
    return false;
  }
  return true;
}

}  // namespace online
