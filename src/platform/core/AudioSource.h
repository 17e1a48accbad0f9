#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"

namespace platform::core {

// A sound player on an object. Plays are queued; the audio backend drains the queue after
// each frame (headless runs simply drop it).
class AudioSource : public Component {
 public:
  std::string clip;  // sound resource name ("whistle", "kick", "goal")
  float volume = 1.0f;

  void play() { pending_.push_back(clip); }
  void playOneShot(const std::string& name) { pending_.push_back(name); }
  std::vector<std::string> takePending() { return std::exchange(pending_, {}); }
  const std::vector<std::string>& pending() const { return pending_; }

 private:
  std::vector<std::string> pending_;
};

}  // namespace platform::core
