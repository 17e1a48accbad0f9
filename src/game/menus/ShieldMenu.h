#pragma once
// One nation's shield of the quick-match picker: a plate with the nation's flag, a 2D box
// collider for the picker's point query, and the look (material and scale) the picker gives it.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Material.h"
#include "platform/core/Math.h"

namespace platform::ui {
class BoxCollider2D;
class Image;
}  // namespace platform::ui

namespace menus {

class ShieldMenu : public platform::core::Component {
 public:
  std::string nameTeam;

  platform::ui::Image* plate = nullptr;     // takes the material
  platform::ui::Image* flag = nullptr;      // "Textures/" + nameTeam, dimmed while unavailable
  platform::core::Vec2 baseSize{160, 184};  // the plate's size at scale 1
  const platform::core::Material* material = nullptr;

  platform::ui::BoxCollider2D* collider() const;
  // The material's colour (and texture, when it names one) on the plate, the scale on the
  // object and on the drawn size.
  void setLook(const platform::core::Material* m, const platform::core::Vec3& scale);
};

}  // namespace menus
