/*
 * Owns a scene's objects, materials and systems and drives them through each frame. New behaviours
 * are registered into per-step lists, woken once their object is active, and started at the
 * beginning of a frame; then come fixed steps, update, tasks, system frame steps, late update and
 * end-of-frame work. Destroying only marks things: the last phase of the frame runs the destroy
 * callbacks and frees memory. The loops therefore use raw pointers, and indexes instead of
 * iterators, because callbacks may add entries while a list is being walked.
 */
#include "platform/core/Scene.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace platform::core {

namespace {
using Phase = Scene::Profiler::Phase;

// Runs f inside a profiler span (named by the class of `who`, if any) when a profiler is set.
template <class W, class F>
inline void timed(Phase phase, const W* who, F&& f) {
  if (Scene::Profiler* p = Scene::profiler()) [[unlikely]] {
    // typeid on the dereferenced pointer gives the object's actual class, not W.
    p->enter(phase, who ? &typeid(*who) : nullptr);
    f();
    p->leave();
  } else {
    f();
  }
}
// A typed null, since W cannot be deduced from a plain nullptr.
constexpr const Behaviour* noOwner = nullptr;
}  // namespace

Scene::Scene(Engine& engine, std::string name, std::uint64_t seed)
    : engine_(engine), name_(std::move(name)), random_(seed) {}

// Every awoken behaviour gets onDestroy while all objects still exist, so it can reach the others.
// Behaviours that were not woken get none.
Scene::~Scene() {
  tearingDown_ = true;
  for (auto& o : objects_)
    for (auto& c : o->components_)
      if (auto* b = asBehaviour(c.get()); b && b->awoken_) b->onDestroy();
  // Objects go before systems, so components can unregister from the systems they used.
  for (auto& o : objects_)
    for (auto& c : o->components_)
      for (auto& s : systems_) s->componentDestroyed(*c);
  objects_.clear();
  systems_.clear();
}

// Objects are held by unique_ptr, so the returned reference stays valid when the vector grows.
GameObject& Scene::createObject(std::string name, GameObject* parent) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject& o = *objects_.back();
  o.id_ = nextId_++;
  if (parent) o.transform().setParent(&parent->transform(), false);
  return o;
}

Behaviour* Scene::asBehaviour(Component* c) { return c->behaviour_ ? static_cast<Behaviour*>(c) : nullptr; }

// Sorts a behaviour into the lists its mask names: one overriding update and onGui (2 + 8 = 10)
// joins two of them. Lists keep registration order, which is the call order. Waking is put off so
// that a builder can finish setting up the object first; other components need no entry here.
void Scene::registerComponent(Component& c) {
  if (auto* b = asBehaviour(&c)) {
    behaviours_.push_back(b);
    if (b->steps_ & Behaviour::kFixedUpdate) stepLists_[kFixedList].push_back(b);
    if (b->steps_ & Behaviour::kUpdate) stepLists_[kUpdateList].push_back(b);
    if (b->steps_ & Behaviour::kLateUpdate) stepLists_[kLateList].push_back(b);
    if (b->steps_ & Behaviour::kGui) stepLists_[kGuiList].push_back(b);
    pendingAwake_.push_back(b);
  }
}

GameObject* Scene::instantiate(std::string_view templateName) {
  const Engine::TemplateBuilder* builder = engine_.templateBuilder(templateName);
  if (!builder) return nullptr;
  GameObject& o = (*builder)(*this);
  awakePending();
  return &o;
}

GameObject* Scene::instantiate(std::string_view templateName, const Vec3& position, const Quat& rotation) {
  const Engine::TemplateBuilder* builder = engine_.templateBuilder(templateName);
  if (!builder) return nullptr;
  GameObject& o = (*builder)(*this);
  // Placed before waking, so awake() already sees the final position and rotation.
  o.transform().setPosition(position);
  o.transform().setRotation(rotation);
  awakePending();
  return &o;
}

