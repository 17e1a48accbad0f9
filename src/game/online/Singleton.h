#pragma once
// One registered instance of a behaviour class T per loaded scene, reached through
// Singleton<T>::Instance(scene). A second T that starts is destroyed with a warning.
#include <mutex>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/os/Log.h"

namespace online {

template <class T>
class Singleton : public platform::core::Behaviour {
 public:
  // The registered instance; when none is registered (or it was destroyed with its scene)
  // an existing T of the scene is registered, else a new object named after T gets one.
  static T* Instance(platform::core::Scene& scene) {
    std::lock_guard<std::mutex> hold(lock());
    T* current = instance().get();
    if (current && &current->scene() == &scene) return current;
    current = scene.findObjectOfType<T>(true);
    if (!current) current = &scene.createObject(typeName()).template addComponent<T>();
    instance() = current;
    return current;
  }
  // The registered instance without looking or creating (null when none).
  static T* Registered() { return instance().get(); }

  void start() override {
    if (Instance(scene()) != static_cast<T*>(this)) {
      platform::os::log(
          "Attempted to spawn more then one singleton object. destroying new instance of " +
          gameObject().name() +
          "\nIf you would like more than one instance, ensure that the class you have written does not "
          "Inherit from a Singleton class.");
      scene().destroy(gameObject());
    }
  }

 private:
  // T may name its object with a class-wide `kTypeName`.
  static std::string typeName() {
    if constexpr (requires { T::kTypeName; })
      return std::string(T::kTypeName);
    else
      return "Singleton";
  }
  static platform::core::Ref<T>& instance() {
    static platform::core::Ref<T> r;
    return r;
  }
  static std::mutex& lock() {
    static std::mutex m;
    return m;
  }
};

}  // namespace online
