#pragma once
// Driving a screen headless as a finger would: taps on an element's screen rectangle through
// the input layer.
#include <string_view>

#include <gtest/gtest.h>

#include "game/match/MatchFixture.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Elements.h"

namespace scenario {

inline platform::core::Vec2 centreOf(testutil::Game& g, const platform::core::GameObject& o) {
  const auto* rect = o.getComponent<platform::ui::RectPlacement>();
  EXPECT_NE(rect, nullptr) << o.name();
  if (!rect) return {0, 0};
  const auto r = rect->screenRect(g.engine().screen());
  return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

// A finger down for one frame and lifted the next, then one idle frame.
inline void tapAt(testutil::Game& g, platform::core::Vec2 p) {
  platform::input::DeviceFrame down, up;
  down.fingers.push_back({1, p, true});
  up.fingers.push_back({1, p, false});
  g.frame(down);
  g.frame(up);
  g.frames(1);
}

// Taps the object at that path of the current scene.
inline void tap(testutil::Game& g, std::string_view path) {
  platform::core::GameObject* o = g.scene().find(path);
  ASSERT_NE(o, nullptr) << path;
  tapAt(g, centreOf(g, *o));
}

}  // namespace scenario