void Scene::destroy(GameObject& obj, float delaySeconds) {
  if (obj.destroyed_) return;
  if (delaySeconds > 0.0f) {
    GameObject* p = &obj;
    std::weak_ptr<int> life = obj.life_;
    // The object may be freed before the delay ends, so the life token is checked before the
    // pointer is used. The delay runs on scaled time and stands still while the scene is paused.
    after(delaySeconds, [this, p, life] {
      if (!life.expired()) destroy(*p);
    });
    return;
  }
  // The whole subtree goes with it.
  std::vector<GameObject*> stack{&obj};
  // An object already marked is skipped along with its children, which were marked at the same
  // time or have since been handled by their own parent links.
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    if (g->destroyed_) continue;
    g->destroyed_ = true;
    pendingDestroy_.push_back(g);
    for (Transform* ch : g->transform().children()) stack.push_back(&ch->gameObject());
  }
}

void Scene::destroy(Component& c) {
  if (c.destroyed_) return;
  // The flag hides the component from lookups and steps at once; the memory stays until
  // destroyPending().
  c.destroyed_ = true;
  pendingComponentDestroy_.push_back(&c);
}

// For "A/B/C", A must be a root and "B/C" is looked up below it. If the rest is not found, or the
// hit is inactive and that is not allowed, the search goes on with the next root named A. Objects
// are tried in creation order.
static GameObject* findIn(const std::vector<std::unique_ptr<GameObject>>& objects, std::string_view path,
                          bool includeInactive) {
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (auto& o : objects) {
    if (o->destroyed()) continue;
    // A path starts at a root object; a bare name matches any object.
    if (slash != std::string_view::npos && o->transform().parent()) continue;
    if (o->name() != first) continue;
    GameObject* hit = o.get();
    if (slash != std::string_view::npos) {
      Transform* t = o->transform().find(path.substr(slash + 1));
      if (!t) continue;
      hit = &t->gameObject();
    }
    if (includeInactive || hit->activeInHierarchy()) return hit;
  }
  return nullptr;
}

GameObject* Scene::find(std::string_view p) const { return findIn(objects_, p, false); }
GameObject* Scene::findIncludingInactive(std::string_view p) const { return findIn(objects_, p, true); }

GameObject* Scene::findWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (!o->destroyed_ && o->tag_ == tag && o->activeInHierarchy()) return o.get();
  return nullptr;
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->destroyed_ && o->tag_ == tag && o->activeInHierarchy()) out.push_back(o.get());
  return out;
}

// An unknown name creates a default white material instead of failing, so all users of a name
// share one instance. References stay valid as more are added.
Material& Scene::material(std::string_view name) {
  for (auto& m : materials_)
    if (m->name == name) return *m;
  materials_.push_back(std::make_unique<Material>());
  materials_.back()->name = std::string(name);
  return *materials_.back();
}

// The task runs each unpaused frame until it returns true or its owner is destroyed. Without an
// owner only the return value ends it.
void Scene::everyFrame(Task task, GameObject* owner) {
  frameTasks_.push_back(
      {std::move(task), owner, owner ? std::weak_ptr<int>(owner->life_) : std::weak_ptr<int>()});
}

void Scene::after(float seconds, std::function<void()> fn, GameObject* owner) {
  timedTasks_.push_back(
      {seconds, std::move(fn), owner, owner ? std::weak_ptr<int>(owner->life_) : std::weak_ptr<int>()});
}

void Scene::atEndOfFrame(std::function<void()> fn, GameObject* owner) {
  endTasks_.push_back(
      {std::move(fn), owner ? std::weak_ptr<int>(owner->life_) : std::weak_ptr<int>(), owner != nullptr});
}

// End-of-frame tasks are not touched here; they check their owner's life when they run.
void Scene::cancelTasks(GameObject& owner) {
  std::erase_if(frameTasks_, [&](const FrameTask& t) { return t.owner == &owner; });
  std::erase_if(timedTasks_, [&](const TimedTask& t) { return t.owner == &owner; });
}

