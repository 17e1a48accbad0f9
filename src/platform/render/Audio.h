#pragma once
#include <array>
#include <string_view>
#include <vector>

#include <SDL.h>

#include "platform/core/Math.h"

namespace platform::core {
class Scene;
}

namespace platform::render {

enum class Sound { Whistle, Kick, Cheer };

// Mono float samples of a synthesised sound at the given rate.
std::vector<float> synthesise(Sound s, int rate);
// Which sound a clip name stands for ("soundWhish", "whistle" -> Whistle; "goal" -> Cheer;
// everything else the game plays is a touch of the ball -> Kick).
Sound soundForClip(std::string_view clip);

// Sound through SDL2 audio: a small mixer of synthesised one-shots. With no audio device the
// game runs silent; every call stays valid.
class Audio {
 public:
  Audio();
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  bool available() const { return device_ != 0; }
  void setVolume(float v);
  float volume() const { return volume_; }
  void play(Sound s, float gain = 1.0f);
  // Plays what the scene's sound players queued this frame (active objects only) and empties
  // every queue.
  void playQueued(core::Scene& scene);
  // The sound of the ball being struck, heard from its motion: a kick or a bounce shows as a
  // sudden gain in speed. The match queues its whistle and cheer itself but no touches of the
  // ball, so the presenter hears those. A new ball object starts afresh.
  void ballMoved(const void* ball, const core::Vec3& position, float dt);
  int voicesPlaying() const;
  int played() const { return played_; }

 private:
  struct Voice {
    const std::vector<float>* samples = nullptr;
    size_t pos = 0;
    float gain = 0;
  };
  static void callback(void* self, Uint8* stream, int len);
  void mix(float* out, int frames);

  SDL_AudioDeviceID device_ = 0;
  int rate_ = 48000;
  float volume_ = 0.8f;
  int played_ = 0;
  const void* ball_ = nullptr;
  std::array<core::Vec3, 13> ballTrail_{};  // the ball's last positions, one per frame
  int ballFrames_ = 0;
  int cooldown_ = 0;  // frames until another kick may sound
  bool ownsSubsystem_ = false;
  std::array<std::vector<float>, 3> sounds_;
  std::array<Voice, 16> voices_;
};

}  // namespace platform::render
