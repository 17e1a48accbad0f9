// Steps per second of the physics world for a match-sized scene: 22 kinematic player
// capsules moved by setting positions every step, one dynamic ball, a static pitch and
// 12 box triggers (goals, touch lines, goal lines, penalty areas, keeper dive zones).
//
//   bench-physics [seconds-of-play]
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

using namespace platform::core;
using namespace platform::physics;

// Heap allocations are counted to show the step allocates nothing in steady state.
static std::atomic<long> allocations{0};
// Replacing the global operator new also counts allocations made inside the engine and by standard
// containers, not just those in this bench. A zero size is raised to 1 because malloc(0) may
// return null, which would be taken for failure here. Relaxed order is enough, as only the total
// is read.
void* operator new(std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Blocks come from malloc, so both delete forms must end in free; replace or remove them together
// with operator new.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Both counters run on through the two timed loops and are never reset, so the printed totals
// cover both.
int triggerCalls = 0;
int contactCalls = 0;

class Counter : public Behaviour {
 public:
  void onTriggerEnter(Collider&) override { ++triggerCalls; }
  void onTriggerStay(Collider&) override { ++triggerCalls; }
  void onTriggerExit(Collider&) override { ++triggerCalls; }
  void onCollisionEnter(const Collision&) override { ++contactCalls; }
  void onCollisionStay(const Collision&) override { ++contactCalls; }
  void onCollisionExit(const Collision&) override { ++contactCalls; }
};

// Players run circles around their home spots; some circles cross, so contacts come and go.
class Runner : public Behaviour {
 public:
  Vec3 home{0.0f};
  float phase = 0.0f;
  void fixedUpdate() override {
    // The angle grows by 0.8 radians per second, so one lap of the 3-unit circle takes about 7.9
    // seconds. Main repeats this formula for its second loop; change both together.
    float t = time().fixedTime * 0.8f + phase;
    transform().setPosition(home + Vec3(std::cos(t) * 3.0f, 0.0f, std::sin(t) * 3.0f));
  }
};

// Kicks the ball towards a random spot now and then, as the game does.
class Kicker : public Behaviour {
 public:
  int n = 0;
  void fixedUpdate() override {
    // Counts fixed updates, so the first kick falls on the 100th and the code below is skipped on
    // the 99 between kicks.
    if (++n % 100 != 0) return;
    auto* rb = getComponent<Rigidbody>();
    Vec3 p = transform().position();
    Vec3 to{random().range(-30.0f, 30.0f), 0.0f, random().range(-45.0f, 45.0f)};
    Vec3 d = to - p;
    d.y = 0.0f;
    // The length test keeps normalize away from a near-zero vector, which would give NaN
    // velocities. With y cleared above, a kick is 15 along the ground plus 4 upwards.
    if (glm::length(d) > 0.1f) rb->setVelocity(glm::normalize(d) * 15.0f + Vec3(0, 4, 0));
    if (std::fabs(p.x) > 34 || std::fabs(p.z) > 52) transform().setPosition({0, 0.2f, 0});
  }
};

void trigger(Scene& s, const char* name, Vec3 at, Vec3 size) {
  GameObject& o = s.createObject(name);
  o.transform().setPosition(at);
  auto& b = o.addComponent<BoxCollider>();
  b.setSize(size);
  b.setTrigger(true);
  o.addComponent<Counter>();
}

void buildMatch(Scene& s) {
  GameObject& g = s.createObject("Ground");
  // The box is 1 high and centred at -0.5, so its top face lies at y = 0, the height of the
  // players' home spots.
  g.transform().setPosition({0, -0.5f, 0});
  g.addComponent<BoxCollider>().setSize({80, 1, 120});
  for (int i = 0; i < 22; ++i) {
    GameObject& p = s.createObject(i < 11 ? "PlayerTeam1" : "OponentTeam");
    auto& cap = p.addComponent<CapsuleCollider>();
    cap.setRadius(0.4f);
    cap.setHeight(1.8f);
    // Half of the 1.8 height, so the object's position marks the feet and Runner can keep y at 0.
    cap.setCenter({0, 0.9f, 0});
    p.addComponent<Rigidbody>().setKinematic(true);
    p.addComponent<Counter>();
    auto& r = p.addComponent<Runner>();
    // Integer division and remainder lay the players out in rows of five, 10 apart in x and 14 in
    // z. Player 21 gets column 1 and row 4, so its home is (-10, 0, 21).
    r.home = Vec3((i % 5) * 10.0f - 20.0f, 0, (i / 5) * 14.0f - 35.0f);
    r.phase = static_cast<float>(i);
  }
  GameObject& ball = s.createObject("Ball");
  ball.transform().setPosition({0, 0.5f, 0});
  auto& sc = ball.addComponent<SphereCollider>();
  sc.setRadius(0.11f);
  sc.setMaterial({0.5f, 0.6f, 0.0f});
  auto& rb = ball.addComponent<Rigidbody>();
  rb.setMass(0.43f);
  rb.setDrag(0.1f);
  rb.setAngularDrag(0.5f);
  ball.addComponent<Counter>();
  ball.addComponent<Kicker>();
  // Each pass builds one end of the pitch. Adding side times an offset moves outwards and
  // subtracting it moves inwards: for side 1 the goal is centred at z = 51 and the area at z = 42,
  // spanning 34 to 50; side -1 mirrors both.
  for (int side : {-1, 1}) {
    float z = side * 50.0f;
    trigger(s, "Goal", {0, 1.2f, z + side * 1.0f}, {7.3f, 2.4f, 2});
    trigger(s, "Corner", {0, 1, z + side * 3.0f}, {70, 2, 2});
    trigger(s, "Area", {0, 1, z - side * 8.0f}, {40, 2, 16});
    trigger(s, "DiveLeft", {-3, 1, z - side * 4.0f}, {6, 2, 6});
    trigger(s, "DiveRight", {3, 1, z - side * 4.0f}, {6, 2, 6});
    // Here side picks the left or right edge in x, not an end in z.
    trigger(s, "Banda", {side * 36.0f, 1, 0}, {2, 2, 104});
  }
}

}  // namespace

