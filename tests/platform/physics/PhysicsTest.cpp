#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Overlap.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

using namespace platform::core;
using namespace platform::physics;

namespace {

constexpr float kStep = 0.02f;

struct Event {
  std::string what;   // "trigger.enter", "contact.stay", ...
  std::string other;  // the other object's name
  std::int64_t step;  // the recorder's physics step count when it arrived
  Collision collision;
};

// Records every physics callback of its object and runs optional hooks.
class Recorder : public Behaviour {
 public:
  std::vector<Event> events;
  std::int64_t steps = 0;
  std::function<void(Recorder&)> onFixed;
  std::function<void(Recorder&)> onUpdate;
  std::function<void(Recorder&)> onLate;
  std::function<void(Recorder&, const Event&)> onEvent;

  void fixedUpdate() override {
    ++steps;
    if (onFixed) onFixed(*this);
  }
  void update() override {
    if (onUpdate) onUpdate(*this);
  }
  void lateUpdate() override {
    if (onLate) onLate(*this);
  }
  void onTriggerEnter(Collider& o) override { add("trigger.enter", o.gameObject().name()); }
  void onTriggerStay(Collider& o) override { add("trigger.stay", o.gameObject().name()); }
  void onTriggerExit(Collider& o) override { add("trigger.exit", o.gameObject().name()); }
  void onCollisionEnter(const Collision& c) override { add("contact.enter", c.gameObject->name(), &c); }
  void onCollisionStay(const Collision& c) override { add("contact.stay", c.gameObject->name(), &c); }
  void onCollisionExit(const Collision& c) override { add("contact.exit", c.gameObject->name(), &c); }

  int count(const std::string& what, const std::string& other = "") const {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const Event& e) {
      return e.what == what && (other.empty() || e.other == other);
    }));
  }
  const Event* first(const std::string& what) const {
    for (auto& e : events)
      if (e.what == what) return &e;
    return nullptr;
  }
  // The kinds of events in arrival order, with repeated stays collapsed.
  std::vector<std::string> sequence() const {
    std::vector<std::string> out;
    for (auto& e : events)
      if (out.empty() || out.back() != e.what) out.push_back(e.what);
    return out;
  }

 private:
  void add(const std::string& what, const std::string& other, const Collision* c = nullptr) {
    Event e{what, other, steps, {}};
    if (c) e.collision = *c;
    events.push_back(e);
    if (onEvent) onEvent(*this, events.back());
  }
};

struct PhysicsFixture : ::testing::Test {
  Engine engine;
  Scene* scene = nullptr;

  void SetUp() override { PhysicsWorld::install(engine); }
  Scene& load(std::function<void(Scene&)> build) {
    engine.registerScene("test", std::move(build));
    engine.loadSceneNow("test");
    scene = engine.scene();
    return *scene;
  }
  PhysicsWorld& world() { return *scene->system<PhysicsWorld>(); }
  void steps(int n) { engine.run(n, kStep); }

  static GameObject& ground(Scene& s, float bounciness = 0.0f) {
    GameObject& g = s.createObject("Ground");
    g.transform().setPosition({0, -0.5f, 0});
    auto& box = g.addComponent<BoxCollider>();
    box.setSize({200, 1, 200});
    box.setMaterial({0.6f, bounciness, 0.0f});
    g.addComponent<Recorder>();
    return g;
  }
  static GameObject& ball(Scene& s, const Vec3& at, float bounciness = 0.6f) {
    GameObject& b = s.createObject("Ball");
    b.transform().setPosition(at);
    auto& sc = b.addComponent<SphereCollider>();
    sc.setRadius(0.11f);
    sc.setMaterial({0.5f, bounciness, 0.0f});
    auto& rb = b.addComponent<Rigidbody>();
    rb.setMass(0.43f);
    b.addComponent<Recorder>();
    return b;
  }
  static GameObject& boxTrigger(Scene& s, const std::string& name, const Vec3& at, const Vec3& size) {
    GameObject& t = s.createObject(name);
    t.transform().setPosition(at);
    auto& box = t.addComponent<BoxCollider>();
    box.setSize(size);
    box.setTrigger(true);
    t.addComponent<Recorder>();
    return t;
  }
  static GameObject& player(Scene& s, const std::string& name, const Vec3& at) {
    GameObject& p = s.createObject(name);
    p.transform().setPosition(at);
    auto& cap = p.addComponent<CapsuleCollider>();
    cap.setRadius(0.4f);
    cap.setHeight(1.8f);
    cap.setCenter({0, 0.9f, 0});
    p.addComponent<Rigidbody>().setKinematic(true);
    p.addComponent<Recorder>();
    return p;
  }
  static Recorder& rec(GameObject& o) { return *o.getComponent<Recorder>(); }
  static Rigidbody& body(GameObject& o) { return *o.getComponent<Rigidbody>(); }
};

}  // namespace

TEST_F(PhysicsFixture, DroppedBallBouncesThenSettlesOnThePitch) {
  GameObject* b = nullptr;
  GameObject* g = nullptr;
  load([&](Scene& s) {
    g = &ground(s);
    b = &ball(s, {0, 2, 0});
  });
  EXPECT_EQ(world().gravity(), Vec3(0, -9.81f, 0));
  float lowest = 10, peakAfterFirstBounce = 0;
  bool bounced = false;
  for (int i = 0; i < 500; ++i) {
    steps(1);
    float y = b->transform().position().y;
    if (!bounced && body(*b).velocity().y > 0.5f) bounced = true;
    if (bounced) peakAfterFirstBounce = std::max(peakAfterFirstBounce, y);
    lowest = std::min(lowest, y);
  }
  EXPECT_TRUE(bounced);
  EXPECT_GT(peakAfterFirstBounce, 0.2f);  // a real bounce (restitution 0.3), not a twitch
  EXPECT_GT(lowest, 0.05f);               // never sinks through the pitch
  EXPECT_NEAR(b->transform().position().y, 0.11f, 0.02f);
  EXPECT_LT(glm::length(body(*b).velocity()), 0.05f);
  EXPECT_GE(rec(*b).count("contact.enter", "Ground"), 2);  // several bounces
  EXPECT_EQ(rec(*b).count("contact.enter"), rec(*g).count("contact.enter"));
  EXPECT_EQ(rec(*b).events.back().what, "contact.stay");  // resting: stays every step
  // The ball's view of the contact: the normal points from the pitch up towards the ball.
  const Event* e = rec(*b).first("contact.enter");
  ASSERT_NE(e, nullptr);
  ASSERT_FALSE(e->collision.contacts.empty());
  EXPECT_GT(e->collision.contacts[0].normal.y, 0.9f);
  EXPECT_LT(e->collision.relativeVelocity.y, -3.0f);  // falling onto a still pitch
  EXPECT_EQ(e->collision.rigidbody, nullptr);
  const Event* ge = rec(*g).first("contact.enter");
  ASSERT_NE(ge, nullptr);
  EXPECT_EQ(ge->collision.rigidbody, &body(*b));
  ASSERT_FALSE(ge->collision.contacts.empty());
  EXPECT_LT(ge->collision.contacts[0].normal.y, -0.9f);
}

