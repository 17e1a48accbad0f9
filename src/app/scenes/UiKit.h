#pragma once
// Building blocks of the game's screens, laid out in design units of a 720-unit-high screen and
// scaled to the real one when built (a 2400x1080 phone gets 1.5 pixels per unit), so a screen
// reads the same on a phone and in a 1280x720 window.
#include <functional>
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/ui/Elements.h"

namespace platform::ui {
class HitTarget;
}

namespace app::kit {

namespace core = platform::core;
using platform::ui::Image;
using platform::ui::RectPlacement;
using platform::ui::Text;

// Button colours.
inline constexpr core::Vec4 kGreen{0.10f, 0.62f, 0.33f, 1.0f};
inline constexpr core::Vec4 kBlue{0.16f, 0.40f, 0.80f, 1.0f};
inline constexpr core::Vec4 kSlate{0.20f, 0.25f, 0.34f, 0.96f};
inline constexpr core::Vec4 kRed{0.78f, 0.06f, 0.18f, 1.0f};
inline constexpr core::Vec4 kGold{1.0f, 0.82f, 0.23f, 1.0f};
inline constexpr core::Vec4 kPanel{0.05f, 0.09f, 0.17f, 0.88f};

struct Kit {
  explicit Kit(core::Scene& scene);

  core::Scene& scene;
  float u = 1.0f;           // pixels per design unit
  core::Vec2 screen{0.0f};  // the screen in design units

  // An element placed on its parent's rectangle (the screen for none), in design units.
  core::GameObject& rect(const std::string& name, core::GameObject* parent, core::Vec2 anchor,
                         core::Vec2 offset, core::Vec2 size, int order, core::Vec2 pivot = {0.5f, 0.5f});
  Image& image(const std::string& name, core::GameObject* parent, core::Vec2 anchor, core::Vec2 offset,
               core::Vec2 size, int order, const std::string& sprite, core::Vec4 color = {1, 1, 1, 1},
               core::Vec2 pivot = {0.5f, 0.5f});
  Text& text(const std::string& name, core::GameObject* parent, core::Vec2 anchor, core::Vec2 offset,
             core::Vec2 size, int order, const std::string& content, float fontSize,
             core::Vec4 color = {1, 1, 1, 1}, platform::ui::TextAlign align = platform::ui::TextAlign::Center,
             core::Vec2 pivot = {0.5f, 0.5f});
  // A rounded button with a caption; a tap (or the focus keys) calls onTap.
  core::GameObject& button(const std::string& name, core::GameObject* parent, core::Vec2 anchor,
                           core::Vec2 offset, core::Vec2 size, int order, const std::string& caption,
                           core::Vec4 color, std::function<void()> onTap, float fontSize = 26.0f,
                           core::Vec2 pivot = {0.5f, 0.5f});
  // A full-screen root element (a canvas or a panel that slides across it).
  core::GameObject& screenPanel(const std::string& name, core::GameObject* parent, int order);
  // The camera and the background picture of a menu screen.
  void background(float dim = 0.0f);
};

}  // namespace app::kit
