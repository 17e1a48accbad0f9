#include "platform/render/Audio.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

#include "platform/core/AudioSource.h"
#include "platform/core/Scene.h"

namespace platform::render {
namespace {

constexpr float kTau = 6.28318530718f;

// Small deterministic noise source, so every run sounds (and tests measure) the same.
struct Noise {
  std::uint32_t s = 0x12345678u;
  float next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return float(s & 0xFFFFFF) / float(0x7FFFFF) - 1.0f;
  }
};

bool containsNoCase(std::string_view s, std::string_view part) {
  auto it = std::search(s.begin(), s.end(), part.begin(), part.end(), [](char a, char b) {
    return std::tolower((unsigned char)a) == std::tolower((unsigned char)b);
  });
  return it != s.end();
}

}  // namespace

std::vector<float> synthesise(Sound s, int rate) {
  std::vector<float> out;
  Noise noise;
  if (s == Sound::Whistle) {
    // A pea whistle: ~2.9 kHz with a fast trill from the pea, two short blasts and a long one.
    const float blasts[][2] = {{0.0f, 0.18f}, {0.26f, 0.44f}, {0.52f, 1.25f}};
    out.resize(size_t(1.3f * float(rate)));
    float phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      float t = float(i) / float(rate);
      float env = 0;
      for (auto& b : blasts)
        if (t >= b[0] && t < b[1]) env = std::min({1.0f, (t - b[0]) * 60.0f, (b[1] - t) * 30.0f});
      float trill = 1.0f + 0.035f * std::sin(kTau * 38.0f * t);
      phase += kTau * 2900.0f * trill / float(rate);
      float v = std::sin(phase) + 0.25f * std::sin(2 * phase) + 0.08f * noise.next();
      out[i] = 0.35f * env * v;
    }
  } else if (s == Sound::Kick) {
    // A thump: a falling low tone with a click of noise on top.
    out.resize(size_t(0.16f * float(rate)));
    float phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      float t = float(i) / float(rate);
      float f = 55.0f + 110.0f * std::exp(-t * 40.0f);
      phase += kTau * f / float(rate);
      float body = std::sin(phase) * std::exp(-t * 28.0f);
      float click = noise.next() * std::exp(-t * 220.0f);
      out[i] = 0.7f * body + 0.35f * click;
    }
  } else {
    // A crowd cheer: band-limited noise that swells and fades, with a slow roar underneath.
    out.resize(size_t(3.0f * float(rate)));
    float lp1 = 0, lp2 = 0, hp = 0, prev = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      float t = float(i) / float(rate);
      float env = std::min(1.0f, t / 0.35f) * std::exp(-std::max(0.0f, t - 1.2f) * 1.4f);
      float n = noise.next();
      lp1 += 0.18f * (n - lp1);
      lp2 += 0.18f * (lp1 - lp2);
      hp = 0.97f * (hp + lp2 - prev);
      prev = lp2;
      float wobble = 1.0f + 0.25f * std::sin(kTau * 3.1f * t) * std::sin(kTau * 0.7f * t);
      out[i] = env * wobble * hp;
    }
  }
  // Every sound peaks just under full scale: the game's own volumes (0.2 for the whistle,
  // 0.3 for the goal) are relative to a loud clip.
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::fabs(v));
  if (peak > 0)
    for (float& v : out) v *= 0.95f / peak;
  return out;
}

Sound soundForClip(std::string_view clip) {
  if (containsNoCase(clip, "whist") || containsNoCase(clip, "whish")) return Sound::Whistle;
  if (containsNoCase(clip, "goal") || containsNoCase(clip, "cheer")) return Sound::Cheer;
  return Sound::Kick;
}

Audio::Audio() {
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      SDL_Log("audio: no audio (%s); the game runs silent", SDL_GetError());
      return;
    }
    ownsSubsystem_ = true;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &Audio::callback;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    SDL_Log("audio: no device (%s); the game runs silent", SDL_GetError());
    return;
  }
  rate_ = have.freq;
  sounds_[0] = synthesise(Sound::Whistle, rate_);
  sounds_[1] = synthesise(Sound::Kick, rate_);
  sounds_[2] = synthesise(Sound::Cheer, rate_);
  SDL_PauseAudioDevice(device_, 0);
}