TEST_F(PhysicsFixture, BallRollingThroughBoxTriggerEntersStaysAndExitsOnce) {
  GameObject *b = nullptr, *t = nullptr, *g = nullptr;
  load([&](Scene& s) {
    g = &ground(s);
    b = &ball(s, {-3, 0.11f, 0});
    t = &boxTrigger(s, "Area", {0, 0.5f, 0}, {2, 1, 2});
  });
  body(*b).setUseGravity(false);
  body(*b).setVelocity({5, 0, 0});  // before the body exists: kept and applied
  bool wasInside = false;
  rec(*b).onEvent = [&](Recorder&, const Event& e) {
    if (e.what == "trigger.enter") {
      // Confirmed by the narrow phase: the sphere really overlaps the box.
      float x = b->transform().position().x;
      EXPECT_GT(x, -1.0f - 0.11f - 0.11f);
      wasInside = true;
    }
  };
  steps(100);
  EXPECT_TRUE(wasInside);
  EXPECT_GT(b->transform().position().x, 3.0f);
  for (Recorder* r : {&rec(*b), &rec(*t)}) {
    EXPECT_EQ(r->count("trigger.enter"), 1);
    EXPECT_EQ(r->count("trigger.exit"), 1);
    EXPECT_GE(r->count("trigger.stay"), 15);  // ~2.2 m at 5 m/s, one stay per step
    EXPECT_LE(r->count("trigger.stay"), 25);
  }
  EXPECT_EQ(rec(*t).sequence(), (std::vector<std::string>{"trigger.enter", "trigger.stay", "trigger.exit"}));
  EXPECT_EQ(rec(*b).count("trigger.enter", "Area"), 1);
  EXPECT_EQ(rec(*t).count("trigger.enter", "Ball"), 1);
  // The trigger never reports the static pitch it stands on.
  EXPECT_EQ(rec(*t).count("trigger.enter", "Ground"), 0);
  EXPECT_EQ(rec(*g).count("trigger.enter"), 0);
}

TEST_F(PhysicsFixture, KinematicCapsulesReportContactBothWaysAndExitWhenApart) {
  GameObject *a = nullptr, *c = nullptr;
  load([&](Scene& s) {
    ground(s);
    a = &player(s, "A", {-2, 0, 0});
    c = &player(s, "C", {2, 0, 0});
  });
  // Walk them into each other by setting positions, as the game moves its players.
  auto walk = [&](float dir, int n) {
    for (int i = 0; i < n; ++i) {
      a->transform().setPosition(a->transform().position() + Vec3(dir * 0.1f, 0, 0));
      c->transform().setPosition(c->transform().position() - Vec3(dir * 0.1f, 0, 0));
      steps(1);
    }
  };
  walk(1, 17);  // gap closes at 0.8 apart: after ~16 steps
  ASSERT_EQ(rec(*a).count("contact.enter", "C"), 1);
  ASSERT_EQ(rec(*c).count("contact.enter", "A"), 1);
  EXPECT_EQ(rec(*a).count("contact.enter", "Ground"), 0);  // kinematic bodies ignore the static pitch
  const Event* e = rec(*a).first("contact.enter");
  ASSERT_FALSE(e->collision.contacts.empty());
  EXPECT_LT(e->collision.contacts[0].normal.x, -0.9f);  // from C (on +x) towards A
  EXPECT_EQ(e->collision.rigidbody, &body(*c));
  EXPECT_GT(e->collision.relativeVelocity.x, 5.0f);  // A moves +5 m/s, C -5 m/s
  // They stand still overlapping: neither is pushed, both get a stay every step.
  Vec3 pa = a->transform().position();
  int before = rec(*a).count("contact.stay");
  steps(5);
  EXPECT_EQ(rec(*a).count("contact.stay") - before, 5);
  EXPECT_EQ(a->transform().position(), pa);
  walk(-1, 10);
  EXPECT_EQ(rec(*a).count("contact.exit", "C"), 1);
  EXPECT_EQ(rec(*c).count("contact.exit", "A"), 1);
  EXPECT_EQ(rec(*a).sequence(), (std::vector<std::string>{"contact.enter", "contact.stay", "contact.exit"}));
}

TEST_F(PhysicsFixture, KinematicBallMadeDynamicFallsWithTheVelocityItWasGiven) {
  GameObject* b = nullptr;
  load([&](Scene& s) {
    ground(s);
    b = &ball(s, {0, 2, 0});
    body(*b).setKinematic(true);
  });
  steps(20);
  EXPECT_FLOAT_EQ(b->transform().position().y, 2.0f);  // held in place
  // The game releases the ball the way a kick does: dynamic, then a velocity, same frame.
  body(*b).setKinematic(false);
  body(*b).setVelocity({3, 0, 0});
  EXPECT_EQ(body(*b).velocity(), Vec3(3, 0, 0));
  steps(10);
  EXPECT_LT(b->transform().position().y, 1.9f);
  EXPECT_NEAR(b->transform().position().x, 0.6f, 0.05f);
  EXPECT_NEAR(body(*b).velocity().x, 3.0f, 0.05f);
  EXPECT_LT(body(*b).velocity().y, -1.5f);
  // And back to kinematic: it stops where it is.
  body(*b).setKinematic(true);
  steps(1);
  Vec3 held = b->transform().position();
  steps(10);
  EXPECT_EQ(b->transform().position(), held);
  EXPECT_EQ(body(*b).velocity(), Vec3(0.0f));
}

