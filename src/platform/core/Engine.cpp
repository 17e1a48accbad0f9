/*
 * Keeps builders for scenes and templates by name and runs the current scene one frame at a time.
 * A load request only stores a name; the next step builds that scene before stepping it. Building
 * frees the old scene, creates the new one, adds its systems, runs the builder, wakes the
 * behaviours and then calls the loaded hook.
 */
#include "platform/core/Engine.h"

namespace platform::core {

Engine::Engine() = default;
// Ends the scene while the services, screen and other members still exist, as onDestroy code may
// reach them; by member order alone the services would go first.
Engine::~Engine() { scene_.reset(); }

void Engine::registerScene(std::string name, SceneBuilder builder) {
  scenes_[std::move(name)] = std::move(builder);
}
void Engine::registerTemplate(std::string name, TemplateBuilder b) {
  templates_[std::move(name)] = std::move(b);
}
void Engine::addSystemFactory(SystemFactory f) { systemFactories_.push_back(std::move(f)); }
bool Engine::hasScene(std::string_view n) const { return scenes_.find(n) != scenes_.end(); }
bool Engine::hasTemplate(std::string_view n) const { return templates_.find(n) != templates_.end(); }

const Engine::TemplateBuilder* Engine::templateBuilder(std::string_view n) const {
  auto it = templates_.find(n);
  return it == templates_.end() ? nullptr : &it->second;
}

bool Engine::loadScene(std::string_view name) {
  if (!hasScene(name)) return false;
  pending_ = std::string(name);
  return true;
}

bool Engine::loadSceneNow(std::string_view name) {
  if (!hasScene(name)) return false;
  if (inFrame_) return loadScene(name);  // never tear down the scene that is running
  pending_.clear();
  build(std::string(name));
  return true;
}

void Engine::build(const std::string& name) {
  scene_.reset();  // the old scene's objects end before the new scene is built
  // Each load gets its own seed drawn from the engine seed, so reloading a scene is repeatable.
  std::uint64_t s = seed_ * 6364136223846793005ULL + 1442695040888963407ULL * (++loads_);
  scene_ = std::make_unique<Scene>(*this, name, s);
  for (auto& f : systemFactories_)
    if (auto sys = f(*scene_)) scene_->addSystem(std::move(sys));
  scenes_.find(name)->second(*scene_);
  scene_->awakePending();
  if (sceneLoaded_) sceneLoaded_(*scene_);
}

void Engine::step(float dt) {
  // The name is taken out and cleared before building, so a load requested during the build is
  // kept for the next step.
  if (!pending_.empty()) {
    std::string name = std::move(pending_);
    pending_.clear();
    build(name);
  }
  appTime_ += dt;
  ++totalFrames_;
  if (!scene_) return;
  inFrame_ = true;
  scene_->step(dt);
  inFrame_ = false;
}

void Engine::run(int frames, float dt) {
  // A quit request lets the frame in progress finish.
  for (int i = 0; i < frames && !quitRequested_; ++i) step(dt);
}

void Engine::openUrl(const std::string& url) {
  if (urlOpener_) urlOpener_(url);
}

void Engine::applicationPause(bool paused) {
  if (scene_) scene_->applicationPause(paused);
}

}  // namespace platform::core
