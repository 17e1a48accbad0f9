#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "platform/core/Scene.h"

namespace platform::core {

// Screen size in pixels, for screen-space UI and camera projection.
struct Screen {
  int width = 1280;
  int height = 720;
  float dpi = 96.0f;
};

// Services the game reaches through the engine (input, store, resources, ads, network...).
// Not owned: whoever builds the engine keeps them alive for its lifetime.
class Services {
 public:
  template <class T>
  void set(T* service) {
    map_[std::type_index(typeid(T))] = service;
  }
  template <class T>
  T* get() const {
    auto it = map_.find(std::type_index(typeid(T)));
    return it == map_.end() ? nullptr : static_cast<T*>(it->second);
  }

 private:
  std::unordered_map<std::type_index, void*> map_;
};

// Owns the current scene, the registries of scene and template builders, and the services.
class Engine {
 public:
  using SceneBuilder = std::function<void(Scene&)>;
  using TemplateBuilder = std::function<GameObject&(Scene&)>;
  using SystemFactory = std::function<std::unique_ptr<SceneSystem>(Scene&)>;

  Engine();
  ~Engine();

  void registerScene(std::string name, SceneBuilder builder);
  void registerTemplate(std::string name, TemplateBuilder builder);
  void addSystemFactory(SystemFactory factory);
  bool hasScene(std::string_view name) const;
  bool hasTemplate(std::string_view name) const;
  const TemplateBuilder* templateBuilder(std::string_view name) const;

  // Requests a scene change. During a frame it takes effect after that frame, before the
  // next frame step; outside a frame, at the start of the next step. Unknown names are
  // refused (false) and the current scene stays.
  bool loadScene(std::string_view name);
  // Builds the named scene at once, replacing the current one (start-up, tests).
  bool loadSceneNow(std::string_view name);
  Scene* scene() const { return scene_.get(); }
  const std::string& pendingScene() const { return pending_; }

  // One frame of dt seconds: applies a pending scene load, then steps the scene.
  void step(float dt);
  // Headless helper: n frames of a fixed frame time.
  void run(int frames, float dt);

  Services& services() { return services_; }
  template <class T>
  T* service() const {
    return services_.get<T>();
  }

  Screen& screen() { return screen_; }
  double applicationTime() const { return appTime_; }
  std::int64_t totalFrames() const { return totalFrames_; }

  // Seed for the next scene's random source; each scene load draws a new seed from it.
  void setSeed(std::uint64_t seed) { seed_ = seed; }
  std::uint64_t seed() const { return seed_; }

  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  void setUrlOpener(std::function<void(const std::string&)> f) { urlOpener_ = std::move(f); }
  void openUrl(const std::string& url);
  void applicationPause(bool paused);

  // Called after each scene is built (renderer hooks, tests).
  void onSceneLoaded(std::function<void(Scene&)> f) { sceneLoaded_ = std::move(f); }

 private:
  void build(const std::string& name);

  std::map<std::string, SceneBuilder, std::less<>> scenes_;
  std::map<std::string, TemplateBuilder, std::less<>> templates_;
  std::vector<SystemFactory> systemFactories_;
  std::unique_ptr<Scene> scene_;
  std::string pending_;
  Services services_;
  Screen screen_;
  double appTime_ = 0.0;
  std::int64_t totalFrames_ = 0;
  std::uint64_t seed_ = 1;
  std::uint64_t loads_ = 0;
  bool inFrame_ = false;
  bool quitRequested_ = false;
  std::function<void(const std::string&)> urlOpener_;
  std::function<void(Scene&)> sceneLoaded_;
};

}  // namespace platform::core
