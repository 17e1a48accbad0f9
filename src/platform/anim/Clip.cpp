/*
 * Turns clips JSON into checked clips and samples them into poses. load finds the file, fromFile
 * reads it, and fromJson checks each entry through parseClip, so one bad entry rejects the whole
 * library. The checks give sample what it counts on: a positive length and keys in strictly rising
 * time order. Clips passed to add skip those checks, so the caller has to keep the same rules.
 */
#include "platform/anim/Clip.h"

#include "platform/storage/Resources.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace platform::anim {

namespace {

// Indexed by the value of Part, so the order has to follow the enum.
constexpr const char* kPartNames[kPartCount] = {"Hips",      "Torso",     "Head",      "UpperArmL",
                                                "LowerArmL", "UpperArmR", "LowerArmR", "UpperLegL",
                                                "LowerLegL", "UpperLegR", "LowerLegR"};

// Blends each Euler angle as a plain number, without taking the shorter way round: halfway from
// 350 to 10 is 180, not 0.
Pose mix(const Pose& a, const Pose& b, float t) {
  Pose out;
  out.hipsOffset = a.hipsOffset + (b.hipsOffset - a.hipsOffset) * t;
  for (int i = 0; i < kPartCount; ++i) out.rotation[i] = a.rotation[i] + (b.rotation[i] - a.rotation[i]) * t;
  return out;
}

[[noreturn]] void fail(const std::string& clip, const std::string& what) {
  throw std::runtime_error("clips: clip \"" + clip + "\": " + what);
}

Vec3 readVec3(const nlohmann::json& j, const std::string& clip, const std::string& field) {
  if (!j.is_array() || j.size() != 3) fail(clip, field + " must be an array of 3 numbers");
  Vec3 v;
  for (int i = 0; i < 3; ++i) {
    if (!j[i].is_number()) fail(clip, field + " must be an array of 3 numbers");
    v[i] = j[i].get<float>();
    // A number such as 1e300 is valid JSON but too large for a float.
    if (!std::isfinite(v[i])) fail(clip, field + " is not finite");
  }
  return v;
}

Clip parseClip(const nlohmann::json& j, size_t index) {
  if (!j.is_object()) throw std::runtime_error("clips: entry " + std::to_string(index) + " is not an object");
  auto name = j.find("name");
  if (name == j.end() || !name->is_string() || name->get<std::string>().empty())
    throw std::runtime_error("clips: entry " + std::to_string(index) + " has no name");
  Clip c;
  c.name = name->get<std::string>();
  auto length = j.find("length");
  if (length == j.end() || !length->is_number()) fail(c.name, "length missing");
  c.length = length->get<float>();
  if (!std::isfinite(c.length) || c.length <= 0.0f) fail(c.name, "length must be > 0");
  if (auto loop = j.find("loop"); loop != j.end()) {
    if (!loop->is_boolean()) fail(c.name, "loop must be true or false");
    c.loop = loop->get<bool>();
  }
  auto keys = j.find("keys");
  if (keys == j.end() || !keys->is_array() || keys->empty()) fail(c.name, "needs at least one key");
  // Below any allowed time, so a first key at 0 passes the strict comparison.
  float last = -1.0f;
  for (size_t k = 0; k < keys->size(); ++k) {
    const auto& kj = (*keys)[k];
    const std::string where = "key " + std::to_string(k);
    if (!kj.is_object()) fail(c.name, where + " is not an object");
    Keyframe key;
    auto t = kj.find("t");
    if (t == kj.end() || !t->is_number()) fail(c.name, where + " has no time t");
    key.time = t->get<float>();
    // The small tolerance lets through a last key that rounding puts just above length.
    if (!std::isfinite(key.time) || key.time < 0.0f || key.time > c.length + 1e-4f)
      fail(c.name, where + " time outside 0..length");
    if (key.time <= last) fail(c.name, where + " time not after the previous key");
    last = key.time;
    // hips and rot are optional; what a key leaves out stays at zero, the rest pose, and is not
    // carried over from the key before.
    if (auto h = kj.find("hips"); h != kj.end()) key.pose.hipsOffset = readVec3(*h, c.name, where + " hips");
    if (auto r = kj.find("rot"); r != kj.end()) {
      if (!r->is_object()) fail(c.name, where + " rot must be an object of parts");
      for (auto it = r->begin(); it != r->end(); ++it) {
        Part p;
        if (!partFromName(it.key(), p)) fail(c.name, where + " unknown part \"" + it.key() + "\"");
        key.pose.rotation[static_cast<int>(p)] = readVec3(it.value(), c.name, where + " " + it.key());
      }
    }
    c.keys.push_back(key);
  }
  return c;
}

}  // namespace

