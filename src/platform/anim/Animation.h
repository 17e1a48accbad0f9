#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/Clip.h"
#include "platform/core/Component.h"
#include "platform/core/SceneSystem.h"

namespace platform::core {
class Engine;
}

namespace platform::anim {

// Playback state of one clip on one animation player.
struct AnimationState {
  const Clip* clip = nullptr;
  float speed = 1.0f;  // 0 freezes the clip
  float time = 0.0f;   // seconds; keeps growing for looping clips
  bool enabled = false;

  float length() const { return clip ? clip->length : 0.0f; }
  // time / length: passes 1 at the end of a clip (and keeps counting for loops).
  float normalizedTime() const { return clip && clip->length > 0 ? time / clip->length : 0.0f; }
  void setNormalizedTime(float n) { time = n * length(); }
  const std::string& name() const;
};

// An object's animation player. The clock advances in the simulation (the scene's animation
// system calls advance after every update step); the pose is read only by rendering.
class Animation : public core::Component {
 public:
  // With no library the engine's (its ClipLibrary service) is used once the player is
  // attached to an object; attaching throws when the engine has none.
  explicit Animation(const ClipLibrary* library = nullptr);

  // Plays a clip from its start, stopping the others and dropping the queue. With
  // restart = false a clip that is already playing keeps its time. Unknown clip names
  // return false and change nothing.
  bool play(std::string_view clip, bool restart = true);
  // Plays the clip when the current one ends (at once when nothing is playing).
  bool queue(std::string_view clip);
  bool isPlaying() const;
  bool isPlaying(std::string_view clip) const;
  void stop();
  void stop(std::string_view clip);
  // State of a clip (created on first use, its address stable for the player's life); null
  // for unknown clip names. Its speed and time may be set while it is stopped.
  AnimationState* state(std::string_view clip);
  AnimationState* operator[](std::string_view clip) { return state(clip); }
  // The playing clip (null when stopped).
  const AnimationState* current() const;

  // Moves the playing clip on by dt × its speed. A non-looping clip that reaches its end
  // stops there (time = length, so normalizedTime() >= 1) and the next queued clip starts.
  // A queued clip behind a looping one starts at the end of the loop's current cycle.
  void advance(float dt);
  // The playing clip's pose; when nothing plays, the pose where the last clip stopped.
  Pose pose() const;
  const ClipLibrary& library() const { return *library_; }

  // Joins the scene's animation system, if it has one.
  void attached() override;

 private:
  int indexOf(std::string_view clip);
  void start(int index, float time);

  const ClipLibrary* library_;
  std::vector<AnimationState> states_;
  int current_ = -1;
  int last_ = -1;
  std::vector<int> queued_;
};

// Advances every animation player of a scene once per frame (those of active objects, in
// the order they were added).
class AnimationSystem : public core::SceneSystem {
 public:
  explicit AnimationSystem(core::Scene& /*scene*/) {}
  static void install(core::Engine& engine);
  void frameStep(float dt) override;
  void componentDestroyed(core::Component& c) override;
  void add(Animation& a) { players_.push_back(&a); }

 private:
  std::vector<Animation*> players_;
};

}  // namespace platform::anim
