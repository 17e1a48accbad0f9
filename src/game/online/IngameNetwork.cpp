#include "game/online/IngameNetwork.h"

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

}  // namespace

bool IngameNetwork::onRpc(std::string_view name, const Args& args) {
  auto* g = InGameState_Net::Instance(scene());
  if (!g) return false;
  auto& sc = scene();
  Sphere_Net* ball = g->ball();
  if (!ball) ball = sc.findObjectOfType<Sphere_Net>();
  auto* body = ball ? ball->body() : nullptr;

  if (name == "transTimeMatch") {
    g->onTimeMatch(argInt(args, 0));
  } else if (name == "transGameState") {
    const std::int32_t s = argInt(args, 0, -1);
    // Only the match's own states; anything else is not a state this phone can be in.
    if (s >= 0 && s < static_cast<std::int32_t>(WAITING)) g->onState(static_cast<match::InGameState>(s));
  } else if (name == "transBallKinematic") {
    if (body) body->setKinematic(argBool(args, 0));
  } else if (name == "transBallTrigger") {
    if (ball && ball->collider()) ball->collider()->setTrigger(argBool(args, 0));
  } else if (name == "transOwner") {
    if (ball) ball->onOwnerMessage(byName(sc, argText(args, 0)), argBool(args, 1));
  } else if (name == "transCandidateToThrowIn") {
    g->candidateToThrowIn = byName(sc, argText(args, 0));
  } else if (name == "transBallVelocity") {
    if (body) body->setVelocity(argVec3(args, 0));
  } else if (name == "transBallPositon") {
    if (ball) ball->transform().setPosition(argVec3(args, 0));
  } else if (name == "transBallisticVelocityVector") {
    if (ball) ball->launch(argVec3(args, 0), argFloat(args, 1, 1.0f));
  } else if (name == "transAddForce") {
    if (body) body->addForce(argVec3(args, 0), platform::physics::ForceMode::Force);
  } else if (name == "transScore") {
    g->onScore(argInt(args, 0), argInt(args, 1), argBool(args, 2));
  } else if (name == "transGoal") {
    g->onGoal(argInt(args, 0), argInt(args, 1), argBool(args, 2), argText(args, 3), argInt(args, 4));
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
