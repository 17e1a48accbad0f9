#pragma once
// The camera follow on the main camera: chases the ball in open play, frames the set pieces and
// the shoot-out.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace match {

using platform::core::Transform;
using platform::core::Vec3;

class InGameState_Script;
class Sphere;

class Camera_Script : public platform::core::Behaviour {
 public:
  Transform* PlayerSide = nullptr;
  Transform* OponentSide = nullptr;
  Transform* target = nullptr;  // the ball
  Vec3 targetOffsetPos{0.0f, 14.0f, -16.0f};
  platform::core::GameObject* box = nullptr;
  Vec3 oldPos{0.0f};
  float distance = 10.0f;
  float high = 2.5f;

  void start() override;
  void lateUpdate() override;

 private:
  void follow(const Vec3& offset, float factor);
  InGameState_Script* inGame_ = nullptr;
  Sphere* sphere_ = nullptr;
};

}  // namespace match