Audio::~Audio() {
  if (device_) SDL_CloseAudioDevice(device_);
  if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Audio::setVolume(float v) {
  if (device_) SDL_LockAudioDevice(device_);
  volume_ = std::clamp(v, 0.0f, 1.0f);
  if (device_) SDL_UnlockAudioDevice(device_);
}

void Audio::play(Sound s, float gain) {
  ++played_;
  if (!device_) return;
  SDL_LockAudioDevice(device_);
  // A free voice, or else the one closest to its end.
  Voice* pick = &voices_[0];
  for (Voice& v : voices_) {
    if (!v.samples) {
      pick = &v;
      break;
    }
    if (v.samples->size() - v.pos < pick->samples->size() - pick->pos) pick = &v;
  }
  pick->samples = &sounds_[size_t(s)];
  pick->pos = 0;
  pick->gain = std::clamp(gain, 0.0f, 1.0f);
  SDL_UnlockAudioDevice(device_);
}

int Audio::voicesPlaying() const {
  if (!device_) return 0;
  SDL_LockAudioDevice(device_);
  int n = 0;
  for (const Voice& v : voices_) n += v.samples ? 1 : 0;
  SDL_UnlockAudioDevice(device_);
  return n;
}

void Audio::playQueued(core::Scene& scene) {
  for (const auto& o : scene.objects())
    for (const auto& c : o->components())
      if (auto* src = dynamic_cast<core::AudioSource*>(c.get())) {
        if (src->pending().empty()) continue;
        bool audible = !o->destroyed() && o->activeInHierarchy();
        for (const std::string& clip : src->takePending())
          if (audible) play(soundForClip(clip), src->volume);
      }
}

void Audio::ballMoved(const void* ball, const core::Vec3& position, float dt) {
  if (ball != ball_ || !ball || !(dt > 0)) {
    ball_ = ball;
    ballFrames_ = 0;
    cooldown_ = 0;
  }
  if (!ball || !(dt > 0)) return;
  // Physics steps at 50 Hz under 60 frames a second, so some frames see the ball stand still:
  // speeds are measured over the last tenth of a second against the tenth before.
  const int n = int(ballTrail_.size()), w = (n - 1) / 2;
  ballTrail_[size_t(ballFrames_ % n)] = position;
  ++ballFrames_;
  if (cooldown_ > 0) --cooldown_;
  if (ballFrames_ < n) return;
  auto at = [&](int back) { return ballTrail_[size_t((ballFrames_ - 1 - back) % n)]; };
  float now = glm::length(at(0) - at(w)) / (float(w) * dt),
        before = glm::length(at(w) - at(2 * w)) / (float(w) * dt);
  // A ball put on a spot moves faster than any kick; neither that nor a carried ball sounds.
  if (cooldown_ == 0 && now > 6.0f && now - before > 5.0f && now < 60.0f) {
    play(Sound::Kick, std::clamp((now - before) / 25.0f, 0.25f, 1.0f));
    cooldown_ = 15;
  }
}

void Audio::callback(void* self, Uint8* stream, int len) {
  static_cast<Audio*>(self)->mix(reinterpret_cast<float*>(stream), len / int(sizeof(float)));
}

void Audio::mix(float* out, int frames) {
  std::fill(out, out + frames, 0.0f);
  for (Voice& v : voices_) {
    if (!v.samples) continue;
    size_t n = std::min(size_t(frames), v.samples->size() - v.pos);
    const float* src = v.samples->data() + v.pos;
    for (size_t i = 0; i < n; ++i) out[i] += src[i] * v.gain;
    v.pos += n;
    if (v.pos >= v.samples->size()) v.samples = nullptr;
  }
  for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i] * volume_, -1.0f, 1.0f);
}

}  // namespace platform::render