void Scene::awakePending() {
  // awake() may add more behaviours; keep going until none is left for an active object.
  for (size_t i = 0; i < pendingAwake_.size();) {
    Behaviour* b = pendingAwake_[i];
    if (b->destroyed() || b->gameObject().destroyed()) {
      pendingAwake_.erase(pendingAwake_.begin() + static_cast<long>(i));
      continue;
    }
    // Behaviours on inactive objects stay in the list and are tried again on the next call. The
    // enabled flag is not looked at: a disabled behaviour still wakes.
    if (!b->gameObject().activeInHierarchy()) {
      ++i;
      continue;
    }
    // Removed before the call, because awake() may instantiate a template and so re-enter this
    // method, which must not wake it twice.
    pendingAwake_.erase(pendingAwake_.begin() + static_cast<long>(i));
    b->awoken_ = true;
    b->awake();
  }
}

void Scene::startPending() {
  // The count is fixed up front, so behaviours added by a start() wait for the next frame's pass.
  // A disabled or inactive one is started in a later frame, once it is active and enabled.
  size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (!b->started_ && b->awoken_ && b->isActiveAndEnabled()) {
      b->started_ = true;
      b->start();
    }
  }
}

template <class Call>
void Scene::runStepList(StepList list, Profiler::Phase phase, Call call) {
  const std::vector<Behaviour*>& behaviours = stepLists_[list];
  // Entries added during the pass are left out. Only started behaviours run, so one attached in
  // mid-frame gets its first update in the next frame.
  size_t n = behaviours.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours[i];
    if (b->started_ && b->isActiveAndEnabled()) timed(phase, b, [&] { call(b); });
  }
}

void Scene::step(float dt) {
  // While paused, scene time, tasks, fixed steps and systems stand still. Waking, starting,
  // end-of-frame work and destruction go on, and deltaTime is the unscaled frame time, so a pause
  // panel can still animate.
  if (paused_) {
    time_.unscaledDeltaTime = dt;
    time_.deltaTime = dt;
    time_.realtimeSinceStartup = engine_.applicationTime();
    awakePending();
    startPending();
    auto paused = [](auto call) {
      return [call](Behaviour* b) {
        if (b->runWhilePaused) call(b);
      };
    };
    runStepList(kUpdateList, Phase::Update, paused([](Behaviour* b) { b->update(); }));
    runStepList(kLateList, Phase::LateUpdate, paused([](Behaviour* b) { b->lateUpdate(); }));
    timed(Phase::EndOfFrame, noOwner, [this] { runEndOfFrame(); });
    timed(Phase::Destroy, noOwner, [this] { destroyPending(); });
    ++time_.frameCount;
    return;
  }
  time_.unscaledDeltaTime = dt;
  // A negative time scale counts as 0. With a scale of 0.5, a 0.02 s frame advances the scene by
  // 0.01 s.
  dt *= std::max(0.0f, time_.timeScale);
  time_.deltaTime = dt;
  time_.time += dt;
  time_.realtimeSinceStartup = engine_.applicationTime();
  awakePending();
  startPending();

  // Leftover time carries over: with a fixed step of 0.02, a frame of 0.05 runs two steps and
  // keeps 0.01. The small tolerance in the loop stops rounding from delaying a step that is due.
  accumulator_ += dt;
  // Guard against a spiral after a long stall: at most 10 physics steps per frame.
  int steps = 0;
  while (accumulator_ + 1e-6f >= time_.fixedDeltaTime && steps < 10) {
    accumulator_ -= time_.fixedDeltaTime;
    ++steps;
    time_.inFixedStep = true;
    runStepList(kFixedList, Phase::FixedUpdate, [](Behaviour* b) { b->fixedUpdate(); });
    // Systems step after every fixedUpdate(), so they see what the behaviours changed in the same
    // step.
    for (auto& s : systems_) timed(Phase::SystemFixed, s.get(), [&] { s->fixedStep(time_.fixedDeltaTime); });
    time_.fixedTime += time_.fixedDeltaTime;
    time_.inFixedStep = false;
  }
  // Drops the backlog: after a 1 s stall with 0.02 steps, 10 run and the other 40 are not made up
  // later.
  if (steps == 10) accumulator_ = 0.0f;

  runStepList(kUpdateList, Phase::Update, [](Behaviour* b) { b->update(); });
  timed(Phase::Tasks, noOwner, [this] { runTasks(); });
  for (auto& s : systems_) timed(Phase::SystemFrame, s.get(), [&] { s->frameStep(dt); });
  runStepList(kLateList, Phase::LateUpdate, [](Behaviour* b) { b->lateUpdate(); });
  timed(Phase::EndOfFrame, noOwner, [this] { runEndOfFrame(); });
  timed(Phase::Destroy, noOwner, [this] { destroyPending(); });
  ++time_.frameCount;
}

