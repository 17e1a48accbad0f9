#pragma once
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace platform::storage {
class Resources;
}

namespace platform::anim {

using core::Vec3;

// The parts of the rigid-part humanoid the clips animate. Each part has a rotation (Euler
// degrees, applied z, x, y, as core::euler) relative to its parent part, about the part's
// joint; the hips also carry an offset. The rest pose stands upright with arms and legs
// hanging. Signs, in the player's own frame (x right, y up, z forward): +x brings "up"
// towards "forward", so it leans the torso or head forward and swings a hanging limb
// backwards (a knee bends with +x on the lower leg, an elbow with -x on the lower arm);
// +z lifts a hanging limb's end to the right (raises the right arm sideways) and rolls
// the upright body to the left; +y turns the part to the right.
enum class Part : int {
  Hips,
  Torso,
  Head,
  UpperArmL,
  LowerArmL,
  UpperArmR,
  LowerArmR,
  UpperLegL,
  LowerLegL,
  UpperLegR,
  LowerLegR,
  Count
};
inline constexpr int kPartCount = static_cast<int>(Part::Count);

// "Hips", "Torso", "Head", "UpperArmL", ... as used in clips.json.
const char* partName(Part p);
bool partFromName(std::string_view name, Part& out);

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

// Every clip of the game, loaded from assets/clips.json by whoever builds the engine and
// reached through the engine's services.
class ClipLibrary {
 public:
  // Parses the clips JSON text; throws std::runtime_error naming the bad clip or field.
  static ClipLibrary fromJson(std::string_view text);
  // Reads and parses a clips file; throws std::runtime_error naming the file on failure.
  static ClipLibrary fromFile(const std::string& path);
  // The library of the game: "clips" (clips.json) of the resources; throws
  // std::runtime_error naming the folder when it cannot be found or read.
  static ClipLibrary load(const storage::Resources& resources);

  void add(Clip clip);  // replaces a clip of the same name

  const Clip* find(std::string_view name) const;
  const std::map<std::string, Clip, std::less<>>& clips() const { return clips_; }

 private:
  std::map<std::string, Clip, std::less<>> clips_;
};

}  // namespace platform::anim
