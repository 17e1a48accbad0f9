/*
 * Pins down the conventions of the maths layer by checking results against hand-worked values: +z
 * is forward, +x right, +y up, and angles are in degrees. The first tests rotate the unit axes and
 * compare vectors, then the same rules are carried through a scaled parent and child and through
 * the camera's projection and its inverse. Transforms and cameras live on scene objects, so those
 * tests register and load an empty scene before they create anything. The last test checks the
 * bounds and repeatability of random draws.
 */
#include <gtest/gtest.h>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Math.h"

using namespace platform::core;

// Compares component by component with an absolute tolerance. The checks do not abort, so one call
// can report up to three wrong axes and the test carries on.
static void expectVec(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, TurningRightAboutVerticalTurnsForwardTowardsPlusX) {
  expectVec(euler(0, 90, 0) * vec3::forward, {1, 0, 0});
  // A yaw of 30 degrees gives (sin 30, 0, cos 30) = (0.5, 0, 0.866).
  expectVec(euler(0, 30, 0) * vec3::forward, {0.5f, 0, 0.866025f});
  expectVec(euler(0, -90, 0) * vec3::forward, {-1, 0, 0});
  // Pitching down by +x degrees points forward below the horizon.
  expectVec(euler(90, 0, 0) * vec3::forward, {0, -1, 0});
}

TEST(Math, EulerAnglesRoundTrip) {
  for (Vec3 e : {Vec3(10, 20, 30), Vec3(0, 270, 0), Vec3(350, 45, 5), Vec3(0, 0, 0)}) {
    Vec3 back = eulerAngles(euler(e));
    // Different angle triples can describe one rotation, so the test compares rotated axes and not
    // the angles. Forward alone would miss a wrong roll; forward and up together fix the whole
    // rotation.
    expectVec(euler(back) * vec3::forward, euler(e) * vec3::forward);
    expectVec(euler(back) * vec3::up, euler(e) * vec3::up);
  }
  // Yaw comes back as 270, not as the equivalent -90.
  EXPECT_NEAR(eulerAngles(euler(0, 270, 0)).y, 270.0f, 1e-3f);
}

TEST(Math, LookRotationFacesTargetWithUpright) {
  Quat q = lookRotation({1, 0, 1});
  expectVec(q * vec3::forward, normalized(Vec3(1, 0, 1)));
  expectVec(q * vec3::up, {0, 1, 0});
  // At a yaw of 45 degrees, right is (cos 45, 0, -sin 45). The input direction has length 1.414,
  // so it need not be normalised by the caller.
  expectVec(q * vec3::right, normalized(Vec3(1, 0, -1)));
  EXPECT_NEAR(eulerAngles(q).y, 45.0f, 1e-3f);
}

TEST(Math, AnglesAndInterpolations) {
  EXPECT_NEAR(angle(Vec3(1, 0, 0), Vec3(0, 0, 1)), 90.0f, 1e-4f);
  EXPECT_NEAR(signedAngle(vec3::forward, vec3::right, vec3::up), 90.0f, 1e-4f);
  EXPECT_NEAR(signedAngle(vec3::forward, vec3::left, vec3::up), -90.0f, 1e-4f);
  expectVec(lerp(Vec3(0), Vec3(10, 0, 0), 0.25f), {2.5f, 0, 0});
  expectVec(lerp(Vec3(0), Vec3(10, 0, 0), 2.0f), {10, 0, 0});  // clamped
  // Spherical interpolation halfway between x and z at length 2 keeps the length.
  expectVec(slerp(Vec3(2, 0, 0), Vec3(0, 0, 2), 0.5f), {1.41421f, 0, 1.41421f});
  // The lengths are interpolated apart from the direction: halfway between 1 and 3 is 2, and 2 *
  // cos 45 = 1.41421.
  expectVec(slerp(Vec3(1, 0, 0), Vec3(0, 0, 3), 0.5f), {1.41421f, 0, 1.41421f});
  expectVec(moveTowards(Vec3(0), Vec3(10, 0, 0), 3.0f), {3, 0, 0});
  // A step of 3 is longer than the distance of 1, so the move stops on the target.
  expectVec(moveTowards(Vec3(0), Vec3(1, 0, 0), 3.0f), {1, 0, 0});
  Quat half = slerp(kIdentity, euler(0, 90, 0), 0.5f);
  EXPECT_NEAR(eulerAngles(half).y, 45.0f, 1e-3f);
  EXPECT_NEAR(eulerAngles(rotateTowards(kIdentity, euler(0, 90, 0), 10.0f)).y, 10.0f, 1e-3f);
  // The short way runs through 0: +20 and not -340.
  EXPECT_NEAR(deltaAngle(350.0f, 10.0f), 20.0f, 1e-4f);
  EXPECT_NEAR(moveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f, 1e-4f);
}

