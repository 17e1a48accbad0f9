/*
 * Rebuilds the direction map from scratch on each evaluation: interest toward the goal, danger
 * from both obstacle lists, then one decision. Tagged objects come from a cached search, so later
 * arrivals go unnoticed until refreshObstacles runs. Without setSelf, results stay zero.
 */
#include "platform/steering/Context.h"

#include <algorithm>

#include "platform/core/Scene.h"

namespace platform::steering {

Context::Context() : values_(2, 0.0f) {}

void Context::setSelf(core::GameObject* object) { self_ = object; }

void Context::refreshObstacles() {
  tagged_.clear();
  if (obstacleTag.empty()) return;
  for (core::GameObject* o : scene().findAllWithTag(obstacleTag)) tagged_.emplace_back(o);
}

void Context::evaluate() {
  // Clamped as setResolution does, so a setting of 2 compares as 4 instead of rebuilding the slot
  // tables every frame.
  if (map_.resolution() != std::clamp(settings.resolution, 4, kMaxSlots))
    map_.setResolution(settings.resolution);
  map_.clear();
  decision_ = {};
  values_[0] = values_[1] = 0.0f;
  core::GameObject* me = self_.get();
  if (!me || me->destroyed()) return;
  const Vec3 here = me->transform().position();

  // A destroyed target falls through to targetPoint.
  if (core::GameObject* t = target.get(); t && !t->destroyed())
    map_.addInterest(t->transform().position() - here, 1.0f, settings.interestExponent);
  else if (useTargetPoint)
    map_.addInterest(targetPoint - here, 1.0f, settings.interestExponent);

  auto weigh = [&](const std::vector<core::Ref<core::GameObject>>& list) {
    for (const auto& ref : list) {
      core::GameObject* o = ref.get();
      if (!o || o == me || o->destroyed() || !o->activeInHierarchy()) continue;
      map_.addDanger(o->transform().position() - here, settings.dangerRange, settings.dangerSpread,
                     settings.obstacleRadius);
    }
  };
  weigh(obstacles);
  // Slots keep their maximum danger, so an object in both lists counts once.
  weigh(tagged_);

  decision_ = map_.decide(settings.dangerThreshold, me->transform().forward());
  values_[0] = decision_.strength;
  values_[1] = decision_.danger;
}

}  // namespace platform::steering