void Scene::runTasks() {
  float dt = time_.deltaTime;
  // Tasks may add tasks; new ones first run next frame.
  size_t n = frameTasks_.size();
  for (size_t i = 0; i < n && i < frameTasks_.size(); ++i) {
    FrameTask& t = frameTasks_[i];
    if (!t.fn) continue;
    // The life token comes first, because the owner pointer may only be read while the object is
    // allocated. The second test catches an owner marked destroyed but not yet freed.
    if (t.owner && t.ownerLife.expired()) {
      t.fn = nullptr;
      continue;
    }
    if (t.owner && t.owner->destroyed()) {
      t.fn = nullptr;
      continue;
    }
    Task fn = t.fn;  // the task may grow the vector
    // Indexed afresh, as t may dangle once the vector has grown. Finished tasks are only emptied
    // here and erased after the loop, so indexes do not shift.
    if (fn()) frameTasks_[i].fn = nullptr;
  }
  std::erase_if(frameTasks_, [](const FrameTask& t) { return !t.fn; });

  // Counted again, so a timed task added by a frame task already loses this frame's dt. With dt =
  // 0.02, a delay of 0.05 goes 0.03, 0.01, -0.01 and fires on the third pass.
  n = timedTasks_.size();
  for (size_t i = 0; i < n && i < timedTasks_.size(); ++i) {
    TimedTask& t = timedTasks_[i];
    if (!t.fn) continue;
    if (t.owner && (t.ownerLife.expired() || t.owner->destroyed())) {
      t.fn = nullptr;
      continue;
    }
    t.remaining -= dt;
    if (t.remaining <= 0.0f) {
      auto fn = std::move(t.fn);
      // Cleared before the call: fn() may add timed tasks and move the vector, and a moved-from
      // function is not guaranteed to be empty.
      timedTasks_[i].fn = nullptr;
      fn();
    }
  }
  std::erase_if(timedTasks_, [](const TimedTask& t) { return !t.fn; });
}

void Scene::runEndOfFrame() {
  // Taking the list first means tasks added by these tasks wait for the next frame.
  auto tasks = std::move(endTasks_);
  endTasks_.clear();
  for (auto& t : tasks)
    if (!t.owned || !t.ownerLife.expired()) t.fn();
}

void Scene::destroyPending() {
  // Destroy steps (onDestroy, the physics exits of a vanishing body) may destroy more: keep
  // going until nothing is pending, and free objects only once every one had its destroy step.
  bool anyObject = false;
  while (!pendingComponentDestroy_.empty() || !pendingDestroy_.empty()) {
    auto components = std::move(pendingComponentDestroy_);
    pendingComponentDestroy_.clear();
    ++freeRounds_;
    for (Component* c : components) {
      GameObject& o = c->gameObject();
      if (auto* b = asBehaviour(c)) {
        if (b->awoken_) b->onDestroy();
        // The lists hold raw pointers, so the behaviour must leave them before its memory is freed
        // below.
        forget(b);
        std::erase(pendingAwake_, b);
      }
      for (auto& s : systems_) s->componentDestroyed(*c);
      std::erase_if(o.components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    auto doomed = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    // Runs the destroy steps only; the objects themselves are freed after the loop, so callbacks
    // in later rounds can still refer to them.
    for (GameObject* g : doomed) destroyNow(*g);
    anyObject = anyObject || !doomed.empty();
  }
  if (anyObject) std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; });
}

