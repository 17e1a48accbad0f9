#pragma once
#include <string>

#include "platform/core/Math.h"

namespace platform::core {

// A named surface look shared by many objects (grass, the two kits). Game code swaps the
// texture name; the renderer reads it each frame.
struct Material {
  std::string name;
  std::string texture;  // resource name, e.g. "Textures/player_Red_texture"; empty = flat colour
  Vec4 color{1, 1, 1, 1};
};

}  // namespace platform::core
