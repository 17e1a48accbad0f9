#pragma once
#include <cstdint>
#include <memory>
#include <type_traits>

namespace platform::physics {
class Collider;
struct Collision;
}  // namespace platform::physics
namespace platform::ui {
class Gui;
}

namespace platform::core {

class GameObject;
class Transform;
class Scene;
struct Time;
class Random;

// Anything attached to an object: bodies, colliders, animation players, UI elements, behaviours.
class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  Scene& scene() const;
  bool destroyed() const { return destroyed_; }
  template <class T>
  T* getComponent() const;

  // Engine hook: called once right after the component is attached to its object.
  virtual void attached() {}

 private:
  friend class GameObject;
  friend class Scene;
  friend class Behaviour;
  template <class T>
  friend class Ref;
  GameObject* owner_ = nullptr;
  bool destroyed_ = false;
  bool behaviour_ = false;  // a Behaviour: the scene steps it (saves a dynamic_cast per look)
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// A game behaviour: steps called by the scene in a fixed order every frame.
class Behaviour : public Component {
 public:
  Behaviour() { behaviour_ = true; }
  bool enabled = true;
  // Keeps its update and late update while the scene is paused (a pause panel and its buttons).
  bool runWhilePaused = false;
  bool isActiveAndEnabled() const;

  virtual void awake() {}
  virtual void start() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void fixedUpdate() {}
  virtual void onTriggerEnter(physics::Collider& /*other*/) {}
  virtual void onTriggerStay(physics::Collider& /*other*/) {}
  virtual void onTriggerExit(physics::Collider& /*other*/) {}
  virtual void onCollisionEnter(const physics::Collision& /*c*/) {}
  virtual void onCollisionStay(const physics::Collision& /*c*/) {}
  virtual void onCollisionExit(const physics::Collision& /*c*/) {}
  virtual void onGui(ui::Gui& /*gui*/) {}
  virtual void onApplicationPause(bool /*paused*/) {}
  virtual void onDestroy() {}

  bool hasStarted() const { return started_; }

  // The per-frame steps and physics callbacks a behaviour class overrides; the scene calls
  // only those (the others are the empty ones above). Worked out from the class when it is
  // added to an object.
  enum Step : std::uint16_t {
    kFixedUpdate = 1,
    kUpdate = 2,
    kLateUpdate = 4,
    kGui = 8,
    kTriggerEnter = 16,
    kTriggerStay = 32,
    kTriggerExit = 64,
    kCollisionEnter = 128,
    kCollisionStay = 256,
    kCollisionExit = 512,
    kAllSteps = 1023
  };
  template <class T>
  static constexpr std::uint16_t stepsOf();

 protected:
  const Time& time() const;
  Random& random() const;

 private:
  friend class Scene;
  friend class GameObject;
  bool awoken_ = false;
  bool started_ = false;
  std::uint16_t steps_ = kAllSteps;  // a class added in another way is stepped in full
};

namespace detail {
// True when T's member `m` is still Behaviour's own; an override (even a private one that
// cannot be named from here) or an overload counts as "not inherited", so it is called.
#define ELEVEN_INHERITS_STEP(name, sig)               \
  template <class T>                                  \
  constexpr bool inherits_##name() {                  \
    if constexpr (requires { &T::name; })             \
      return std::is_same_v<decltype(&T::name), sig>; \
    else                                              \
      return false;                                   \
  }
ELEVEN_INHERITS_STEP(fixedUpdate, void (Behaviour::*)())
ELEVEN_INHERITS_STEP(update, void (Behaviour::*)())
ELEVEN_INHERITS_STEP(lateUpdate, void (Behaviour::*)())
ELEVEN_INHERITS_STEP(onGui, void (Behaviour::*)(ui::Gui&))
ELEVEN_INHERITS_STEP(onTriggerEnter, void (Behaviour::*)(physics::Collider&))
ELEVEN_INHERITS_STEP(onTriggerStay, void (Behaviour::*)(physics::Collider&))
ELEVEN_INHERITS_STEP(onTriggerExit, void (Behaviour::*)(physics::Collider&))
ELEVEN_INHERITS_STEP(onCollisionEnter, void (Behaviour::*)(const physics::Collision&))
ELEVEN_INHERITS_STEP(onCollisionStay, void (Behaviour::*)(const physics::Collision&))
ELEVEN_INHERITS_STEP(onCollisionExit, void (Behaviour::*)(const physics::Collision&))
#undef ELEVEN_INHERITS_STEP
}  // namespace detail

template <class T>
constexpr std::uint16_t Behaviour::stepsOf() {
  std::uint16_t s = 0;
  if (!detail::inherits_fixedUpdate<T>()) s |= kFixedUpdate;
  if (!detail::inherits_update<T>()) s |= kUpdate;
  if (!detail::inherits_lateUpdate<T>()) s |= kLateUpdate;
  if (!detail::inherits_onGui<T>()) s |= kGui;
  if (!detail::inherits_onTriggerEnter<T>()) s |= kTriggerEnter;
  if (!detail::inherits_onTriggerStay<T>()) s |= kTriggerStay;
  if (!detail::inherits_onTriggerExit<T>()) s |= kTriggerExit;
  if (!detail::inherits_onCollisionEnter<T>()) s |= kCollisionEnter;
  if (!detail::inherits_onCollisionStay<T>()) s |= kCollisionStay;
  if (!detail::inherits_onCollisionExit<T>()) s |= kCollisionExit;
  return s;
}

// A reference to a component or object that reads as null once its target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { reset(p); }
  Ref& operator=(T* p) {
    reset(p);
    return *this;
  }
  T* get() const { return life_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const T* p) const { return get() == p; }

 private:
  void reset(T* p) {
    ptr_ = p;
    life_ = p ? lifeOf(p) : std::weak_ptr<int>();
  }
  template <class U>
  static std::weak_ptr<int> lifeOf(U* p) {
    return p->life_;
  }
  T* ptr_ = nullptr;
  std::weak_ptr<int> life_;
};

}  // namespace platform::core