void Scene::forget(Behaviour* b) {
  std::erase(behaviours_, b);
  for (auto& list : stepLists_) std::erase(list, b);
}

void Scene::destroyNow(GameObject& obj) {
  for (auto& c : obj.components_) {
    if (auto* b = asBehaviour(c.get())) {
      // A behaviour already marked is waiting in the pending component list and gets its onDestroy
      // from there, so it is not called twice. Setting the flag next makes a later destroy() of it
      // return early.
      if (b->awoken_ && !b->destroyed_) b->onDestroy();
      b->destroyed_ = true;
      forget(b);
      std::erase(pendingAwake_, b);
    }
    for (auto& s : systems_) s->componentDestroyed(*c);
  }
  // Tasks hold a raw owner pointer, so they go before the object is freed.
  cancelTasks(obj);
}

// Delivers a callback to the started, active behaviours of one object whose mask has the given
// bit. A destroyed object receives nothing, and the size is read on each turn because a callback
// may add components.
template <class F>
void Scene::forBehaviours(GameObject& obj, std::uint16_t step, F&& f) {
  if (obj.destroyed_) return;
  for (size_t i = 0; i < obj.components_.size(); ++i) {
    auto* b = asBehaviour(obj.components_[i].get());
    if (b && (b->steps_ & step) && b->started_ && b->isActiveAndEnabled())
      timed(Phase::Callback, b, [&] { f(*b); });
  }
}

// The six senders differ only in the mask bit and the method called; the bit must match the
// method, or overriding classes would be passed over.
void Scene::sendTriggerEnter(GameObject& to, physics::Collider& other) {
  forBehaviours(to, Behaviour::kTriggerEnter, [&](Behaviour& b) { b.onTriggerEnter(other); });
}
void Scene::sendTriggerStay(GameObject& to, physics::Collider& other) {
  forBehaviours(to, Behaviour::kTriggerStay, [&](Behaviour& b) { b.onTriggerStay(other); });
}
void Scene::sendTriggerExit(GameObject& to, physics::Collider& other) {
  forBehaviours(to, Behaviour::kTriggerExit, [&](Behaviour& b) { b.onTriggerExit(other); });
}
void Scene::sendCollisionEnter(GameObject& to, const physics::Collision& c) {
  forBehaviours(to, Behaviour::kCollisionEnter, [&](Behaviour& b) { b.onCollisionEnter(c); });
}
void Scene::sendCollisionStay(GameObject& to, const physics::Collision& c) {
  forBehaviours(to, Behaviour::kCollisionStay, [&](Behaviour& b) { b.onCollisionStay(c); });
}
void Scene::sendCollisionExit(GameObject& to, const physics::Collision& c) {
  forBehaviours(to, Behaviour::kCollisionExit, [&](Behaviour& b) { b.onCollisionExit(c); });
}

// Not called from step(), so the caller decides when the overlay is drawn.
void Scene::overlay(ui::Gui& gui) {
  // A paused scene's overlays stand still with it (labels over players, the power bar).
  runStepList(kGuiList, Phase::Overlay, [this, &gui](Behaviour* b) {
    if (!paused_ || b->runWhilePaused) b->onGui(gui);
  });
}

// Only forwards the event; it does not pause the scene. Behaviours that are awake but not yet
// started are told as well.
void Scene::applicationPause(bool paused) {
  size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b->awoken_ && b->isActiveAndEnabled()) b->onApplicationPause(paused);
  }
}

}  // namespace platform::core
