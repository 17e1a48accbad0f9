#pragma once
// A person at the screen, headless: fingers put down, moved and lifted on the screen
// rectangles of a scene's elements, fed through the input layer a frame at a time, exactly as
// the window feeds a real touch. The campaign mode and the scenario tests drive the menus and
// the pre-match screens with it.
#include <string>
#include <string_view>

#include "app/scenes/Bootstrap.h"
#include "game/match/Sphere.h"
#include "game/players/UserBot.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Elements.h"
#include "platform/ui/Gui.h"

namespace sim {

// The overlay pass with nothing to draw on (some match steps count in the overlay pass).
class NullGui : public platform::ui::Gui {
 public:
  void beginArea(const Rect&) override {}
  void endArea() override {}
  void label(std::string_view) override {}
  void label(const Rect&, std::string_view) override {}
  bool button(std::string_view) override { return false; }
  bool button(const Rect&, std::string_view) override { return false; }
  std::string textField(std::string_view, const std::string& t, int) override { return t; }
  void space(float) override {}
  void beginScrollView(std::string_view, const Rect&) override {}
  void endScrollView() override {}
  void bar(const Rect&, float, platform::core::Vec4) override {}
};

// Every "Football_match" the engine loads from now on is played by the user-side bot.
inline void letTheBotPlay(platform::core::Engine& engine) {
  engine.onSceneLoaded([](platform::core::Scene& s) {
    if (s.name() != "Football_match") return;
    s.createObject("UserBot").addComponent<players::UserBot>();
    // The set-piece pushes are made for a heavy ball body (see eleven-sim match).
    if (auto* ball = s.findObjectOfType<match::Sphere>())
      if (auto* rb = ball->gameObject().getComponent<platform::physics::Rigidbody>(); rb && rb->mass() < 2.0f)
        rb->setMass(6.5f);
  });
}

class ScreenPlayer {
 public:
  static constexpr float kDt = 1.0f / 60.0f;

  explicit ScreenPlayer(app::Bootstrap& boot) : boot_(boot) {}

  platform::core::Engine& engine() { return boot_.engine(); }
  platform::core::Scene* scene() { return boot_.engine().scene(); }
  std::string sceneName() {
    auto* s = scene();
    return s ? s->name() : std::string();
  }
  platform::input::DeviceFrame& device() { return device_; }

  // One frame with the fingers as they are; a lifted finger is reported once.
  void frame() {
    boot_.frame(device_, kDt);
    if (auto* s = scene()) s->overlay(gui_);
    std::erase_if(device_.fingers, [](const auto& f) { return !f.down; });
    for (auto& k : device_.keys) k = false;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Steps until the scene of that name is running and no change is pending, at most `seconds`.
  bool waitForScene(std::string_view name, float seconds) {
    for (int i = 0; i < int(seconds / kDt); ++i) {
      if (sceneName() == name && engine().pendingScene().empty() && !fading()) return true;
      frame();
    }
    return sceneName() == name;
  }

  // The centre of an active element's screen rectangle (found by name or path); false when
  // there is none.
  bool centreOf(std::string_view path, platform::core::Vec2& out) {
    auto* s = scene();
    platform::core::GameObject* o = s ? s->find(path) : nullptr;
    auto* r = o ? o->getComponent<platform::ui::RectPlacement>() : nullptr;
    if (!r) return false;
    auto rect = r->screenRect(engine().screen());
    out = {rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f};
    return true;
  }
  // A finger down on the element and lifted a frame later; false when it is not on screen.
  bool tap(std::string_view path) {
    platform::core::Vec2 c;
    if (!centreOf(path, c)) return false;
    tapAt(c);
    return true;
  }
  bool tap(platform::core::GameObject& o) {
    auto* r = o.getComponent<platform::ui::RectPlacement>();
    if (!r || !o.activeInHierarchy()) return false;
    auto rect = r->screenRect(engine().screen());
    tapAt({rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f});
    return true;
  }
  void tapAt(platform::core::Vec2 p) {
    device_.fingers.push_back({kFinger, p, true});
    frame();
    for (auto& f : device_.fingers) f.down = false;
    frame();
  }
  // Picks up at a, moves to b over `steps` frames and lets go there.
  void drag(platform::core::Vec2 a, platform::core::Vec2 b, int steps = 6) {
    device_.fingers.push_back({kFinger, a, true});
    frame();
    for (int i = 1; i <= steps; ++i) {
      device_.fingers.back().position = a + (b - a) * (float(i) / float(steps));
      frame();
    }
    device_.fingers.back().down = false;
    frame();
  }
  bool drag(std::string_view from, std::string_view to, int steps = 6) {
    platform::core::Vec2 a, b;
    if (!centreOf(from, a) || !centreOf(to, b)) return false;
    drag(a, b, steps);
    return true;
  }
  // A key held for one frame and let go in the next.
  void press(platform::input::Key k) {
    device_.setKey(k, true);
    frame();
    frame();
  }

 private:
  bool fading() {
    auto* s = scene();
    return s && s->find("ScreenFade") != nullptr;
  }
  static constexpr int kFinger = 0;
  app::Bootstrap& boot_;
  platform::input::DeviceFrame device_;
  NullGui gui_;
};

}  // namespace sim