TEST_F(PhysicsFixture, TriggerMadeSolidBlocksAndSolidMadeTriggerLetsThrough) {
  GameObject *b = nullptr, *w = nullptr;
  load([&](Scene& s) {
    b = &ball(s, {0, 1, 0});
    w = &boxTrigger(s, "Wall", {2, 1, 0}, {0.5f, 3, 3});
  });
  body(*b).setUseGravity(false);
  body(*b).setVelocity({4, 0, 0});
  steps(50);
  EXPECT_GT(b->transform().position().x, 3.0f);  // passed through the trigger
  EXPECT_EQ(rec(*w).count("trigger.exit", "Ball"), 1);

  // Back to the start, wall solid now: the ball bounces off it.
  w->getComponent<BoxCollider>()->setTrigger(false);
  b->transform().setPosition({0, 1, 0});
  body(*b).setVelocity({4, 0, 0});
  float furthest = 0;
  for (int i = 0; i < 50; ++i) {
    steps(1);
    furthest = std::max(furthest, b->transform().position().x);
  }
  EXPECT_LT(furthest, 2.0f - 0.25f);
  EXPECT_LT(body(*b).velocity().x, 0.0f);
  EXPECT_EQ(rec(*w).count("contact.enter", "Ball"), 1);
  EXPECT_EQ(rec(*b).count("contact.enter", "Wall"), 1);

  // The ball itself made a trigger (as a keeper holding it does): it passes the solid wall.
  b->getComponent<SphereCollider>()->setTrigger(true);
  b->transform().setPosition({0, 1, 0});
  body(*b).setVelocity({4, 0, 0});
  steps(50);
  EXPECT_GT(b->transform().position().x, 3.0f);
  EXPECT_EQ(rec(*w).count("trigger.enter", "Ball"), 2);
}

TEST_F(PhysicsFixture, SettingTheBallPositionTeleportsItAndKeepsItsVelocity) {
  GameObject* b = nullptr;
  load([&](Scene& s) { b = &ball(s, {0, 1, 0}); });
  body(*b).setUseGravity(false);
  body(*b).setVelocity({0, 0, 2});
  steps(5);
  b->transform().setPosition({10, 1, 10});
  steps(1);
  EXPECT_NEAR(b->transform().position().x, 10.0f, 1e-4f);
  EXPECT_NEAR(b->transform().position().z, 10.04f, 1e-3f);
  EXPECT_NEAR(body(*b).velocity().z, 2.0f, 1e-4f);
}

TEST_F(PhysicsFixture, ForceModesChangeVelocityAsDocumented) {
  GameObject* b = nullptr;
  load([&](Scene& s) { b = &ball(s, {0, 5, 0}); });
  Rigidbody& rb = body(*b);
  rb.setUseGravity(false);
  rb.setMass(2.0f);
  steps(1);
  struct Case {
    ForceMode mode;
    Vec3 input;
    Vec3 immediate;  // change before the next step
    Vec3 afterStep;  // change after one step
  };
  const Case cases[] = {
      {ForceMode::Force, {10, 0, 0}, {0, 0, 0}, {0.1f, 0, 0}},         // F/m*dt
      {ForceMode::Acceleration, {10, 0, 0}, {0, 0, 0}, {0.2f, 0, 0}},  // a*dt
      {ForceMode::Impulse, {10, 0, 0}, {5, 0, 0}, {5, 0, 0}},          // J/m at once
      {ForceMode::VelocityChange, {0, 3, 0}, {0, 3, 0}, {0, 3, 0}},
  };
  for (const Case& c : cases) {
    rb.setVelocity(Vec3(0.0f));
    rb.addForce(c.input, c.mode);
    Vec3 v0 = rb.velocity();
    EXPECT_NEAR(glm::distance(v0, c.immediate), 0.0f, 1e-4f) << static_cast<int>(c.mode);
    steps(1);
    EXPECT_NEAR(glm::distance(rb.velocity(), c.afterStep), 0.0f, 1e-4f) << static_cast<int>(c.mode);
  }
  // A force lasts one step only.
  rb.setVelocity(Vec3(0.0f));
  rb.addForce({10, 0, 0});
  steps(3);
  EXPECT_NEAR(rb.velocity().x, 0.1f, 1e-4f);
  // World gravity can be changed; a body with gravity follows it.
  rb.setUseGravity(true);
  world().setGravity({0, -20, 0});
  rb.setVelocity(Vec3(0.0f));
  steps(1);
  EXPECT_NEAR(rb.velocity().y, -0.4f, 1e-4f);
  // Kinematic bodies ignore forces.
  rb.setKinematic(true);
  rb.addForce({100, 0, 0}, ForceMode::Impulse);
  steps(1);
  EXPECT_EQ(rb.velocity(), Vec3(0.0f));
}

TEST_F(PhysicsFixture, DragSlowsAndFrozenRotationHoldsTheBodyUpright) {
  GameObject *b = nullptr, *p = nullptr;
  load([&](Scene& s) {
    ground(s);
    b = &ball(s, {0, 1, 0});
    p = &player(s, "P", {0, 0.05f, 5});
    body(*p).setKinematic(false);
    body(*p).setFreezeRotation(true);
  });
  body(*b).setUseGravity(false);
  body(*b).setDrag(1.0f);
  body(*b).setVelocity({10, 0, 0});
  steps(50);
  // v /= 1 + dt * drag each step: 10 / 1.02^50
  EXPECT_NEAR(body(*b).velocity().x, 10.0f / std::pow(1.02f, 50.0f), 0.05f);
  // A dynamic capsule pushed sideways at its top slides but does not tip over.
  body(*p).addForce({0, 0, 300}, ForceMode::Force);
  body(*p).addTorque({500, 0, 0}, ForceMode::Impulse);
  steps(20);
  EXPECT_NEAR(glm::dot(p->transform().up(), Vec3(0, 1, 0)), 1.0f, 1e-4f);
}

