#pragma once
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace platform::anim {

using core::Vec3;

// The parts of the rigid-part humanoid the clips animate. Each part has a rotation (Euler
// degrees, applied z, x, y) relative to its parent part; the hips also carry an offset.
enum class Part : int {
  Hips, Torso, Head,
  UpperArmL, LowerArmL, UpperArmR, LowerArmR,
  UpperLegL, LowerLegL, UpperLegR, LowerLegR,
  Count
};
inline constexpr int kPartCount = static_cast<int>(Part::Count);

struct Pose {
  Vec3 hipsOffset{0.0f};                    // metres at scale 1, relative to the standing pose
  std::array<Vec3, kPartCount> rotation{};  // Euler degrees per part
};

struct Keyframe {
  float time = 0.0f;  // seconds from the clip start
  Pose pose;
};

struct Clip {
  std::string name;
  float length = 1.0f;  // seconds
  bool loop = false;
  std::vector<Keyframe> keys;  // sorted by time; at least one
  Pose sample(float t) const;  // t in seconds; wraps for looping clips, holds the end otherwise
};

// Every clip of the game, loaded once from assets/clips.json.
class ClipLibrary {
 public:
  // Parses the clips JSON text; throws std::runtime_error naming the bad clip or field.
  static ClipLibrary fromJson(std::string_view text);
  // The library of the game, loaded from the assets folder on first use.
  static const ClipLibrary& standard();

  const Clip* find(std::string_view name) const;
  const std::map<std::string, Clip, std::less<>>& clips() const { return clips_; }

 private:
  std::map<std::string, Clip, std::less<>> clips_;
};

}  // namespace platform::anim
