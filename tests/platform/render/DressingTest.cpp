/*
 * Builds small scenes in a real engine, runs dress over them and checks the SceneView it fills.
 * Tags decide the camera, players and ball, components supply the interface, and callbacks in the
 * rules supply nets and screen tints. A scene must be loaded, and any callbacks set, before dress
 * is called. One view can be dressed repeatedly, each run replacing the earlier result.
 */
#include <gtest/gtest.h>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/render/Dressing.h"
#include "platform/ui/Elements.h"

using namespace platform;
using render::Role;

namespace {

// The test framework creates a new Fixture for each test, so every test can register its scene as
// "s" and starts with an empty view.
struct Fixture : ::testing::Test {
  core::Engine engine;
  render::DressingRules rules;
  render::SceneView view;
  core::Scene& load(std::function<void(core::Scene&)> build) {
    engine.registerScene("s", std::move(build));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
    // return a scene.
    EXPECT_TRUE(engine.loadSceneNow("s"));
    return *engine.scene();
  }
};

core::GameObject& tagged(core::Scene& s, const char* name, const char* tag) {
  auto& o = s.createObject(name);
  o.setTag(tag);
  return o;
}

// The text is set to the object's own name, so a test can read the drawing order from the texts.
ui::Text& label(core::Scene& s, const char* name, int sort, core::GameObject* parent = nullptr) {
  auto& o = s.createObject(name, parent);
  o.addComponent<ui::RectPlacement>().sortOrder = sort;
  auto& t = o.addComponent<ui::Text>();
  t.text = name;
  return t;
}

}  // namespace

TEST_F(Fixture, FindsTheMatchByItsTags) {
  load([](core::Scene& s) {
    // Created before the main camera, so simply taking the first camera found would fail the test.
    tagged(s, "other camera", "Untagged").addComponent<core::Camera>();
    tagged(s, "cam", "MainCamera").addComponent<core::Camera>();
    tagged(s, "p1", "PlayerTeam1");
    tagged(s, "p2", "OponentTeam");
    tagged(s, "k1", "GoalKeeper");
    tagged(s, "k2", "GoalKeeper_Oponent");
    tagged(s, "near miss", "playerteam1");  // tags compare exactly
    tagged(s, "benched", "PlayerTeam1").setActive(false);
    tagged(s, "ball", "Ball");
    tagged(s, "shadow", "ShadowBall");
    tagged(s, "marker", "PlayerSelected");
    s.material("LocalKit").texture = "Textures/player_Red_texture";
    s.material("VisitKit").texture = "Textures/player_Xanh_texture";
  });
  render::dress(*engine.scene(), rules, view);
  ASSERT_TRUE(view.camera);
  EXPECT_EQ(view.camera->gameObject().name(), "cam");
  // Six objects look like players, but the one with the lower-case tag and the inactive one are
  // left out.
  ASSERT_EQ(view.players.size(), 4u);
  EXPECT_EQ(view.players[0].role, Role::Home);
  EXPECT_EQ(view.players[1].role, Role::Away);
  EXPECT_EQ(view.players[2].role, Role::HomeKeeper);
  EXPECT_EQ(view.players[3].role, Role::AwayKeeper);
  ASSERT_TRUE(view.ball && view.ballShadow && view.selectedMarker);
  EXPECT_EQ(view.localKit, "Textures/player_Red_texture");
  EXPECT_EQ(view.visitKit, "Textures/player_Xanh_texture");
  EXPECT_TRUE(view.pitch);
  // Dressing again reuses the view and reflects changes.
  engine.scene()->find("ball")->setActive(false);
  engine.scene()->findWithTag("PlayerTeam1")->setActive(false);
  render::dress(*engine.scene(), rules, view);
  // The pointer from the first run must be cleared, not merely left alone when no active ball is
  // found.
  EXPECT_FALSE(view.ball);
  // Three of the four remain, so the object found by tag was the active p1 and not the benched
  // one.
  EXPECT_EQ(view.players.size(), 3u);
}

TEST_F(Fixture, InterfaceDrawsActiveVisibleElementsBySortOrderThenSceneOrder) {
  load([](core::Scene& s) {
    // Creation order differs from sort order on purpose, while b and c share 5 to test the tie.
    label(s, "b", 5);
    label(s, "a", 1);
    label(s, "c", 5);
    label(s, "hidden", 0).visible = false;
    label(s, "empty", 0).text.clear();
    auto& panel = s.createObject("panel");
    label(s, "inside", 2, &panel);
    panel.setActive(false);  // its children go with it
    auto& img = s.createObject("img");
    img.addComponent<ui::RectPlacement>().sortOrder = 3;
    img.addComponent<ui::Image>();
  });
  render::dress(*engine.scene(), rules, view);
  std::vector<std::string> order;
  // An image entry has no text pointer, so it is listed under a fixed word.
  for (const auto& it : view.ui) order.push_back(it.text ? it.text->text : "image");
  // Sort values 1, 3, 5, 5. The hidden and empty labels would have come first with 0, and the one
  // inside the panel would have stood between a and the image with 2.
  EXPECT_EQ(order, (std::vector<std::string>{"a", "image", "b", "c"}));
  EXPECT_FALSE(view.pitch);  // no grass, no ball, no players: a screen, not a match
  EXPECT_FALSE(view.camera);
}

TEST_F(Fixture, NetsAndTintsComeThroughTheirRules) {
  // Static, so the lambda can use it without a capture and the pointer kept in the view stays
  // valid.
  static const std::vector<core::Vec3> verts{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  load([](core::Scene& s) {
    s.createObject("net");
    s.createObject("fade");
  });
  rules.netVertices = [](const core::GameObject& o, render::NetView& out) {
    if (o.name() != "net") return false;
    out.vertices = &verts;
    return true;
  };
  rules.screenTint = [](const core::GameObject& o, core::Vec4& t) {
    // The tint is written for whichever object is passed in, and only the return value decides
    // whether it counts. The net object gets a colour too but must add no tint.
    t = core::Vec4(0, 0, 0, 0.5f);
    return o.name() == "fade";
  };
  render::dress(*engine.scene(), rules, view);
  ASSERT_EQ(view.nets.size(), 1u);
  EXPECT_EQ(view.nets[0].object->name(), "net");
  // The view must hold the very pointer the rule supplied, not one to a copy.
  EXPECT_EQ(view.nets[0].vertices, &verts);
  ASSERT_EQ(view.tints.size(), 1u);
  EXPECT_FLOAT_EQ(view.tints[0].a, 0.5f);
}