TEST_F(PhysicsFixture, ObjectDestroyedInsideTriggerEndsReportsAndPartnerGetsExit) {
  // Three ways to go: destroyed by a physics callback with more physics steps left in the
  // frame, by a frame step, and by a late step (the object is gone before the next physics
  // step in the last two).
  for (const char* when : {"callback", "update", "late"}) {
    SCOPED_TRACE(when);
    bool inCallback = std::string(when) == "callback";
    GameObject *b = nullptr, *t = nullptr;
    load([&](Scene& s) {
      b = &ball(s, {0, 0.5f, 0});
      t = &boxTrigger(s, "Area", {0, 0.5f, 0}, {2, 2, 2});
    });
    body(*b).setUseGravity(false);
    std::vector<Event>* ballEvents = &rec(*b).events;
    int ballEventsAtDestroy = -1;
    if (inCallback) {
      rec(*t).onEvent = [&](Recorder& r, const Event& e) {
        if (e.what == "trigger.stay" && r.count("trigger.stay") == 3) {
          scene->destroy(*b);
          ballEventsAtDestroy = static_cast<int>(ballEvents->size());
        }
      };
    } else {
      auto hook = [&](Recorder& r) {
        if (r.count("trigger.stay") >= 3 && ballEventsAtDestroy < 0) {
          scene->destroy(*b);
          ballEventsAtDestroy = static_cast<int>(ballEvents->size());
        }
      };
      if (std::string(when) == "update")
        rec(*t).onUpdate = hook;
      else
        rec(*t).onLate = hook;
    }
    // Two physics steps a frame, so a step follows the destroy inside the same frame.
    for (int i = 0; i < 4 && ballEventsAtDestroy < 0; ++i) engine.step(2 * kStep);
    ASSERT_GE(ballEventsAtDestroy, 0);
    engine.run(5, 2 * kStep);
    EXPECT_EQ(scene->find("Ball"), nullptr);
    EXPECT_EQ(rec(*t).count("trigger.enter"), 1);
    EXPECT_EQ(rec(*t).count("trigger.exit", "Ball"), 1);
    EXPECT_EQ(rec(*t).events.back().what, "trigger.exit");
  }
}

TEST_F(PhysicsFixture, DestroyedBallGetsNoFurtherReports) {
  GameObject *b = nullptr, *t = nullptr;
  int ballEventsAfterDestroy = 0;
  bool destroyed = false;
  load([&](Scene& s) {
    b = &ball(s, {0, 0.5f, 0});
    t = &boxTrigger(s, "Area", {0, 0.5f, 0}, {2, 2, 2});
    boxTrigger(s, "Area2", {0, 0.5f, 0}, {2, 2, 2});
  });
  body(*b).setUseGravity(false);
  // The first trigger destroys the ball while the second one's reports are still queued.
  rec(*t).onEvent = [&](Recorder&, const Event& e) {
    if (e.what == "trigger.stay" && !destroyed) {
      scene->destroy(*b);
      destroyed = true;
    }
  };
  rec(*b).onEvent = [&](Recorder&, const Event&) {
    if (destroyed) ++ballEventsAfterDestroy;
  };
  engine.run(6, 2 * kStep);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(ballEventsAfterDestroy, 0);
  GameObject* t2 = scene->find("Area2");
  ASSERT_NE(t2, nullptr);
  EXPECT_EQ(rec(*t2).count("trigger.enter"), 1);
  EXPECT_EQ(rec(*t2).count("trigger.exit"), 1);
}

TEST_F(PhysicsFixture, DeactivatedObjectsLeaveTheWorldAndComeBack) {
  GameObject *b = nullptr, *t = nullptr;
  load([&](Scene& s) {
    b = &ball(s, {0, 0.5f, 0});
    t = &boxTrigger(s, "Area", {0, 0.5f, 0}, {2, 2, 2});
  });
  body(*b).setUseGravity(false);
  steps(3);
  t->setActive(false);
  steps(3);
  EXPECT_EQ(rec(*b).count("trigger.exit", "Area"), 1);
  t->setActive(true);
  steps(2);
  EXPECT_EQ(rec(*b).count("trigger.enter", "Area"), 2);
  // A disabled collider leaves the world as well.
  t->getComponent<BoxCollider>()->setEnabled(false);
  steps(2);
  EXPECT_EQ(rec(*b).count("trigger.exit", "Area"), 2);
  // Moving a static trigger away by its transform is seen too.
  t->getComponent<BoxCollider>()->setEnabled(true);
  steps(2);
  EXPECT_EQ(rec(*b).count("trigger.enter", "Area"), 3);
  t->transform().setPosition({10, 0, 0});
  steps(2);
  EXPECT_EQ(rec(*b).count("trigger.exit", "Area"), 3);
}

TEST_F(PhysicsFixture, ScaleCentreAndCapsuleAxisShapeTheBodies) {
  GameObject *b = nullptr, *k = nullptr;
  load([&](Scene& s) {
    GameObject& block = s.createObject("Block");
    block.transform().setLocalScale({4, 2, 4});
    block.addComponent<BoxCollider>().setSize({1, 1, 1});  // 4 x 2 x 4, top at y = 1
    b = &ball(s, {0, 3, 0}, 0.0f);
    k = &player(s, "Keeper", {10, 0, 0});
  });
  steps(150);
  EXPECT_NEAR(b->transform().position().y, 1.11f, 0.02f);
  // A keeper diving lays its capsule along x: a ball beside it at knee height is now touched.
  GameObject& probe = scene->createObject("Probe");
  probe.transform().setPosition({10.9f, 0.3f, 0});
  probe.addComponent<SphereCollider>().setRadius(0.11f);
  probe.getComponent<SphereCollider>()->setTrigger(true);
  probe.addComponent<Recorder>();
  steps(2);
  EXPECT_EQ(rec(*k).count("trigger.enter", "Probe"), 0);
  auto* cap = k->getComponent<CapsuleCollider>();
  cap->setDirection(0);
  cap->setCenter({0, 0.3f, 0});
  steps(2);
  EXPECT_EQ(rec(*k).count("trigger.enter", "Probe"), 1);
  EXPECT_TRUE(cap->containsPoint({10.9f, 0.3f, 0}));
}

