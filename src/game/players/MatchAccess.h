#pragma once
// The few places where the players reach into the ball and the match controller, kept in one
// spot so the field types on that side stay a detail of these helpers.
#include "game/match/InGameState_Script.h"
#include "game/match/Sphere.h"
#include "game/match/Vocabulary.h"
#include "platform/core/GameObject.h"

namespace players::access {

using platform::core::GameObject;

inline GameObject* owner(const match::Sphere& s) { return s.owner; }
inline void setOwner(match::Sphere& s, GameObject* o) { s.setOwner(o); }
inline GameObject* inputPlayer(const match::Sphere& s) { return s.inputPlayer; }
inline void setInputPlayer(match::Sphere& s, GameObject* o) { s.inputPlayer = o; }
inline match::InGameState matchState(const match::InGameState_Script* g) {
  return g ? g->state : match::InGameState::PLAYING;
}
inline void setMatchState(match::InGameState_Script* g, match::InGameState st) {
  if (g) g->state = st;
}
inline void setLastTouched(match::InGameState_Script* g, GameObject* o) {
  if (g) g->lastTouched = o;
}
// Release: the ball loses its owner and the buttons refresh their faces.
inline void release(match::Sphere& s) { s.releaseBall(); }
// A kick that sets the ball's velocity.
inline void kick(match::Sphere& s, const platform::core::Vec3& v) { s.kick(v); }

}  // namespace players::access