int main(int argc, char** argv) {
  float seconds = argc > 1 ? std::strtof(argv[1], nullptr) : 600.0f;
  Engine engine;
  // Must come before the scene loads, since the world is fetched from that scene below.
  PhysicsWorld::install(engine);
  engine.registerScene("match", buildMatch);
  engine.loadSceneNow("match");
  Scene& scene = *engine.scene();
  PhysicsWorld& world = *scene.system<PhysicsWorld>();
  float dt = scene.time().fixedDeltaTime;
  // The cast drops any partial step, so the simulated time can be slightly shorter than asked.
  int steps = static_cast<int>(seconds / dt);

  // Whole frames (behaviours + physics) through the engine.
  auto t0 = std::chrono::steady_clock::now();
  engine.run(steps, dt);
  auto t1 = std::chrono::steady_clock::now();
  double frameSec = std::chrono::duration<double>(t1 - t0).count();

  // The physics step alone, players still moved every step (by this loop instead of behaviours).
  std::vector<Runner*> players;
  for (auto& o : scene.objects())
    if (auto* r = o->getComponent<Runner>()) {
      // The loop below places the players itself, so their behaviours are switched off.
      r->enabled = false;
      players.push_back(r);
    }
  // Read after the players vector has been filled, so its growth is not charged to the physics
  // loop.
  long allocBefore = allocations.load();
  auto t2 = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; ++i) {
    // Time restarts from zero here instead of following the engine's clock, so players begin this
    // loop back at their phase offsets.
    float t = i * dt * 0.8f;
    for (Runner* r : players)
      r->transform().setPosition(r->home +
                                 Vec3(std::cos(t + r->phase) * 3.0f, 0.0f, std::sin(t + r->phase) * 3.0f));
    world.fixedStep(dt);
  }
  auto t3 = std::chrono::steady_clock::now();
  long allocs = allocations.load() - allocBefore;
  double physSec = std::chrono::duration<double>(t3 - t2).count();

  std::printf("scene: 22 kinematic capsules, 1 dynamic ball, static pitch, 12 box triggers\n");
  // The real-time factor is simulated seconds over measured seconds: 600 simulated in 2 measured
  // prints 300x.
  std::printf("frames with physics: %d steps in %.3f s = %.0f steps/s (%.2f us/step, %.0fx real time)\n",
              steps, frameSec, steps / frameSec, frameSec * 1e6 / steps, steps * dt / frameSec);
  std::printf("physics step alone:  %d steps in %.3f s = %.0f steps/s (%.2f us/step)\n", steps, physSec,
              steps / physSec, physSec * 1e6 / steps);
  std::printf("heap allocations in the physics loop: %ld (%.3f per step)\n", allocs,
              static_cast<double>(allocs) / steps);
  std::printf("callbacks: %d trigger, %d contact\n", triggerCalls, contactCalls);
  return 0;
}