TEST_F(PhysicsFixture, ContainsPointIsExactForEveryShape) {
  GameObject *s = nullptr, *c = nullptr, *x = nullptr;
  load([&](Scene& sc) {
    s = &sc.createObject("S");
    s->transform().setPosition({1, 0, 0});
    s->transform().setLocalScale({1, 2, 1});  // largest axis scales the radius
    s->addComponent<SphereCollider>().setRadius(0.5f);
    c = &sc.createObject("C");
    c->transform().setEulerAngles({0, 0, 90});  // y axis turned onto x
    auto& cap = c->addComponent<CapsuleCollider>();
    cap.setRadius(0.5f);
    cap.setHeight(3.0f);
    x = &sc.createObject("X");
    x->transform().setPosition({0, 0, 5});
    x->transform().setEulerAngles({0, 45, 0});
    auto& box = x->addComponent<BoxCollider>();
    box.setSize({2, 2, 2});
    box.setCenter({0, 1, 0});
  });
  struct Case {
    const char* name;
    GameObject** obj;
    Vec3 point;
    bool inside;
  };
  const float r2 = 0.70710678f;
  const Case cases[] = {
      {"sphere centre", &s, {1, 0, 0}, true},
      {"sphere edge inside", &s, {1.99f, 0, 0}, true},
      {"sphere outside", &s, {2.01f, 0, 0}, false},
      {"capsule cap tip", &c, {1.49f, 0, 0}, true},
      {"capsule beyond tip", &c, {1.51f, 0, 0}, false},
      {"capsule side", &c, {0, 0.49f, 0}, true},
      {"capsule off side", &c, {0, 0.51f, 0}, false},
      {"capsule corner cut by cap", &c, {1.35f, 0.4f, 0}, false},
      {"box centre raised", &x, {0, 1, 5}, true},
      {"box below base", &x, {0, -0.01f, 5}, false},
      {"box rotated corner", &x, {0, 1, 5 + 2 * r2 - 0.02f}, true},  // along the box diagonal
      {"box rotated face", &x, {0, 1, 5 + 1.02f}, true},
      {"box beyond diagonal", &x, {0, 1, 5 + 2 * r2 + 0.02f}, false},
  };
  for (const Case& k : cases)
    EXPECT_EQ((*k.obj)->getComponent<Collider>()->containsPoint(k.point), k.inside) << k.name;
}

TEST_F(PhysicsFixture, RaycastHitsSolidsAndOptionallyTriggers) {
  load([&](Scene& s) {
    ground(s);
    boxTrigger(s, "Area", {0, 2, 0}, {2, 2, 2});
  });
  steps(1);
  auto hit = world().raycast({0, 10, 0}, {0, -1, 0}, 100);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider->gameObject().name(), "Ground");
  EXPECT_NEAR(hit->point.y, 0.0f, 1e-3f);
  EXPECT_NEAR(hit->distance, 10.0f, 1e-3f);
  EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
  auto t = world().raycast({0, 10, 0}, {0, -1, 0}, 100, true);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->collider->gameObject().name(), "Area");
  EXPECT_NEAR(t->distance, 7.0f, 1e-3f);
  EXPECT_FALSE(world().raycast({0, 10, 0}, {0, 1, 0}, 100).has_value());
  EXPECT_FALSE(world().raycast({0, 10, 0}, {0, -1, 0}, 5).has_value());
}

TEST_F(PhysicsFixture, CallbacksMayToggleFlagsAndVelocities) {
  // The keeper's catch: on contact the ball is made kinematic and a trigger, later released.
  GameObject *b = nullptr, *k = nullptr;
  load([&](Scene& s) {
    ground(s);
    b = &ball(s, {0, 0.5f, -3});
    k = &player(s, "Keeper", {0, 0, 0});
  });
  body(*b).setVelocity({0, 0, 6});
  rec(*k).onEvent = [&](Recorder&, const Event& e) {
    if (e.what == "contact.enter" && e.other == "Ball") {
      body(*b).setKinematic(true);
      b->getComponent<SphereCollider>()->setTrigger(true);
      body(*b).setVelocity({0, 0, 0});
      b->transform().setPosition({0, 1.0f, 0.3f});  // in the keeper's hands
    }
  };
  steps(60);
  EXPECT_TRUE(body(*b).isKinematic());
  EXPECT_EQ(rec(*k).count("contact.enter", "Ball"), 1);
  EXPECT_EQ(rec(*k).count("contact.exit", "Ball"), 1);   // the solid contact ended...
  EXPECT_EQ(rec(*k).count("trigger.enter", "Ball"), 1);  // ...and the overlap as a trigger began
  float z = b->transform().position().z;
  steps(10);
  EXPECT_EQ(b->transform().position().z, z);
  // Release: solid, dynamic, kicked away.
  EXPECT_NEAR(z, 0.3f, 1e-5f);
  b->transform().setPosition({0, 1.0f, -0.8f});  // thrown from in front of the keeper
  b->getComponent<SphereCollider>()->setTrigger(false);
  body(*b).setKinematic(false);
  body(*b).addForce({0, 0, -8 * 0.43f}, ForceMode::Impulse);
  steps(30);
  EXPECT_LT(b->transform().position().z, -3.0f);
  EXPECT_EQ(rec(*k).count("trigger.exit", "Ball"), 1);
}

