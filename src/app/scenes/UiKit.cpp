/*
 * Turns layouts written in design units into pixel placements. The constructor fixes the scale
 * once; rect multiplies offsets and sizes by it, and text does the same for font sizes. The other
 * builders pass design units through to these two, so nothing is scaled twice. A later change of
 * screen size is not followed.
 */
#include "app/scenes/UiKit.h"

#include <algorithm>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/ui/HitTarget.h"

namespace app::kit {

// Only the height sets the scale: 2400x1080 gives u = 1.5 and a screen of 1600 by 720 units. The
// floor of 0.25 keeps the divisions valid at height 0; below 180 pixels the design height drops
// under 720.
Kit::Kit(core::Scene& s) : scene(s) {
  const core::Screen& sc = s.engine().screen();
  u = std::max(0.25f, float(sc.height) / 720.0f);
  screen = {float(sc.width) / u, float(sc.height) / u};
}

// Anchor and pivot are fractions and stay unscaled. At u = 1.5 a 240 by 64 element becomes 360 by
// 96 pixels.
core::GameObject& Kit::rect(const std::string& name, core::GameObject* parent, core::Vec2 anchor,
                            core::Vec2 offset, core::Vec2 size, int order, core::Vec2 pivot) {
  auto& o = scene.createObject(name, parent);
  auto& r = o.addComponent<RectPlacement>();
  r.anchor = anchor;
  r.offset = offset * u;
  r.size = size * u;
  r.pivot = pivot;
  r.sortOrder = order;
  return o;
}

Image& Kit::image(const std::string& name, core::GameObject* parent, core::Vec2 anchor, core::Vec2 offset,
                  core::Vec2 size, int order, const std::string& sprite, core::Vec4 color, core::Vec2 pivot) {
  auto& img = rect(name, parent, anchor, offset, size, order, pivot).addComponent<Image>();
  img.sprite = sprite;
  img.color = color;
  return img;
}

// The font grows with the box: size 26 at u = 1.5 becomes 39 pixels.
Text& Kit::text(const std::string& name, core::GameObject* parent, core::Vec2 anchor, core::Vec2 offset,
                core::Vec2 size, int order, const std::string& content, float fontSize, core::Vec4 color,
                platform::ui::TextAlign align, core::Vec2 pivot) {
  auto& t = rect(name, parent, anchor, offset, size, order, pivot).addComponent<Text>();
  t.text = content;
  t.fontSize = fontSize * u;
  t.color = color;
  t.align = align;
  return t;
}

core::GameObject& Kit::button(const std::string& name, core::GameObject* parent, core::Vec2 anchor,
                              core::Vec2 offset, core::Vec2 size, int order, const std::string& caption,
                              core::Vec4 color, std::function<void()> onTap, float fontSize,
                              core::Vec2 pivot) {
  auto& o = rect(name, parent, anchor, offset, size, order, pivot);
  auto& face = o.addComponent<Image>();
  face.sprite = "ui/pill";
  face.color = color;
  auto& hit = o.addComponent<platform::ui::HitTarget>();
  hit.focusable = true;
  // An empty action is allowed: the button still shows and can take the focus, and a tap does
  // nothing.
  hit.onTap = [onTap = std::move(onTap)](core::Vec2) {
    if (onTap) onTap();
  };
  // Takes the size in design units again, not the face's pixel size, which would be scaled a
  // second time.
  text("Caption", &o, {0.5f, 0.5f}, {0, 0}, size, order + 1, caption, fontSize);
  return o;
}

core::GameObject& Kit::screenPanel(const std::string& name, core::GameObject* parent, int order) {
  return rect(name, parent, {0.5f, 0.5f}, {0, 0}, screen, order);
}

// Adds a camera, so call it once per scene. The orders -100 and -99 leave every order from -98 up
// to the screen's own elements; dim is the shade's alpha, and 0 or less leaves the shade out.
void Kit::background(float dim) {
  auto& cam = scene.createObject("Main Camera");
  cam.setTag("MainCamera");
  cam.addComponent<core::Camera>().clearColor = {0.04f, 0.07f, 0.12f, 1};
  image("Background", nullptr, {0.5f, 0.5f}, {0, 0}, screen, -100, "ui/menu_bg");
  if (dim > 0) image("Shade", nullptr, {0.5f, 0.5f}, {0, 0}, screen, -99, "", {0.02f, 0.04f, 0.08f, dim});
}

}  // namespace app::kit