TEST(Transform, LocalFrameConversionsWithParent) {
  Engine engine;
  engine.registerScene("s", [](Scene&) {});
  engine.loadSceneNow("s");
  Scene& s = *engine.scene();
  GameObject& parent = s.createObject("parent");
  parent.transform().setPosition({10, 0, 0});
  parent.transform().setRotation(euler(0, 90, 0));
  parent.transform().setLocalScale({2, 2, 2});
  GameObject& child = s.createObject("child", &parent);
  child.transform().setLocalPosition({0, 0, 1});
  // Forward of the parent is +x; one local unit forward at scale 2 is 2 m along x.
  expectVec(child.transform().position(), {12, 0, 0});
  expectVec(parent.transform().inverseTransformPoint({12, 0, 0}), {0, 0, 1});
  // Directions take only the rotation. The parent's offset of 10 and scale of 2 leave the result
  // at unit length.
  expectVec(parent.transform().transformDirection(vec3::forward), {1, 0, 0});
  expectVec(parent.transform().inverseTransformDirection({1, 0, 0}), {0, 0, 1});
  // A point to the right of an object facing +x lies at -z in the world.
  expectVec(parent.transform().transformPoint({1, 0, 0}), {10, 0, -2});

  child.transform().setPosition({10, 0, 5});
  // The offset from the parent is (0, 0, 5) in the world. The parent's right is world -z, so that
  // is -5 along local x, halved by the scale to -2.5.
  expectVec(child.transform().localPosition(), {-2.5f, 0, 0});
  child.transform().setParent(nullptr);
  // Detaching keeps the world position and not the local one.
  expectVec(child.transform().position(), {10, 0, 5});

  GameObject& p = s.createObject("p");
  p.transform().lookAt(Vec3(-5, 0, 0));
  expectVec(p.transform().forward(), {-1, 0, 0});
  p.transform().rotate(Vec3(0, 90, 0));
  // Facing -x is a yaw of 270; 90 more makes a full turn, back to +z.
  expectVec(p.transform().forward(), {0, 0, 1});
}

TEST(Camera, ProjectsPointsInFrontToScreen) {
  Engine engine;
  engine.registerScene("s", [](Scene&) {});
  engine.loadSceneNow("s");
  GameObject& cam = engine.scene()->createObject("cam");
  Camera& c = cam.addComponent<Camera>();
  Screen screen{800, 600};
  Vec3 centre = c.worldToScreenPoint({0, 0, 10}, screen);
  EXPECT_NEAR(centre.x, 400, 1e-2);
  EXPECT_NEAR(centre.y, 300, 1e-2);
  // The z of a screen point is the distance in front of the camera, which the way back to the
  // world needs.
  EXPECT_NEAR(centre.z, 10, 1e-4);
  Vec3 right = c.worldToScreenPoint({1, 1, 10}, screen);
  EXPECT_GT(right.x, 400);
  // A higher world point gets a larger y, so screen y grows upwards.
  EXPECT_GT(right.y, 300);
  expectVec(c.screenToWorldPoint(right, screen), {1, 1, 10}, 1e-3f);
}

TEST(Random, RangeDrawsRespectTheirBounds) {
  Random r(42);
  bool sawLow = false;
  for (int i = 0; i < 2000; ++i) {
    int n = r.range(3, 6);
    ASSERT_GE(n, 3);
    // The integer range leaves out its upper bound, while the float range below may return it.
    ASSERT_LT(n, 6);
    sawLow |= n == 3;
    float x = r.range(-2.0f, 2.0f);
    ASSERT_GE(x, -2.0f);
    ASSERT_LE(x, 2.0f);
  }
  EXPECT_TRUE(sawLow);
  // An empty range returns its lower bound.
  EXPECT_EQ(r.range(5, 5), 5);
  Random a(7), b(7);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));
}
