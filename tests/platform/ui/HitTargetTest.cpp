/*
 * Checks how touches become press, drag, release and tap events on rectangular targets, and which
 * target gets them. Two overlapping targets write to a shared log, so one comparison covers both
 * the events and their order. Touches are queued and take effect when a frame runs. A short test
 * of the scripted GUI helper closes the file.
 */
#include <vector>

#include "platform/ui/HitTarget.h"
#include "platform/ui/UiFixture.h"

using namespace platform;
using core::Vec2;

namespace {
struct Log {
  std::vector<std::string> events;
  // The callbacks keep a pointer to this Log, so it must stay in place while the targets can still
  // fire. The name is copied into each of them.
  void attach(ui::HitTarget& h, const std::string& name) {
    h.onPress = [this, name](Vec2) { events.push_back(name + ".press"); };
    h.onRelease = [this, name](Vec2) { events.push_back(name + ".release"); };
    h.onTap = [this, name](Vec2) { events.push_back(name + ".tap"); };
    h.onDrag = [this, name](Vec2, Vec2) { events.push_back(name + ".drag"); };
  }
};
}  // namespace

struct HitTargetTest : UiFixture {
  Log log;
  ui::HitTarget* a = nullptr;
  ui::HitTarget* b = nullptr;
  void SetUp() override {
    core::Scene& s = load();
    core::GameObject& oa = s.createObject("a");
    placeAt(oa, {100, 100}, {100, 50});
    a = &oa.addComponent<ui::HitTarget>();
    core::GameObject& ob = s.createObject("b");
    // Target a covers x from 50 to 150 and b from 100 to 200, so x = 60 hits only a and x = 140
    // hits both.
    placeAt(ob, {150, 100}, {100, 50}, 5);  // overlaps a's right half, drawn above it
    b = &ob.addComponent<ui::HitTarget>();
    log.attach(*a, "a");
    log.attach(*b, "b");
  }
};

TEST_F(HitTargetTest, TapInsideIsPressReleaseTap) {
  tap({60, 100});
  EXPECT_EQ(log.events, (std::vector<std::string>{"a.press", "a.release", "a.tap"}));
}

TEST_F(HitTargetTest, ReleaseOutsideIsNoTapAndDragFollowsTheFinger) {
  Vec2 last{0.0f}, total{0.0f};
  // Replaces the logging callback, which is why no "a.drag" entries appear in the log below.
  a->onDrag = [&](Vec2 p, Vec2 d) {
    last = p;
    total += d;
  };
  drag({60, 100}, {400, 300}, 4);
  EXPECT_EQ(log.events, (std::vector<std::string>{"a.press", "a.release"}));
  EXPECT_EQ(last, Vec2(400, 300));
  // The partial moves add up to the whole path: 400 - 60 = 340 and 300 - 100 = 200.
  EXPECT_EQ(total, Vec2(340, 200));
  EXPECT_FALSE(a->pressed());
}

TEST_F(HitTargetTest, OnlyTheTopmostTargetTakesANewTouch) {
  tap({140, 100});  // inside both: b is drawn above
  EXPECT_EQ(log.events, (std::vector<std::string>{"b.press", "b.release", "b.tap"}));
  log.events.clear();
  b->gameObject().setActive(false);
  tap({140, 100});
  EXPECT_EQ(log.events, (std::vector<std::string>{"a.press", "a.release", "a.tap"}));
}

TEST_F(HitTargetTest, TouchesThatBeganElsewhereOrLostFingersDoNotTap) {
  // Starts on empty ground, so this finger belongs to no target even after it slides onto one.
  down({400, 400});
  frame();
  move({60, 100});  // slides onto a: not a press
  frame();
  up();
  frame();
  EXPECT_TRUE(log.events.empty());

  down({60, 100});
  frame();
  up(0, false);  // the platform loses the finger: canceled, released, no tap
  frame();
  frame();
  EXPECT_EQ(log.events, (std::vector<std::string>{"a.press", "a.release"}));

  log.events.clear();
  a->interactable = false;
  tap({60, 100});
  EXPECT_TRUE(log.events.empty());
}

TEST_F(HitTargetTest, TwoFingersOnTwoTargetsAreTrackedApart) {
  core::GameObject& oc = engine.scene()->createObject("c");
  placeAt(oc, {600, 400}, {100, 100});
  auto& c = oc.addComponent<ui::HitTarget>();
  log.attach(c, "c");
  down({60, 100}, 1);
  down({600, 400}, 2);
  frame();
  // The finger that came second lifts first, so each release has to be matched by finger and not
  // by order.
  up(2);
  frame();
  up(1);
  frame();
  EXPECT_EQ(log.events,
            (std::vector<std::string>{"a.press", "c.press", "c.release", "c.tap", "a.release", "a.tap"}));
}

#include "platform/ui/ScriptedGui.h"

// A scripted click or text is used up by the first control that asks for it, so the second "Join"
// is false and the second field keeps "old". The typed text is cut to the limit of 6 characters,
// "a very". Controls are recorded even when nobody clicks them, so "Create" comes first in the
// drawing.
TEST(ScriptedGuiTest, AnswersScriptedClicksOnceAndRecordsTheDrawing) {
  ScriptedGui gui;
  gui.click("Join");
  gui.type("room", "a very long room name");
  EXPECT_FALSE(gui.button("Create"));
  EXPECT_TRUE(gui.button("Join"));
  EXPECT_FALSE(gui.button("Join"));
  EXPECT_EQ(gui.textField("room", "old", 6), "a very");
  EXPECT_EQ(gui.textField("room", "old", 6), "old");
  gui.label("Rooms: 0");
  EXPECT_TRUE(gui.sawLabel("Rooms: 0"));
  EXPECT_TRUE(gui.sawButton("Create"));
  EXPECT_EQ(gui.drawn.front(), "button:Create");
}
