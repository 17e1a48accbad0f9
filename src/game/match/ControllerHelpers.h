#pragma once
// Small object helpers shared by the match controller's state handlers.
#include "platform/anim/Animation.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace match::controller {

inline platform::anim::Animation* animOf(platform::core::GameObject* o) {
  return o ? o->getComponent<platform::anim::Animation>() : nullptr;
}
inline bool playing(platform::core::GameObject* o, const char* clip) {
  auto* a = animOf(o);
  return a && a->isPlaying(clip);
}
// Normalised time of a clip; a missing player or clip reads as finished.
inline float nt(platform::core::GameObject* o, const char* clip) {
  auto* a = animOf(o);
  auto* s = a ? a->state(clip) : nullptr;
  return s ? s->normalizedTime() : 1.0f;
}
inline void play(platform::core::GameObject* o, const char* clip) {
  if (auto* a = animOf(o)) a->play(clip);
}
// Turns an object about the vertical only, towards a point.
inline void faceFlat(platform::core::Transform& t, const platform::core::Vec3& p) {
  const platform::core::Vec3 pos = t.position();
  const platform::core::Vec3 d(p.x - pos.x, 0.0f, p.z - pos.z);
  if (platform::core::sqrLength(d) > 1e-8f) t.setRotation(platform::core::lookRotation(d));
}

}  // namespace match::controller
