#include "app/scenes/SelectTeamPlaceholder.h"

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Elements.h"

namespace app {

namespace {
class TapToPlay : public platform::core::Behaviour {
 public:
  void update() override {
    auto* input = scene().engine().service<platform::input::Input>();
    if (!input || done_) return;
    for (const auto& t : input->touches())
      if (t.phase == platform::input::TouchPhase::Began) {
        done_ = true;
        scene().engine().loadScene("Football_match");
      }
  }

 private:
  bool done_ = false;
};
}  // namespace

void buildSelectTeamPlaceholder(platform::core::Scene& scene) {
  auto& cam = scene.createObject("Main Camera");
  cam.setTag("MainCamera");
  cam.addComponent<platform::core::Camera>().clearColor = {0.05f, 0.1f, 0.2f, 1};
  auto& o = scene.createObject("Title");
  auto& r = o.addComponent<platform::ui::RectPlacement>();
  r.size = {900, 80};
  auto& t = o.addComponent<platform::ui::Text>();
  t.text = "Select Team - the pre-match screen is on its way";
  t.fontSize = 36;
  auto& h = scene.createObject("Hint");
  auto& hr = h.addComponent<platform::ui::RectPlacement>();
  hr.anchor = {0.5f, 0.4f};
  hr.size = {900, 40};
  auto& ht = h.addComponent<platform::ui::Text>();
  ht.text = "Tap to play the next match";
  ht.fontSize = 24;
  o.addComponent<TapToPlay>();
}

}  // namespace app