TEST_F(PhysicsFixture, DestroyedContactPartnerGivesTheSurvivorAnExit) {
  GameObject *a = nullptr, *c = nullptr;
  load([&](Scene& s) {
    a = &player(s, "A", {0, 0, 0});
    c = &player(s, "C", {0.5f, 0, 0});
  });
  steps(3);
  ASSERT_EQ(rec(*a).count("contact.enter", "C"), 1);
  scene->destroy(*c);
  steps(3);
  EXPECT_EQ(rec(*a).count("contact.exit", "C"), 1);
  EXPECT_EQ(rec(*a).events.back().what, "contact.exit");
  const Event& e = rec(*a).events.back();
  EXPECT_TRUE(e.collision.contacts.empty());
}

TEST_F(PhysicsFixture, ChildColliderMovesWithItsParentsBody) {
  GameObject *p = nullptr, *sensor = nullptr, *b = nullptr;
  load([&](Scene& s) {
    p = &player(s, "P", {0, 0, 0});
    sensor = &s.createObject("Sensor", p);
    sensor->transform().setLocalPosition({0, 0.5f, 1.0f});
    auto& box = sensor->addComponent<BoxCollider>();
    box.setSize({1, 1, 1});
    box.setTrigger(true);
    sensor->addComponent<Recorder>();
    b = &ball(s, {5, 0.5f, 1.0f});
    body(*b).setUseGravity(false);
  });
  steps(3);
  EXPECT_EQ(sensor->getComponent<Collider>()->attachedRigidbody(), &body(*p));
  // Its own body never touches it.
  EXPECT_EQ(rec(*sensor).count("trigger.enter", "P"), 0);
  EXPECT_EQ(rec(*p).count("trigger.enter"), 0);
  // The player walks to the ball: the sensor, carried along, finds it.
  for (int i = 0; i < 20; ++i) {
    p->transform().setPosition(p->transform().position() + Vec3(0.25f, 0, 0));
    steps(1);
  }
  EXPECT_EQ(rec(*sensor).count("trigger.enter", "Ball"), 1);
  EXPECT_EQ(rec(*b).count("trigger.enter", "Sensor"), 1);
  // Detached, the sensor stays put while the player walks off: the ball stays inside it.
  sensor->transform().setParent(nullptr);
  for (int i = 0; i < 10; ++i) {
    p->transform().setPosition(p->transform().position() + Vec3(0, 0, 1));
    steps(1);
  }
  EXPECT_EQ(sensor->getComponent<Collider>()->attachedRigidbody(), nullptr);
  EXPECT_EQ(rec(*sensor).count("trigger.exit", "Ball"), 0);
  EXPECT_EQ(rec(*sensor).events.back().what, "trigger.stay");
}

TEST(Overlap, ExactTestsBetweenPrimitives) {
  ShapeDesc sphere{ShapeDesc::Sphere, 0.5f, 0, 1, {}};
  ShapeDesc capsuleY{ShapeDesc::Capsule, 0.5f, 1.0f, 1, {}};  // segment y in [-1, 1]
  ShapeDesc box{ShapeDesc::Box, 0, 0, 1, {1, 1, 1}};
  ShapeDesc flat{ShapeDesc::Box, 0, 0, 1, {2, 0.1f, 2}};
  Quat id{1, 0, 0, 0};
  Quat yaw45 = glm::angleAxis(glm::radians(45.0f), Vec3(0, 1, 0));
  Quat roll90 = glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1));
  const float d = 0.70710678f;
  struct Case {
    const char* name;
    PlacedShape a, b;
    bool overlap;
  };
  const Case cases[] = {
      {"spheres touching", {&sphere, {0, 0, 0}, id}, {&sphere, {0.99f, 0, 0}, id}, true},
      {"spheres apart", {&sphere, {0, 0, 0}, id}, {&sphere, {1.01f, 0, 0}, id}, false},
      {"sphere by box face", {&sphere, {1.49f, 0, 0}, id}, {&box, {0, 0, 0}, id}, true},
      {"sphere off box corner", {&sphere, {1.4f, 1.4f, 0}, id}, {&box, {0, 0, 0}, id}, false},  // 0.566 away
      {"sphere at box corner", {&sphere, {1.3f, 1.3f, 0}, id}, {&box, {0, 0, 0}, id}, true},    // 0.424 away
      {"sphere by turned box",
       {&sphere, {std::sqrt(2.0f) + 0.49f, 0, 0}, id},
       {&box, {0, 0, 0}, yaw45},
       true},
      {"sphere past turned box",
       {&sphere, {std::sqrt(2.0f) + 0.51f, 0, 0}, id},
       {&box, {0, 0, 0}, yaw45},
       false},
      {"capsule tip over sphere", {&capsuleY, {0, 0, 0}, id}, {&sphere, {0, 1.99f, 0}, id}, true},
      {"capsule tip apart", {&capsuleY, {0, 0, 0}, id}, {&sphere, {0, 2.01f, 0}, id}, false},
      {"capsules crossed", {&capsuleY, {0, 0, 0}, id}, {&capsuleY, {0, 0, 0.99f}, roll90}, true},
      {"capsules crossed apart", {&capsuleY, {0, 0, 0}, id}, {&capsuleY, {0, 0, 1.01f}, roll90}, false},
      {"capsule lying on box", {&capsuleY, {0, 1.49f, 0}, roll90}, {&box, {0, 0, 0}, id}, true},
      {"capsule lying above box", {&capsuleY, {0, 1.51f, 0}, roll90}, {&box, {0, 0, 0}, id}, false},
      // A tilted capsule whose middle passes near a box edge while both ends are far away.
      {"capsule past box edge",
       {&capsuleY,
        {1.0f + 0.45f * d + 0.1f, 1.0f + 0.45f * d + 0.1f, 0},
        glm::angleAxis(glm::radians(45.0f), Vec3(0, 0, 1))},
       {&box, {0, 0, 0}, id},
       false},
      {"capsule at box edge",
       {&capsuleY, {1.0f + 0.3f, 1.0f + 0.3f, 0}, glm::angleAxis(glm::radians(-45.0f), Vec3(0, 0, 1))},
       {&box, {0, 0, 0}, id},
       true},
      {"boxes face to face", {&box, {0, 0, 0}, id}, {&box, {1.99f, 0, 0}, id}, true},
      {"boxes apart", {&box, {0, 0, 0}, id}, {&box, {2.01f, 0, 0}, id}, false},
      {"turned box corner into face",
       {&box, {0, 0, 0}, id},
       {&box, {1 + std::sqrt(2.0f) - 0.01f, 0, 0}, yaw45},
       true},
      {"turned box corner short of face",
       {&box, {0, 0, 0}, id},
       {&box, {1 + std::sqrt(2.0f) + 0.01f, 0, 0}, yaw45},
       false},
      // Edge against edge: only a cross-product axis separates these.
      {"edges crossed apart",
       {&box, {0, 0, 0}, yaw45},
       {&box, {2 * std::sqrt(2.0f) + 0.02f, 0, 0}, glm::angleAxis(glm::radians(45.0f), Vec3(0, 0, 1))},
       false},
      {"edges crossed touching",
       {&box, {0, 0, 0}, yaw45},
       {&box, {2 * std::sqrt(2.0f) - 0.02f, 0, 0}, glm::angleAxis(glm::radians(45.0f), Vec3(0, 0, 1))},
       true},
      {"plate under sphere", {&flat, {0, 0, 0}, id}, {&sphere, {1.9f, 0.59f, 1.9f}, id}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(overlaps(c.a, c.b), c.overlap) << c.name;
    EXPECT_EQ(overlaps(c.b, c.a), c.overlap) << c.name << " (swapped)";
  }
}

