/*
 * Applies a look to one shield: the given material and scale go to the object, its plate and its
 * flag together. The flag's tint depends on the collider's enabled state instead of the material,
 * so callers set that state first.
 */
#include "game/menus/ShieldMenu.h"

#include "platform/core/GameObject.h"
#include "platform/ui/BoxCollider2D.h"
#include "platform/ui/Elements.h"

namespace menus {

platform::ui::BoxCollider2D* ShieldMenu::collider() const {
  return getComponent<platform::ui::BoxCollider2D>();
}

void ShieldMenu::setLook(const platform::core::Material* m, const platform::core::Vec3& scale) {
  material = m;
  transform().setLocalScale(scale);
  // Screen-space elements draw at their rectangle's size, so the scale is carried over to it.
  const platform::core::Vec2 size = baseSize * platform::core::Vec2(scale.x, scale.y);
  if (auto* r = getComponent<platform::ui::RectPlacement>()) r->size = size;
  if (plate && m) {
    plate->color = m->color;
    // A material without a texture leaves the plate's current sprite in place.
    if (!m->texture.empty()) plate->sprite = m->texture;
  }
  if (flag) {
    if (auto* fr = flag->getComponent<platform::ui::RectPlacement>()) {
      // At scale 0.75 the default plate is 120 by 138, so the flag is 79.2 by 52.44, shifted by
      // 11.04.
      fr->size = size * platform::core::Vec2(0.66f, 0.38f);
      fr->offset = {0.0f, size.y * 0.08f};
    }
    auto* c = collider();
    flag->color =
        !c || c->enabled ? platform::core::Vec4(1, 1, 1, 1) : platform::core::Vec4(0.45f, 0.45f, 0.48f, 0.7f);
  }
}

}  // namespace menus
