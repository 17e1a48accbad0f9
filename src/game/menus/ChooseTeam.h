#pragma once
// The quick-match shield picker: one instance per side ("Local" home, "Visit" away). While a
// finger (or the mouse button) is down, the shield under it is picked for its side and the
// same nation greyed out on the other side; "Play" stores the picks and starts the match.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Material.h"
#include "platform/core/Math.h"

namespace platform::ui {
class BoxCollider2D;
class Image;
class Text;
}  // namespace platform::ui

namespace menus {

class ShieldMenu;

class ChooseTeam : public platform::core::Behaviour {
 public:
  const platform::core::Material* normalMaterial = nullptr;
  const platform::core::Material* selectMaterial = nullptr;
  const platform::core::Material* offMaterial = nullptr;
  std::vector<ShieldMenu*> shieldsHome;
  std::vector<ShieldMenu*> shieldsAway;
  std::string Selected;
  std::string localOrVisit = "Local";
  platform::core::Vec3 defaultScal{0.6f, 0.6f, 0.6f};
  platform::core::Vec3 selectScal{0.75f, 0.75f, 0.75f};

  // The big flag and name of this side's pick (the picker's header).
  platform::ui::Image* preview = nullptr;
  platform::ui::Text* previewName = nullptr;

  void start() override;
  void update() override;
  // The steps for one hit collider (a shield or "Play").
  void pick(const platform::ui::BoxCollider2D* hit);

 private:
  void pickOn(std::vector<ShieldMenu*>& picked, std::vector<ShieldMenu*>& other, const char* sideKey,
              const platform::ui::BoxCollider2D* hit);
  void showPreview();
  bool playing_ = false;
};

}  // namespace menus
