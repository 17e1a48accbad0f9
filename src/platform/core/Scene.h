#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Material.h"
#include "platform/core/Random.h"
#include "platform/core/SceneSystem.h"
#include "platform/core/Time.h"

namespace platform::core {

class Engine;

// A loaded scene: its objects, clock, random source, systems and deferred tasks.
//
// Frame order (step): awake pending -> start pending -> fixed steps (fixedUpdate, systems'
// fixedStep with trigger/contact callbacks) -> update -> per-frame tasks -> systems' frameStep
// -> lateUpdate -> end-of-frame tasks -> destroy pending.
class Scene {
 public:
  // Optional timing hook for benchmarks, shared by every scene. While none is set (the
  // default) each step costs one branch. Spans nest: a behaviour's trigger callback runs
  // inside the physics system's fixed step.
  class Profiler {
   public:
    enum class Phase : std::uint8_t {
      FixedUpdate,
      Update,
      LateUpdate,  // a behaviour's step
      Callback,    // a behaviour's trigger or contact callback
      Overlay,     // a behaviour's onGui
      SystemFixed,
      SystemFrame,  // a system's fixedStep or frameStep
      Tasks,
      EndOfFrame,
      Destroy,  // the scene's deferred work
    };
    virtual ~Profiler() = default;
    // `type` is the class of the behaviour or system; null for the scene's own work.
    virtual void enter(Phase phase, const std::type_info* type) = 0;
    virtual void leave() = 0;
  };
  static void setProfiler(Profiler* p) { profiler_ = p; }
  static Profiler* profiler() { return profiler_; }

  Scene(Engine& engine, std::string name, std::uint64_t seed);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  Engine& engine() const { return engine_; }
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }

  // A paused scene stands still: no physics, tasks, systems or scene time; only behaviours
  // marked runWhilePaused get their update, late update and overlay (with the real frame time).
  void setPaused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }

  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  // Runs a registered template builder (banners, overlays, networked objects).
  GameObject* instantiate(std::string_view templateName);
  GameObject* instantiate(std::string_view templateName, const Vec3& position, const Quat& rotation);
  void destroy(GameObject& obj, float delaySeconds = 0.0f);
  void destroy(Component& c);

  // Lookups over active objects (the "IncludingInactive" forms look at every object).
  GameObject* find(std::string_view nameOrPath) const;  // "Positions/Center_Field" walks children
  GameObject* findIncludingInactive(std::string_view nameOrPath) const;
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  template <class T>
  T* findObjectOfType(bool includeInactive = false) const {
    for (auto& o : objects_)
      if (!o->destroyed_ && (includeInactive || o->activeInHierarchy()))
        if (T* p = o->getComponent<T>()) return p;
    return nullptr;
  }
  template <class T>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& o : objects_)
      if (!o->destroyed_ && (includeInactive || o->activeInHierarchy()))
        for (T* p : o->getComponents<T>()) out.push_back(p);
    return out;
  }
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

  // Scene-owned materials by name (created on first use); pointers stay valid for the scene's life.
  Material& material(std::string_view name);
  const std::vector<std::unique_ptr<Material>>& materials() const { return materials_; }

  // Systems (physics world, animation) created for this scene by the engine.
  void addSystem(std::unique_ptr<SceneSystem> s) { systems_.push_back(std::move(s)); }
  template <class T>
  T* system() const {
    for (auto& s : systems_)
      if (auto* p = dynamic_cast<T*>(s.get())) return p;
    return nullptr;
  }

  // Deferred tasks, owned by the engine rather than by threads. A task bound to an owner is
  // dropped when the owner is destroyed.
  using Task = std::function<bool()>;  // return true when done
  void everyFrame(Task task, GameObject* owner = nullptr);
  void after(float seconds, std::function<void()> fn, GameObject* owner = nullptr);
  void atEndOfFrame(std::function<void()> fn, GameObject* owner = nullptr);
  void cancelTasks(GameObject& owner);

  // Engine-driven steps.
  void awakePending();  // runs awake() on newly added behaviours of active objects
  void step(float dt);
  void overlay(ui::Gui& gui);
  void applicationPause(bool paused);

  // Counts the rounds in which components or objects were freed: a system holding plain
  // pointers needs to look for vanished ones only when this has moved on.
  std::uint64_t freeRounds() const { return freeRounds_; }

  // Called by physics: delivered to every enabled behaviour of the object.
  void sendTriggerEnter(GameObject& to, physics::Collider& other);
  void sendTriggerStay(GameObject& to, physics::Collider& other);
  void sendTriggerExit(GameObject& to, physics::Collider& other);
  void sendCollisionEnter(GameObject& to, const physics::Collision& c);
  void sendCollisionStay(GameObject& to, const physics::Collision& c);
  void sendCollisionExit(GameObject& to, const physics::Collision& c);

 private:
  friend class GameObject;
  void registerComponent(Component& c);
  static Behaviour* asBehaviour(Component* c);
  void startPending();
  void runTasks();
  void runEndOfFrame();
  void destroyPending();
  void destroyNow(GameObject& obj);
  template <class F>
  void forBehaviours(GameObject& obj, std::uint16_t step, F&& f);

  struct TimedTask {
    float remaining;
    std::function<void()> fn;
    GameObject* owner;
    std::weak_ptr<int> ownerLife;
  };
  struct FrameTask {
    Task fn;
    GameObject* owner;
    std::weak_ptr<int> ownerLife;
  };
  struct EndTask {
    std::function<void()> fn;
    std::weak_ptr<int> ownerLife;
    bool owned;
  };

  Engine& engine_;
  std::string name_;
  Time time_;
  Random random_;
  float accumulator_ = 0.0f;
  std::uint64_t nextId_ = 1;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Behaviour*> behaviours_;
  // The behaviours whose class overrides fixedUpdate, update, lateUpdate or onGui, each in
  // the order of behaviours_, so a step touches only those it calls.
  enum StepList { kFixedList, kUpdateList, kLateList, kGuiList, kStepLists };
  std::vector<Behaviour*> stepLists_[kStepLists];
  // Calls `call(b)` for each started, active behaviour of a step list; behaviours added
  // meanwhile wait for the next step.
  template <class Call>
  void runStepList(StepList list, Profiler::Phase phase, Call call);
  void forget(Behaviour* b);
  std::vector<Behaviour*> pendingAwake_;
  std::vector<std::unique_ptr<SceneSystem>> systems_;
  std::vector<std::unique_ptr<Material>> materials_;
  std::vector<FrameTask> frameTasks_;
  std::vector<TimedTask> timedTasks_;
  std::vector<EndTask> endTasks_;
  std::vector<GameObject*> pendingDestroy_;
  std::vector<Component*> pendingComponentDestroy_;
  bool tearingDown_ = false;
  bool paused_ = false;
  std::uint64_t freeRounds_ = 0;
  static inline Profiler* profiler_ = nullptr;
};

}  // namespace platform::core
