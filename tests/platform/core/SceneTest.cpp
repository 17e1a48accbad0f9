/*
 * Drives an engine frame by frame and checks the order in which a scene calls its behaviours. Most
 * of the tests load a small scene through the fixture, step the engine by a fixed time and compare
 * a shared event list that the recording behaviours append to. Frame lengths are chosen against
 * the 0.02 s physics step, so the number of fixed steps can be worked out by hand. Within a frame
 * the order is start, fixed update, update, late update, end-of-frame tasks and then destruction.
 * Lookups, delayed tasks, templates, seeds, pausing, overlays and profiling are checked against
 * that same frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/Gui.h"

using namespace platform::core;

namespace {

// Shared by the behaviours and tests in this file, in call order. SetUp empties it so that entries
// from an earlier test do not carry over.
std::vector<std::string> events;

// Writes "name.step" for each lifecycle call, so one list shows both the order of the phases and
// the order of the objects within a phase.
class Recorder : public Behaviour {
 public:
  explicit Recorder(std::string n) : name(std::move(n)) {}
  std::string name;
  void awake() override { events.push_back(name + ".awake"); }
  void start() override { events.push_back(name + ".start"); }
  void update() override { events.push_back(name + ".update"); }
  void lateUpdate() override { events.push_back(name + ".late"); }
  void fixedUpdate() override { events.push_back(name + ".fixed"); }
  void onDestroy() override { events.push_back(name + ".destroy"); }
};

struct SceneFixture : ::testing::Test {
  Engine engine;
  void SetUp() override { events.clear(); }
  // Registers the builder under the fixed name "test" and loads it at once, without waiting for a
  // frame. The engine owns the returned scene, so a test that switches scenes asks engine.scene()
  // again.
  Scene& load(Engine::SceneBuilder b) {
    engine.registerScene("test", std::move(b));
    engine.loadSceneNow("test");
    return *engine.scene();
  }
};

}  // namespace

TEST_F(SceneFixture, StepsRunInOrderAndStartPrecedesFirstFrame) {
  load([](Scene& s) {
    s.createObject("a").addComponent<Recorder>("a");
    s.createObject("b").addComponent<Recorder>("b");
  });
  // Loading runs awake only; start waits for the first step.
  EXPECT_EQ(events, (std::vector<std::string>{"a.awake", "b.awake"}));
  events.clear();
  engine.step(0.02f);
  // A frame of 0.02 s holds exactly one physics step. Each phase passes over both objects before
  // the next phase begins.
  EXPECT_EQ(events, (std::vector<std::string>{"a.start", "b.start", "a.fixed", "b.fixed", "a.update",
                                              "b.update", "a.late", "b.late"}));
  events.clear();
  // Half a physics step: no fixed step this frame, then two the next time the accumulator fills.
  engine.step(0.01f);
  EXPECT_EQ(std::count(events.begin(), events.end(), "a.fixed"), 0);
  events.clear();
  engine.step(0.03f);
  // The 0.01 s left over plus 0.03 s makes 0.04 s, which is two physics steps.
  EXPECT_EQ(std::count(events.begin(), events.end(), "a.fixed"), 2);
}

TEST_F(SceneFixture, InactiveObjectsWaitForAwakeAndDisabledSkipUpdate) {
  Scene& s = load([](Scene& s) {
    GameObject& o = s.createObject("a");
    o.addComponent<Recorder>("a");
    // The component was added while the object was still active, yet it gets no awake: during a
    // build, awake waits until the builder has finished.
    o.setActive(false);
  });
  engine.step(0.02f);
  EXPECT_TRUE(events.empty());
  s.find("a");  // inactive objects are not found by name
  EXPECT_EQ(s.find("a"), nullptr);
  GameObject* a = s.findIncludingInactive("a");
  ASSERT_NE(a, nullptr);
  a->setActive(true);
  engine.step(0.02f);
  // Activation makes up for the missed awake, and that comes before the other steps.
  EXPECT_EQ(events.front(), "a.awake");
  events.clear();
  // Disabling the component silences its steps while its object stays active.
  a->getComponent<Recorder>()->enabled = false;
  engine.step(0.02f);
  EXPECT_TRUE(events.empty());
}

TEST_F(SceneFixture, DestroyTakesEffectAtEndOfFrameAndClearsRefs) {
  Scene& s = load([](Scene& s) { s.createObject("a").addComponent<Recorder>("a"); });
  engine.step(0.02f);
  GameObject* a = s.find("a");
  // A Ref turns false once its target is destroyed. The raw pointer a does not, so after the next
  // step only the Refs may be tested.
  Ref<Recorder> ref = a->getComponent<Recorder>();
  Ref<GameObject> objRef = a;
  s.destroy(*a);
  EXPECT_TRUE(ref);  // still there during the frame
  engine.step(0.02f);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(objRef);
  EXPECT_EQ(s.find("a"), nullptr);
  EXPECT_NE(std::find(events.begin(), events.end(), "a.destroy"), events.end());

  GameObject& b = s.createObject("b");
  s.createObject("bc", &b);
  // The delay counts scene time over frames: 0.02 and 0.04 are short of 0.05, and the third frame
  // reaches 0.06.
  s.destroy(b, 0.05f);
  engine.step(0.02f);
  EXPECT_NE(s.find("b"), nullptr);
  engine.step(0.02f);
  engine.step(0.02f);
  EXPECT_EQ(s.find("b"), nullptr);
  EXPECT_EQ(s.find("bc"), nullptr);  // children go with the parent
}

TEST_F(SceneFixture, LookupsByTagNamePathAndType) {
  Scene& s = load([](Scene& s) {
    GameObject& pos = s.createObject("Positions");
    s.createObject("Center_Field", &pos).transform().setPosition({0, 0, 1});
    GameObject& p1 = s.createObject("p1");
    p1.setTag("PlayerTeam1");
    s.createObject("p2").setTag("PlayerTeam1");
    // Differs from the other two tags only in case, so the count below is 2 and not 3.
    s.createObject("p3").setTag("playerteam1");
    p1.addComponent<Recorder>("r");
  });
  ASSERT_NE(s.find("Positions/Center_Field"), nullptr);
  EXPECT_EQ(s.find("Positions/Center_Field")->transform().position().z, 1.0f);
  EXPECT_EQ(s.find("Positions/Nowhere"), nullptr);
  // A path is read from parent to child; the reverse order finds nothing.
  EXPECT_EQ(s.find("Center_Field/Positions"), nullptr);
  EXPECT_EQ(s.findAllWithTag("PlayerTeam1").size(), 2u);  // tags compare exactly
  // Two objects carry this tag, and the one created first is returned.
  EXPECT_EQ(s.findWithTag("PlayerTeam1")->name(), "p1");
  EXPECT_EQ(s.findObjectOfType<Recorder>()->name, "r");
}

TEST_F(SceneFixture, SceneLoadRequestedInFrameTakesEffectBeforeNextFrame) {
  struct Loader : Behaviour {
    // Only leaves a request. Switching here would pull the scene away from under the update that
    // is still running.
    void update() override { scene().engine().loadScene("other"); }
  };
  engine.registerScene("other", [](Scene& s) { s.createObject("x").addComponent<Recorder>("x"); });
  load([](Scene& s) {
    s.createObject("a").addComponent<Loader>();
    s.createObject("b").addComponent<Recorder>("b");
  });
  engine.step(0.02f);
  EXPECT_EQ(engine.scene()->name(), "test");
  // The rest of the frame still ran.
  EXPECT_NE(std::find(events.begin(), events.end(), "b.late"), events.end());
  events.clear();
  engine.step(0.02f);
  EXPECT_EQ(engine.scene()->name(), "other");
  // The switch comes at the start of the next step: the old scene is torn down, the new one wakes
  // and then starts, all before its first update. Loader records nothing, so b gives the first
  // event.
  EXPECT_EQ(events.front(), "b.destroy");
  EXPECT_EQ(events[1], "x.awake");
  EXPECT_EQ(events[2], "x.start");
  // An unknown name is refused with a return value.
  EXPECT_FALSE(engine.loadScene("missing"));
}

TEST_F(SceneFixture, DeferredTasksRunPerFrameAndAfterDelay) {
  Scene& s = load([](Scene&) {});
  int ticks = 0;
  // Returning true ends the task, so four frames give only three ticks.
  s.everyFrame([&] { return ++ticks == 3; });
  bool fired = false;
  s.after(0.1f, [&] { fired = true; });
  GameObject& owner = s.createObject("owner");
  bool ownedFired = false;
  // On its own delay this would fire in the third frame, at 0.06 s. The owner is destroyed at the
  // end of the first frame and takes the task with it.
  s.after(
      0.05f, [&] { ownedFired = true; }, &owner);
  s.destroy(owner);
  for (int i = 0; i < 4; ++i) engine.step(0.02f);
  EXPECT_EQ(ticks, 3);
  // Four frames make 0.08 s, short of the 0.1 s delay; the fifth reaches it.
  EXPECT_FALSE(fired);
  engine.step(0.02f);
  EXPECT_TRUE(fired);
  EXPECT_FALSE(ownedFired);  // dropped with its owner
}

TEST_F(SceneFixture, TemplatesInstantiateAndAwakeAtOnce) {
  // The template builder creates its object in the scene it is given and returns it, so that
  // instantiate can place it.
  engine.registerTemplate("UIMsg", [](Scene& s) -> GameObject& {
    GameObject& o = s.createObject("UIMsg");
    o.addComponent<Recorder>("msg");
    return o;
  });
  Scene& s = load([](Scene&) {});
  GameObject* o = s.instantiate("UIMsg", {1, 2, 3}, kIdentity);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->transform().position().y, 2.0f);
  // No frame has run: awake happens inside instantiate, before the caller gets the object.
  EXPECT_EQ(events, std::vector<std::string>{"msg.awake"});
  EXPECT_EQ(s.instantiate("nothing"), nullptr);
}

TEST_F(SceneFixture, SeededScenesRepeat) {
  // The seed is set before the load in both engines, since each scene's random source is seeded
  // from it.
  engine.setSeed(99);
  Scene& s = load([](Scene&) {});
  int first = s.random().range(0, 1 << 30);
  Engine other;
  other.setSeed(99);
  other.registerScene("test", [](Scene&) {});
  other.loadSceneNow("test");
  EXPECT_EQ(other.scene()->random().range(0, 1 << 30), first);
}

namespace {
// Destroys another object from its own destroy step.
class Chain : public Behaviour {
 public:
  // Not owned; null ends the chain.
  GameObject* next = nullptr;
  void onDestroy() override {
    events.push_back(gameObject().name() + ".destroy");
    // Asks for a destroy while the scene is still working through its destroys, so the scene must
    // go on until no requests are left.
    if (next) scene().destroy(*next);
  }
};
}  // namespace

TEST_F(SceneFixture, DestroyStepsThatDestroyMoreFinishInTheSameFrame) {
  GameObject *a = nullptr, *b = nullptr, *c = nullptr;
  // The three objects are created before they are linked, so each next points to an existing
  // object. The pointers must not be used after the step that frees them.
  Scene& s = load([&](Scene& s) {
    a = &s.createObject("a");
    b = &s.createObject("b");
    c = &s.createObject("c");
    a->addComponent<Chain>().next = b;
    b->addComponent<Chain>().next = c;
    c->addComponent<Chain>();
  });
  engine.step(0.02f);
  events.clear();
  // Only a is asked for here; b and c follow from the destroy steps of a and b.
  s.destroy(*a);
  engine.step(0.02f);
  // Every object got its destroy step before it was freed, all within the frame.
  EXPECT_EQ(events, (std::vector<std::string>{"a.destroy", "b.destroy", "c.destroy"}));
  EXPECT_EQ(s.objects().size(), 0u);
  events.clear();
  engine.step(0.02f);
  EXPECT_TRUE(events.empty());
}

namespace {
// Records the immediate-mode calls of the overlay step.
class RecordingGui : public platform::ui::Gui {
 public:
  // Both label overloads write to this one list. Buttons report no press and text fields return
  // their text unchanged, so the overlay code runs without a screen.
  std::vector<std::string> labels;
  void beginArea(const Rect&) override {}
  void endArea() override {}
  void label(std::string_view t) override { labels.emplace_back(t); }
  void label(const Rect&, std::string_view t) override { labels.emplace_back(t); }
  bool button(std::string_view) override { return false; }
  bool button(const Rect&, std::string_view) override { return false; }
  std::string textField(std::string_view, const std::string& t, int) override { return t; }
  void space(float) override {}
  void beginScrollView(std::string_view, const Rect&) override {}
  void endScrollView() override {}
  void bar(const Rect&, float, Vec4) override {}
};

// Adds the overlay and application-pause calls to the recorded steps. The overlay goes to the Gui
// passed in and not to the event list.
class Overlayer : public Recorder {
 public:
  using Recorder::Recorder;
  void onGui(platform::ui::Gui& gui) override { gui.label(name); }
  void onApplicationPause(bool paused) override {
    events.push_back(name + (paused ? ".paused" : ".resumed"));
  }
};
}  // namespace

TEST_F(SceneFixture, OverlayAndApplicationPauseReachEnabledBehavioursInSceneOrder) {
  // One object for each way to be left out: off has a disabled component and hidden is an inactive
  // object. Only a and b should be reached.
  Scene& s = load([](Scene& s) {
    s.createObject("a").addComponent<Overlayer>("a");
    s.createObject("off").addComponent<Overlayer>("off").enabled = false;
    GameObject& hidden = s.createObject("hidden");
    hidden.addComponent<Overlayer>("hidden");
    hidden.setActive(false);
    s.createObject("b").addComponent<Overlayer>("b");
  });
  RecordingGui gui;
  s.overlay(gui);
  EXPECT_TRUE(gui.labels.empty());  // nothing has started yet
  engine.step(0.02f);
  s.overlay(gui);
  EXPECT_EQ(gui.labels, (std::vector<std::string>{"a", "b"}));

  events.clear();
  // Delivered during the call itself; no step is needed.
  engine.applicationPause(true);
  engine.applicationPause(false);
  EXPECT_EQ(events, (std::vector<std::string>{"a.paused", "b.paused", "a.resumed", "b.resumed"}));
  // A pause while no frame runs changes nothing about the next frame's steps.
  events.clear();
  engine.step(0.02f);
  EXPECT_EQ(events,
            (std::vector<std::string>{"a.fixed", "b.fixed", "a.update", "b.update", "a.late", "b.late"}));
}

TEST_F(SceneFixture, EndOfFrameTasksRunAfterLateStepBeforeDestroy) {
  GameObject* owner = nullptr;
  Scene& s = load([&](Scene& s) {
    s.createObject("a").addComponent<Recorder>("a");
    owner = &s.createObject("owner");
  });
  engine.step(0.02f);
  events.clear();
  GameObject* a = s.find("a");
  // Queued before the step, these tasks still wait until the late updates are done, then run in
  // the order they were queued.
  s.atEndOfFrame([] { events.push_back("end"); });
  s.atEndOfFrame([] { events.push_back("owned"); }, owner);
  s.destroy(*a);
  engine.step(0.02f);
  EXPECT_EQ(events, (std::vector<std::string>{"a.fixed", "a.update", "a.late", "end", "owned", "a.destroy"}));
  // Each task runs once; one whose owner is destroyed in the same frame still runs, since
  // the destroy takes effect after it.
  events.clear();
  s.atEndOfFrame([] { events.push_back("last"); }, owner);
  s.destroy(*owner);
  engine.step(0.02f);
  // A second frame shows that the task is not repeated.
  engine.step(0.02f);
  EXPECT_EQ(events, std::vector<std::string>{"last"});
  EXPECT_EQ(s.findIncludingInactive("owner"), nullptr);
}

TEST_F(SceneFixture, ClockCountsFrameAndPhysicsTimeAndApplicationTimeOutlivesScenes) {
  struct Clock : Behaviour {
    std::vector<float> fixedDeltas;
    // Read inside a fixed update, stepDelta gives the physics step and not the frame length.
    void fixedUpdate() override { fixedDeltas.push_back(time().stepDelta()); }
  };
  engine.registerScene("again", [](Scene& s) { s.createObject("c").addComponent<Clock>(); });
  Scene& s = load([](Scene& s) { s.createObject("c").addComponent<Clock>(); });
  // The 0.05 s frame takes two physics steps and leaves 0.01. The next frames bring the
  // accumulator to 0.026, 0.022 and 0.018 s, giving one, one and no step.
  for (float dt : {0.05f, 0.016f, 0.016f, 0.016f}) engine.step(dt);
  const Time& t = s.time();
  EXPECT_FLOAT_EQ(t.deltaTime, 0.016f);
  EXPECT_NEAR(t.time, 0.098f, 1e-5f);
  EXPECT_EQ(t.frameCount, 4);
  // 0.098 s of frames hold four whole 0.02 s physics steps; the rest waits in the accumulator.
  EXPECT_NEAR(t.fixedTime, 0.08f, 1e-5f);
  auto* clock = s.findObjectOfType<Clock>();
  // Compared exactly: the long first frame is split into equal steps and not passed on as one
  // larger delta.
  EXPECT_EQ(clock->fixedDeltas, (std::vector<float>(4, 0.02f)));
  EXPECT_NEAR(engine.applicationTime(), 0.098, 1e-5);

  engine.loadSceneNow("again");
  engine.step(0.02f);
  EXPECT_NEAR(engine.scene()->time().time, 0.02f, 1e-6f);  // scene time starts again
  // Carries over from the first scene: 0.098 + 0.02 = 0.118.
  EXPECT_NEAR(engine.scene()->time().realtimeSinceStartup, 0.118, 1e-5);
}

namespace {

class UpdateOnly : public Behaviour {
 public:
  int updates = 0;
  void update() override { ++updates; }
};
class PrivateLate : public Behaviour {
 public:
  int lates = 0;

 private:
  // Private on purpose for the test: the scene still reaches it through the virtual call on the
  // base class.
  void lateUpdate() override { ++lates; }
};
class FixedBase : public Behaviour {
 public:
  int fixeds = 0;
  void fixedUpdate() override { ++fixeds; }
};
// Overrides nothing itself, so its fixed step has to be recognised through the inherited override.
class FromFixedBase : public FixedBase {};

// Records the spans the scene opens; checks they nest and close.
struct SpanLog : Scene::Profiler {
  std::vector<std::pair<Phase, std::string>> spans;
  int open = 0, maxOpen = 0;
  void enter(Phase phase, const std::type_info* type) override {
    // The type may be null for spans that belong to no behaviour, such as the task phase; they are
    // stored with an empty name.
    spans.emplace_back(phase, type ? type->name() : "");
    // Counts the new span before taking the maximum, so maxOpen is the deepest nesting seen.
    maxOpen = std::max(maxOpen, ++open);
  }
  void leave() override { --open; }
  int count(Phase phase, const std::type_info& t) const {
    int n = 0;
    for (const auto& [p, name] : spans) n += p == phase && name == t.name();
    return n;
  }
};

}  // namespace

TEST_F(SceneFixture, BehavioursGetTheStepsTheirClassOverridesAndTheProfilerSeesEach) {
  UpdateOnly* u = nullptr;
  PrivateLate* l = nullptr;
  FromFixedBase* f = nullptr;
  Scene& s = load([&](Scene& sc) {
    GameObject& o = sc.createObject("o");
    u = &o.addComponent<UpdateOnly>();
    l = &o.addComponent<PrivateLate>();
    f = &o.addComponent<FromFixedBase>();
  });
  // Equality shows that only this one flag is set. The flags come from the class alone, without an
  // object.
  EXPECT_EQ(Behaviour::stepsOf<UpdateOnly>(), Behaviour::kUpdate);
  EXPECT_EQ(Behaviour::stepsOf<FromFixedBase>(), Behaviour::kFixedUpdate);
  // An override the scene cannot name from outside still counts.
  EXPECT_TRUE(Behaviour::stepsOf<PrivateLate>() & Behaviour::kLateUpdate);

  SpanLog log;
  Scene::setProfiler(&log);
  for (int i = 0; i < 5; ++i) s.step(0.02f);
  // The profiler is set for the Scene class and not for one scene, so it must be cleared before
  // log goes out of scope.
  Scene::setProfiler(nullptr);
  s.step(0.02f);  // no profiler: still stepped, nothing recorded

  // Five profiled steps and one without.
  EXPECT_EQ(u->updates, 6);
  EXPECT_EQ(l->lates, 6);
  EXPECT_EQ(f->fixeds, 6);
  EXPECT_EQ(log.open, 0);
  // Each span closes before the next one opens.
  EXPECT_EQ(log.maxOpen, 1);
  using Phase = Scene::Profiler::Phase;
  EXPECT_EQ(log.count(Phase::Update, typeid(UpdateOnly)), 5);
  // No span is opened for a step that the class does not override.
  EXPECT_EQ(log.count(Phase::LateUpdate, typeid(UpdateOnly)), 0);
  EXPECT_EQ(log.count(Phase::FixedUpdate, typeid(UpdateOnly)), 0);
  EXPECT_EQ(log.count(Phase::LateUpdate, typeid(PrivateLate)), 5);
  EXPECT_EQ(log.count(Phase::FixedUpdate, typeid(FromFixedBase)), 5);
  int tasks = 0;
  for (const auto& [p, name] : log.spans) tasks += p == Phase::Tasks;
  // The task phase is entered once per frame, even with no tasks queued.
  EXPECT_EQ(tasks, 5);
}

// A paused scene stands still: no fixed steps, updates, tasks or scene time, except for the
// behaviours marked to run while paused (a pause panel), which also keep their overlay.
TEST_F(SceneFixture, APausedSceneRunsOnlyWhatIsMarkedToRunWhilePaused) {
  Overlayer* panel = nullptr;
  Scene& s = load([&](Scene& s) {
    s.createObject("game").addComponent<Overlayer>("game");
    panel = &s.createObject("panel").addComponent<Overlayer>("panel");
    panel->runWhilePaused = true;
  });
  int tasks = 0;
  s.everyFrame([&] {
    ++tasks;
    // Returning false keeps the task alive, so the counter shows in which frames tasks ran.
    return false;
  });
  engine.step(0.02f);
  const float t = s.time().time;
  s.setPaused(true);
  events.clear();
  engine.step(0.05f);
  RecordingGui gui;
  s.overlay(gui);
  // A frame of 0.05 s would normally hold two physics steps, but even the panel gets no fixed
  // update while paused.
  EXPECT_EQ(events, (std::vector<std::string>{"panel.update", "panel.late"}));
  EXPECT_EQ(gui.labels, (std::vector<std::string>{"panel"}));
  // Exact equality, since scene time does not move at all. deltaTime still gives the real frame
  // length, which lets the panel keep its own time.
  EXPECT_EQ(s.time().time, t);
  EXPECT_FLOAT_EQ(s.time().deltaTime, 0.05f);
  EXPECT_EQ(tasks, 1);
  s.setPaused(false);
  events.clear();
  engine.step(0.02f);
  // The paused time is not made up for: game gets one ordinary update.
  EXPECT_EQ(std::count(events.begin(), events.end(), "game.update"), 1);
  EXPECT_GT(s.time().time, t);
  EXPECT_EQ(tasks, 2);
}
