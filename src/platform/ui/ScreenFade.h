#pragma once
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform::core {
class Scene;
}

namespace platform::ui {

// The scene transition: a full-screen image over everything fades in to opaque, the named
// scene is loaded through the engine, and in the new scene the same colour fades away.
// While it is opaque or fading out it swallows touches (it is a hit target on top).
class ScreenFade : public core::Behaviour {
 public:
  static constexpr int kSortOrder = 30000;

  // Starts a transition from the current scene. False (and nothing happens) for a scene the
  // engine does not know. A transition already running in this scene is kept and this call
  // does nothing, so a double tap on a play button loads once.
  static bool go(core::Scene& from, std::string_view sceneName, float fadeOutSeconds = 0.4f,
                 float fadeInSeconds = 0.4f, core::Vec4 color = {0, 0, 0, 1});
  // Fades a scene in from an opaque colour (what go() does on arrival).
  static ScreenFade& fadeIn(core::Scene& scene, float seconds, core::Vec4 color = {0, 0, 0, 1});
  static ScreenFade* active(const core::Scene& scene);

  enum class Phase { Out, Loading, In };
  Phase phase() const { return phase_; }
  float alpha() const;

  void update() override;

 private:
  void fit();
  Phase phase_ = Phase::Out;
  std::string target_;
  float duration_ = 0.4f, elapsed_ = 0.0f, fadeIn_ = 0.4f;
};

}  // namespace platform::ui
