#pragma once
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform::core {
class GameObject;
}

namespace platform::ui {

class HitTarget;

// Moves through a screen's buttons with the arrows (a controller's D-pad) and presses the
// focused one with Return, Space or a controller's A, as a tap in its middle would; Escape or a
// controller's B is `onBack` (an open list closes first). The focus frame shows only once a key
// has moved it, so a person using touch never sees it. Targets are the active, focusable hit
// targets of the scene; while a modal one shows, only modal ones.
class KeyNavigation : public core::Behaviour {
 public:
  std::function<void()> onBack;
  // Where the first key press shows the focus (a screen's main button); without one, or when
  // it cannot be reached, the first target in scene order.
  core::Ref<HitTarget> first;
  core::Vec4 frameColor{1.0f, 0.85f, 0.2f, 1.0f};

  HitTarget* focused() const { return focused_.get(); }
  void focus(HitTarget* t);
  // The target the arrow direction leads to from the focused one (null: none that way).
  HitTarget* neighbour(core::Vec2 direction) const;

  void start() override;
  void update() override;
  void lateUpdate() override;

 private:
  std::vector<HitTarget*> targets() const;
  core::Ref<HitTarget> focused_;
  core::GameObject* frame_ = nullptr;
  bool shown_ = false;
};

}  // namespace platform::ui
