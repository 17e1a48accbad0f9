/*
 * Builds the camera's matrices and converts points between the world and the screen. Screen points
 * are in pixels from the bottom left, with z as the depth along the camera's forward axis, so the
 * result of one conversion can be passed to the other.
 */
#include "platform/core/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

namespace platform::core {

Mat4 Camera::viewMatrix() const {
  // World to camera-local (x right, y up, z forward), then flip z for GL's -z forward.
  const Transform& t = transform();
  Mat4 worldToLocal = glm::inverse(glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation()));
  return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * worldToLocal;
}

Mat4 Camera::projectionMatrix(float aspect) const {
  return glm::perspective(fieldOfView * kDeg2Rad, aspect, nearClip, farClip);
}

Vec3 Camera::worldToScreenPoint(const Vec3& world, const Screen& screen) const {
  float aspect = screen.height > 0 ? float(screen.width) / float(screen.height) : 1.0f;
  Vec4 clip = projectionMatrix(aspect) * viewMatrix() * Vec4(world, 1.0f);
  Vec3 local = transform().inverseTransformPoint(world);
  // w is near 0 for points level with the camera itself, where the division would blow up.
  if (std::fabs(clip.w) < 1e-6f) return {0, 0, local.z};
  Vec3 ndc = Vec3(clip) / clip.w;
  return {(ndc.x * 0.5f + 0.5f) * float(screen.width), (ndc.y * 0.5f + 0.5f) * float(screen.height), local.z};
}

Vec3 Camera::screenToWorldPoint(const Vec3& sp, const Screen& screen) const {
  float aspect = screen.height > 0 ? float(screen.width) / float(screen.height) : 1.0f;
  float ndcX = sp.x / float(screen.width) * 2.0f - 1.0f;
  float ndcY = sp.y / float(screen.height) * 2.0f - 1.0f;
  float halfH = std::tan(fieldOfView * kDeg2Rad * 0.5f);
  // The half height of the view grows with depth: at 60 degrees and z = 10 it is tan(30 degrees) *
  // 10, about 5.77. At z = 0 each pixel gives the camera's position.
  Vec3 local(ndcX * halfH * aspect * sp.z, ndcY * halfH * sp.z, sp.z);
  return transform().transformPoint(local);
}

}  // namespace platform::core