const char* partName(Part p) {
  int i = static_cast<int>(p);
  return i >= 0 && i < kPartCount ? kPartNames[i] : "";
}

bool partFromName(std::string_view name, Part& out) {
  for (int i = 0; i < kPartCount; ++i)
    if (name == kPartNames[i]) {
      out = static_cast<Part>(i);
      return true;
    }
  return false;
}

Pose Clip::sample(float t) const {
  if (keys.empty()) return {};
  if (keys.size() == 1) return keys.front().pose;
  if (loop) {
    // fmod keeps the sign of t, so a negative time needs the shift below: -0.5 with length 2
    // becomes 1.5.
    t = std::fmod(t, length);
    if (t < 0.0f) t += length;
  } else {
    t = std::clamp(t, 0.0f, length);
  }
  if (t <= keys.front().time) {
    if (!loop) return keys.front().pose;
    // Between the last key and the first key of the next cycle.
    const Keyframe& a = keys.back();
    float span = keys.front().time + length - a.time;
    // With length 2 and keys at 0.5 and 1.5, span is 1 and t = 0.25 gives (0.25 + 2 - 1.5) / 1 =
    // 0.75 of the way to the first key. Keys at both 0 and length leave no gap, so the division is
    // skipped.
    return span > 0.0f ? mix(a.pose, keys.front().pose, (t + length - a.time) / span) : keys.front().pose;
  }
  for (size_t i = 1; i < keys.size(); ++i) {
    const Keyframe& b = keys[i];
    if (t <= b.time) {
      const Keyframe& a = keys[i - 1];
      float span = b.time - a.time;
      return mix(a.pose, b.pose, span > 0.0f ? (t - a.time) / span : 1.0f);
    }
  }
  if (!loop) return keys.back().pose;
  // The same gap before the wrap: in that example t = 1.75 gives 0.25, so the motion carries on
  // without a jump when t returns to 0.
  const Keyframe& a = keys.back();
  float span = keys.front().time + length - a.time;
  return span > 0.0f ? mix(a.pose, keys.front().pose, (t - a.time) / span) : a.pose;
}

ClipLibrary ClipLibrary::fromJson(std::string_view text) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    // Rethrown as runtime_error, the type fromFile catches to put the path in front.
    throw std::runtime_error(std::string("clips: not valid JSON: ") + e.what());
  }
  if (!doc.is_object() || !doc.contains("clips") || !doc["clips"].is_array())
    throw std::runtime_error("clips: expected an object with a \"clips\" array");
  ClipLibrary lib;
  const auto& arr = doc["clips"];
  for (size_t i = 0; i < arr.size(); ++i) {
    Clip c = parseClip(arr[i], i);
    // A repeated name in the JSON is an error, whereas add() replaces.
    if (lib.clips_.count(c.name)) fail(c.name, "defined twice");
    lib.clips_.emplace(c.name, std::move(c));
  }
  return lib;
}

ClipLibrary ClipLibrary::fromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("clips: cannot open " + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  try {
    return fromJson(ss.str());
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
}

ClipLibrary ClipLibrary::load(const storage::Resources& resources) {
  std::optional<std::filesystem::path> file = resources.find("clips");
  if (!file)
    throw std::runtime_error("clips: clips.json not found in " + resources.folder().string() + " (set " +
                             storage::Resources::kEnvironmentVariable + " to the assets folder)");
  return fromFile(file->string());
}

void ClipLibrary::add(Clip clip) {
  // Copied out first, as the clip itself is moved in the same call.
  std::string name = clip.name;
  clips_.insert_or_assign(std::move(name), std::move(clip));
}

// Map entries do not move when others are added, so animation states can hold on to the pointer.
const Clip* ClipLibrary::find(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : &it->second;
}

}  // namespace platform::anim