TEST_F(PhysicsFixture, SlowlyRollingBallKeepsRollingAndAWakingTouchMovesARestingOne) {
  GameObject* b = nullptr;
  load([&](Scene& s) {
    ground(s);
    b = &ball(s, {0, 0.11f, 0});
  });
  body(*b).setVelocity({0.6f, 0, 0});
  steps(150);  // three seconds
  EXPECT_GT(b->transform().position().x, 1.0f);
  EXPECT_GT(body(*b).velocity().x, 0.2f);
  EXPECT_FALSE(body(*b).isSleeping());
  // Left alone it comes to rest and sleeps; a velocity set by the game wakes it.
  body(*b).setVelocity(Vec3(0.0f));
  body(*b).setAngularVelocity(Vec3(0.0f));
  steps(200);
  EXPECT_TRUE(body(*b).isSleeping());
  float x = b->transform().position().x;
  body(*b).setVelocity({2, 0, 0});
  steps(10);
  EXPECT_GT(b->transform().position().x, x + 0.2f);
}

namespace {
struct DestroyFlag : Behaviour {
  bool* flag = nullptr;
  void onDestroy() override { *flag = true; }
};
}  // namespace

TEST_F(PhysicsFixture, ExitCallbacksMayDestroyMoreObjectsWhileTheFrameEnds) {
  // The ball goes in a late step, so its partners get their exit while the scene is already
  // destroying objects; the trigger's exit handler then destroys a third object.
  GameObject *b = nullptr, *t = nullptr, *other = nullptr;
  bool otherDestroyStep = false;
  load([&](Scene& s) {
    b = &ball(s, {0, 0.5f, 0});
    t = &boxTrigger(s, "Area", {0, 0.5f, 0}, {2, 2, 2});
    other = &s.createObject("Other");
    other->transform().setPosition({50, 0, 0});
    other->addComponent<BoxCollider>();
    other->addComponent<DestroyFlag>().flag = &otherDestroyStep;
  });
  body(*b).setUseGravity(false);
  rec(*t).onLate = [&](Recorder& r) {
    if (b && r.count("trigger.stay") == 2) {
      scene->destroy(*b);
      b = nullptr;
    }
  };
  rec(*t).onEvent = [&](Recorder&, const Event& e) {
    if (e.what == "trigger.exit" && other) {
      scene->destroy(*other);
      other = nullptr;
    }
  };
  engine.run(6, kStep);
  EXPECT_EQ(rec(*t).count("trigger.exit", "Ball"), 1);
  EXPECT_TRUE(otherDestroyStep);
  EXPECT_EQ(scene->find("Ball"), nullptr);
  EXPECT_EQ(scene->find("Other"), nullptr);
  engine.run(3, kStep);  // nothing left behind that a later frame would touch
}

TEST_F(PhysicsFixture, BodyWithSeveralCollidersReportsTheOneThatTouched) {
  // A dumbbell: two spheres on one body, lying across a trigger strip under one end only.
  GameObject *d = nullptr, *strip = nullptr, *g = nullptr;
  SphereCollider *left = nullptr, *right = nullptr;
  load([&](Scene& s) {
    g = &ground(s);
    d = &s.createObject("Dumbbell");
    d->transform().setPosition({0, 1, 0});
    left = &d->addComponent<SphereCollider>();
    left->setRadius(0.25f);
    left->setCenter({-1, 0, 0});
    right = &d->addComponent<SphereCollider>();
    right->setRadius(0.25f);
    right->setCenter({1, 0, 0});
    d->addComponent<Rigidbody>().setFreezeRotation(true);
    d->addComponent<Recorder>();
    strip = &boxTrigger(s, "Strip", {1, 0.25f, 0}, {0.6f, 0.5f, 4});
  });
  Collider* stripSaw = nullptr;
  struct Probe : Behaviour {
    Collider** saw = nullptr;
    void onTriggerEnter(Collider& o) override { *saw = &o; }
  };
  strip->addComponent<Probe>().saw = &stripSaw;
  steps(100);
  EXPECT_NEAR(d->transform().position().y, 0.25f, 0.02f);  // both spheres rest on the pitch
  EXPECT_EQ(stripSaw, right);
  EXPECT_EQ(rec(*strip).count("trigger.enter", "Dumbbell"), 1);
  // The pitch sees both spheres touch it.
  std::vector<Collider*> touched;
  struct Contacts : Behaviour {
    std::vector<Collider*>* out = nullptr;
    void onCollisionStay(const Collision& c) override { out->push_back(c.collider); }
  };
  g->addComponent<Contacts>().out = &touched;
  steps(2);
  EXPECT_NE(std::find(touched.begin(), touched.end(), left), touched.end());
  EXPECT_NE(std::find(touched.begin(), touched.end(), right), touched.end());
  for (float x : {-1.0f, 1.0f}) {
    auto hit = world().raycast({x, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, x < 0 ? left : right);
  }
  // Taking the body away leaves two static spheres where they are.
  scene->destroy(*d->getComponent<Rigidbody>());
  steps(5);
  EXPECT_EQ(d->getComponent<Rigidbody>(), nullptr);
  EXPECT_EQ(left->attachedRigidbody(), nullptr);
  EXPECT_NEAR(d->transform().position().y, 0.25f, 0.02f);
  auto hit = world().raycast({1, 5, 0}, {0, -1, 0}, 10);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider, right);
}

