#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Canvas.h"

namespace platform::render {

using core::Vec3;

// Colours of one kit, chosen from the kit texture name a scene material carries.
struct KitScheme {
  Vec3 shirt, sleeves, shorts, socks, shoes;
};

// "Textures/player_Red_texture" (red), "_Nau_" (brown), "_Xanh_" (blue), "_Vang_" (yellow);
// any other name gets a neutral white kit.
KitScheme kitForTexture(std::string_view texture);
// The two keepers wear colours no outfield kit uses.
KitScheme keeperKit(bool opponentSide);

// Light and dark mowing-stripe tones for a grass texture name ("..._01" home, "..._02" away).
struct GrassTones {
  Vec3 light, dark;
};
GrassTones grassForTexture(std::string_view texture);

// Every nation the game ships a flag for; flags of other names are generated from the name.
const std::vector<std::string>& builtInNations();
Canvas paintFlag(std::string_view nation, int w = 96, int h = 64);

// Generated interface sprites by their resource names ("ui/button_pass", "ui/minimap", ...)
// and the renderer's own ("render/white", "render/disc", "render/blob", "render/marker").
// Returns nothing for names that are neither; `font` is a TrueType file for labels.
std::optional<Canvas> paintSprite(std::string_view name, const std::vector<unsigned char>& font);
// The fixture card of a pre-match screen: both flags with the nations' names and a caption
// ("Round 3"). The renderer paints it for the sprite name "ui/fixture/HOME/AWAY/CAPTION".
Canvas paintFixture(std::string_view home, std::string_view away, std::string_view caption,
                    const std::vector<unsigned char>& font);
// Names paintSprite knows, for building the atlas up front.
const std::vector<std::string>& spriteNames();

}  // namespace platform::render
