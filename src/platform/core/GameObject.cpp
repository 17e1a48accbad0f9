/*
 * Ties an object to its parent, children and components at both ends of its life. Attaching a
 * component sets its owner, runs its hook and only then registers it with the scene.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Scene.h"

namespace platform::core {

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
  if (transform_.parent_) transform_.setParent(nullptr, false);
  // Children outlive this destructor, so their parent pointers must not be left pointing here.
  for (Transform* c : transform_.children_) c->parent_ = nullptr;
}

void GameObject::setActive(bool a) { active_ = a; }

void GameObject::attach(std::unique_ptr<Component> c) {
  // The hook below may already use gameObject() or scene(), so the owner comes first.
  c->owner_ = this;
  Component& ref = *c;
  components_.push_back(std::move(c));
  try {
    ref.attached();
  } catch (...) {
    components_.pop_back();  // a component that cannot attach is not left half-made
    throw;
  }
  scene_.registerComponent(ref);
}

Transform& Component::transform() const { return owner_->transform(); }
Scene& Component::scene() const { return owner_->scene(); }

const Time& Behaviour::time() const { return scene().time(); }
Random& Behaviour::random() const { return scene().random(); }

}  // namespace platform::core
