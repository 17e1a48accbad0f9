/*
 * build() makes an object named "UIMsg", and show() instantiates one by that name and sets its
 * text. From there the banner looks after itself: start() sets a deadline and update() destroys
 * the object once it has passed.
 */
#include "game/menus/UIMsg.h"

#include "platform/core/Engine.h"
#include "platform/ui/Elements.h"

namespace menus {

// This overwrites any deadline set before the component starts; a later change, as showNotice()
// makes, holds.
void UIMsg::start() { timeToLoad = scene().time().realtimeSinceStartup + 3.0; }

void UIMsg::update() {
  if (scene().time().realtimeSinceStartup > timeToLoad) scene().destroy(gameObject());
}

void UIMsg::setMsg(std::string_view content) {
  if (label) label->text = std::string(content);
}

platform::core::GameObject& UIMsg::build(platform::core::Scene& scene) {
  // The name is a contract: show() instantiates by it and showNotice() searches for it.
  auto& o = scene.createObject("UIMsg");
  auto& r = o.addComponent<platform::ui::RectPlacement>();
  r.anchor = {0.5f, 0.72f};
  r.size = {520, 90};
  r.sortOrder = 500;
  auto& bg = o.addComponent<platform::ui::Image>();
  bg.color = {0.05f, 0.1f, 0.3f, 0.8f};
  auto& lo = scene.createObject("Label", &o);
  auto& lr = lo.addComponent<platform::ui::RectPlacement>();
  lr.size = {500, 80};
  lr.sortOrder = 501;
  auto& t = lo.addComponent<platform::ui::Text>();
  t.fontSize = 56;
  t.color = {1, 0.9f, 0.2f, 1};
  auto& msg = o.addComponent<UIMsg>();
  msg.label = &t;
  return o;
}

platform::core::GameObject* UIMsg::show(platform::core::Scene& scene, std::string_view text) {
  auto* o = scene.instantiate("UIMsg");
  // Callers must be ready for null and skip their own styling.
  if (!o) return nullptr;
  if (auto* m = o->getComponent<UIMsg>()) m->setMsg(text);
  return o;
}

}  // namespace menus
