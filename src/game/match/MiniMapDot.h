#pragma once
// A dot of the mini-map: the game writes its local position in the map's pixels (the ball,
// the players and the goalkeepers do), and this copies it into the element's placement so the
// renderer draws it there.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Elements.h"

namespace match {

class MiniMapDot : public platform::core::Behaviour {
 public:
  void start() override { rect_ = getComponent<platform::ui::RectPlacement>(); }
  void lateUpdate() override {
    if (!rect_) return;
    const auto& p = transform().localPosition();
    rect_->offset = {p.x, p.y};
  }

 private:
  platform::ui::RectPlacement* rect_ = nullptr;
};

}  // namespace match
