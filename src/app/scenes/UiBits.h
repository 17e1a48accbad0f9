/*
 * Creates child objects for the online screens and gives each a placement plus a text, an image or
 * a tappable face. All builders go through place and hand back what they made, so the caller can
 * fill it in later. Offsets, sizes and font sizes are used as given, with no scaling to the
 * screen. The default orders stack images (51) under texts (52) under buttons (55).
 */
#pragma once
// Small builders for the online screens' interface elements.
#include <functional>
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/ui/Elements.h"
#include "platform/ui/HitTarget.h"

namespace app::uibits {

using platform::core::GameObject;
using platform::core::Scene;
using platform::core::Vec2;
using platform::core::Vec4;

// Adds a placement without looking for an existing one, so a caller with a ready-made object
// checks first, as buildWaitingWindow does. The pivot keeps the component's default.
inline platform::ui::RectPlacement& place(GameObject& o, Vec2 anchor, Vec2 offset, Vec2 size, int order) {
  auto& r = o.addComponent<platform::ui::RectPlacement>();
  r.anchor = anchor;
  r.offset = offset;
  r.size = size;
  r.sortOrder = order;
  return r;
}

inline platform::ui::Text& text(Scene& s, GameObject* parent, const char* name, Vec2 anchor, Vec2 offset,
                                Vec2 size, float font, std::string value, int order = 52) {
  auto& o = s.createObject(name, parent);
  place(o, anchor, offset, size, order);
  auto& t = o.addComponent<platform::ui::Text>();
  t.fontSize = font;
  t.text = std::move(value);
  return t;
}

inline platform::ui::Image& image(Scene& s, GameObject* parent, const char* name, Vec2 anchor, Vec2 offset,
                                  Vec2 size, std::string sprite, Vec4 color = {1, 1, 1, 1}, int order = 51) {
  auto& o = s.createObject(name, parent);
  place(o, anchor, offset, size, order);
  auto& i = o.addComponent<platform::ui::Image>();
  i.sprite = std::move(sprite);
  i.color = color;
  return i;
}

// A tappable button: a face, its caption, and the action on a tap.
inline GameObject& button(Scene& s, GameObject* parent, const char* name, Vec2 anchor, Vec2 offset, Vec2 size,
                          std::string caption, std::function<void()> onTap, int order = 55) {
  auto& o = s.createObject(name, parent);
  place(o, anchor, offset, size, order);
  o.addComponent<platform::ui::Image>().color = {0.16f, 0.45f, 0.78f, 1.0f};
  auto& hit = o.addComponent<platform::ui::HitTarget>();
  // Drops the tap position and calls the action unchecked, so onTap must not be empty.
  hit.onTap = [f = std::move(onTap)](Vec2) { f(); };
  // The caption spans the whole face, one order above it: a button at 83 has its caption at 84.
  text(s, &o, "Text", {0.5f, 0.5f}, {0, 0}, size, 24, std::move(caption), order + 1);
  return o;
}

}  // namespace app::uibits
