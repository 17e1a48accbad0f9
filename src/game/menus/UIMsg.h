#pragma once
// The short-lived message banner ("GOAL!", "THROW IN", ...): removes itself 3 s after it starts.
#include <string_view>

#include "platform/core/Component.h"

namespace platform::ui {
class Text;
}

namespace menus {

class UIMsg : public platform::core::Behaviour {
 public:
  platform::ui::Text* label = nullptr;
  double timeToLoad = 0.0;

  void start() override;
  void update() override;
  void setMsg(std::string_view content);

  // Builds the banner template (object "UIMsg" with its label) in a scene.
  static platform::core::GameObject& build(platform::core::Scene& scene);
  // Instantiates "UIMsg" with a text; null when the template is missing.
  static platform::core::GameObject* show(platform::core::Scene& scene, std::string_view text);
};

}  // namespace menus