TEST(PhysicsDeterminism, SameScriptGivesTheSameMatchBitForBit) {
  // Players sweep across a ball that bounces between them: the same run twice must agree
  // exactly (seeded headless runs are replayed and compared).
  auto run = [](std::vector<float>& trace, int& reports) {
    Engine engine;
    PhysicsWorld::install(engine);
    GameObject* ballObj = nullptr;
    std::vector<GameObject*> players;
    engine.registerScene("m", [&](Scene& s) {
      GameObject& g = s.createObject("Ground");
      g.transform().setPosition({0, -0.5f, 0});
      g.addComponent<BoxCollider>().setSize({100, 1, 100});
      for (int i = 0; i < 6; ++i) {
        GameObject& p = s.createObject("P");
        p.transform().setPosition({i * 1.5f - 4, 0, 2});
        auto& cap = p.addComponent<CapsuleCollider>();
        cap.setCenter({0, 0.9f, 0});
        cap.setRadius(0.4f);
        cap.setHeight(1.8f);
        p.addComponent<Rigidbody>().setKinematic(true);
        players.push_back(&p);
      }
      ballObj = &s.createObject("Ball");
      ballObj->transform().setPosition({0, 1, 0});
      auto& sc = ballObj->addComponent<SphereCollider>();
      sc.setRadius(0.11f);
      sc.setMaterial({0.5f, 0.6f, 0.0f});
      ballObj->addComponent<Rigidbody>().setMass(0.43f);
      GameObject& t = s.createObject("Area");
      auto& box = t.addComponent<BoxCollider>();
      box.setSize({4, 2, 4});
      box.setTrigger(true);
    });
    engine.loadSceneNow("m");
    struct Count : Behaviour {
      int* n = nullptr;
      void onTriggerStay(Collider&) override { ++*n; }
      void onCollisionStay(const Collision&) override { ++*n; }
    };
    ballObj->addComponent<Count>().n = &reports;
    engine.scene()->awakePending();
    ballObj->getComponent<Rigidbody>()->setVelocity({1, 2, 3});
    for (int step = 0; step < 300; ++step) {
      for (std::size_t i = 0; i < players.size(); ++i) {
        float t = step * 0.02f + static_cast<float>(i);
        players[i]->transform().setPosition({i * 1.5f - 4 + std::sin(t) * 2, 0, std::cos(t * 0.7f) * 3});
      }
      engine.step(0.02f);
      Vec3 p = ballObj->transform().position();
      trace.insert(trace.end(), {p.x, p.y, p.z});
    }
  };
  std::vector<float> a, b;
  int ra = 0, rb = 0;
  run(a, ra);
  run(b, rb);
  EXPECT_EQ(a, b);
  EXPECT_EQ(ra, rb);
  EXPECT_GT(ra, 0);
}

TEST_F(PhysicsFixture, ReportsArriveInThePhysicsStepBeforeTheFrameStepAndOnlyToEnabledBehaviours) {
  GameObject *b = nullptr, *t = nullptr;
  load([&](Scene& s) {
    b = &ball(s, {-0.6f, 0.5f, 0});
    t = &boxTrigger(s, "Area", {0, 0.5f, 0}, {1, 1, 1});
  });
  body(*b).setUseGravity(false);
  body(*b).setVelocity({3, 0, 0});
  // One log for the ball's steps and reports, in arrival order.
  std::vector<std::string> log;
  Recorder& r = rec(*b);
  r.onFixed = [&](Recorder&) { log.push_back("fixed"); };
  r.onUpdate = [&](Recorder&) { log.push_back("update"); };
  r.onLate = [&](Recorder&) { log.push_back("late"); };
  r.onEvent = [&](Recorder&, const Event& e) { log.push_back(e.what); };
  // A second behaviour on the same object hears the same reports; a disabled one hears none.
  Recorder& second = b->addComponent<Recorder>();
  Recorder& disabled = b->addComponent<Recorder>();
  disabled.enabled = false;
  // Frames of two physics steps each: the ball enters on the first step.
  engine.step(2 * kStep);
  ASSERT_EQ(log,
            (std::vector<std::string>{"fixed", "trigger.enter", "fixed", "trigger.stay", "update", "late"}));
  log.clear();
  for (int i = 0; i < 10; ++i) engine.step(2 * kStep);
  // Inside every frame the reports of a step come after that step's fixed step and before update.
  for (std::size_t i = 0; i < log.size(); ++i)
    if (log[i].rfind("trigger.", 0) == 0) {
      ASSERT_GT(i, 0u);
      EXPECT_EQ(log[i - 1], "fixed") << i;
    }
  EXPECT_EQ(std::count(log.begin(), log.end(), "trigger.exit"), 1);
  EXPECT_EQ(second.sequence(), r.sequence());
  EXPECT_EQ(second.count("trigger.stay"), r.count("trigger.stay"));
  EXPECT_TRUE(disabled.events.empty());
  EXPECT_EQ(rec(*t).sequence(), (std::vector<std::string>{"trigger.enter", "trigger.stay", "trigger.exit"}));
}
