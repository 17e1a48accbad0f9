#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Elements.h"

// A real engine and scene, an 800x600 screen and scripted fingers fed through input::Input.
struct UiFixture : ::testing::Test {
  platform::core::Engine engine;
  platform::input::Input input;
  platform::input::DeviceFrame device;
  static constexpr float kDt = 1.0f / 60.0f;

  UiFixture() {
    engine.screen().width = 800;
    engine.screen().height = 600;
    engine.services().set(&input);
  }

  platform::core::Scene& load(std::function<void(platform::core::Scene&)> build = {}) {
    engine.registerScene("ui", [build](platform::core::Scene& s) {
      if (build) build(s);
    });
    engine.loadSceneNow("ui");
    return *engine.scene();
  }

  // One frame with the fingers currently scripted; lifted fingers are reported once.
  void frame() {
    input.beginFrame(device, kDt);
    engine.step(kDt);
    std::erase_if(device.fingers, [](const auto& f) { return !f.down; });
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  void down(platform::core::Vec2 p, int id = 0) {
    up(id, false);
    device.fingers.push_back({id, p, true});
  }
  void move(platform::core::Vec2 p, int id = 0) {
    for (auto& f : device.fingers)
      if (f.id == id) f.position = p;
  }
  // Lifts the finger (at its last position unless reported false: then it is just dropped).
  void up(int id = 0, bool report = true) {
    for (auto& f : device.fingers)
      if (f.id == id) f.down = false;
    if (!report) std::erase_if(device.fingers, [id](const auto& f) { return f.id == id; });
  }
  // Down, one frame, up, one frame.
  void tap(platform::core::Vec2 p, int id = 0) {
    down(p, id);
    frame();
    up(id);
    frame();
  }
  // Down at a, moves to b over n frames, lifts.
  void drag(platform::core::Vec2 a, platform::core::Vec2 b, int n = 4, int id = 0) {
    down(a, id);
    frame();
    for (int i = 1; i <= n; ++i) {
      move(a + (b - a) * (float(i) / float(n)), id);
      frame();
    }
    up(id);
    frame();
  }

  static platform::ui::RectPlacement& placeAt(platform::core::GameObject& o, platform::core::Vec2 centre,
                                              platform::core::Vec2 size, int sortOrder = 0) {
    auto& r = o.addComponent<platform::ui::RectPlacement>();
    r.anchor = {0, 0};
    r.offset = centre;
    r.size = size;
    r.sortOrder = sortOrder;
    return r;
  }
};
