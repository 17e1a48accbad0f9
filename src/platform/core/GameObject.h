/*
 * A scene object holds its transform and owns its components, which are found by type with
 * dynamic_cast, so asking for a base class also matches derived ones. Adding a component records
 * which steps its class overrides and then attaches it. The active and destroyed flags filter the
 * lookups, and the inline checks at the end decide whether a behaviour may be stepped.
 */
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace platform::core {

class Scene;

// A named, tagged scene object with a transform and components. Owned by its scene.
class GameObject {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(std::string_view t) const { return tag_ == t; }
  int layer = 0;

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void setActive(bool a);
  bool destroyed() const { return destroyed_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return scene_; }
  std::uint64_t id() const { return id_; }

  // The step mask must be set before attach(), which registers the behaviour into the scene's
  // lists by that mask. A class overriding only update gets 2 and lands in the update list alone.
  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    if constexpr (std::is_base_of_v<Behaviour, T>)
      static_cast<Behaviour&>(ref).steps_ = Behaviour::stepsOf<T>();
    attach(std::move(c));
    return ref;
  }
  // Returns the first match in attach order. Components marked destroyed are skipped although they
  // stay in memory until the scene clears them.
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* p = dynamic_cast<T*>(c.get())) return p;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
    return out;
  }
  // Depth first: this object, then each child's subtree in turn. An inactive object is skipped
  // unless includeInactive is set.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (activeInHierarchy() || includeInactive)
      if (T* p = getComponent<T>()) return p;
    for (Transform* ch : transform_.children())
      if (T* p = ch->gameObject().getComponentInChildren<T>(includeInactive)) return p;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren<T>(out, includeInactive);
    return out;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  friend class Component;
  template <class T>
  friend class Ref;
  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (activeInHierarchy() || includeInactive)
      for (T* p : getComponents<T>()) out.push_back(p);
    for (Transform* ch : transform_.children()) ch->gameObject().collectInChildren<T>(out, includeInactive);
  }
  void attach(std::unique_ptr<Component> c);

  Scene& scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool active_ = true;
  // Set by the scene when destruction is requested; the memory is released later, in the scene's
  // destroy phase.
  bool destroyed_ = false;
  std::uint64_t id_ = 0;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  // Weak pointers to this tell whether the object is still allocated. Declared last, it is
  // released first, so they already read as expired while the components are being freed.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

template <class T>
T* Component::getComponent() const {
  return owner_->getComponent<T>();
}

// Inline: the scene asks this of every behaviour several times a frame.
inline bool GameObject::activeInHierarchy() const {
  if (!active_) return false;
  for (const Transform* t = transform_.parent(); t; t = t->parent())
    if (!t->gameObject().active_) return false;
  return true;
}

// Tests the component's own destroyed flag, not its object's.
inline bool Behaviour::isActiveAndEnabled() const {
  return enabled && !destroyed() && gameObject().activeInHierarchy();
}

}  // namespace platform::core
