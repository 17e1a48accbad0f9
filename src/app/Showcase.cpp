// The renderer's showcase scene: both sides spread over the middle of the pitch, the ball
// rolling between them, the marker under the controlled player and a match-like interface.
#include <cmath>
#include <string>

#include "app/GameWindow.h"
#include "platform/anim/Animation.h"
#include "platform/core/Camera.h"
#include "platform/core/Scene.h"
#include "platform/ui/Elements.h"
#include "platform/ui/Gui.h"

namespace app {
namespace {

using platform::core::Behaviour;
using platform::core::GameObject;
using platform::core::Scene;
using platform::core::Vec2;
using platform::core::Vec3;
using platform::core::Vec4;
namespace ui = platform::ui;
namespace core = platform::core;

// Jogs around its spot, facing where it goes.
class Jog : public Behaviour {
 public:
  // Centre of the path in world space. It must be set, since update places the player from it and
  // not from where the object was created.
  Vec3 home{0.0f};
  // phase is in radians and shifts a player along its path; radius is the reach from home on each
  // of the two axes.
  float phase = 0, radius = 1.5f;
  void update() override {
    // The angle grows by 0.6 radians a second. z turns at 0.8 of that, so the path weaves and
    // closes after five swings in x and four in z, about 52 seconds.
    float t = time().time * 0.6f + phase;
    Vec3 p = home + Vec3(std::cos(t) * radius, 0, std::sin(t * 0.8f) * radius);
    Vec3 d = p - transform().position();
    d.y = 0;
    // d is the step from the old position, so it has to be taken before setPosition. The length
    // check keeps a frame without movement from normalizing a zero vector.
    if (glm::length(d) > 1e-4f) transform().setForward(glm::normalize(d));
    transform().setPosition(Vec3(p.x, 0.05f, p.z));
  }
};

// Rolls the ball along a loop, turning it about the axis of its roll.
class Roll : public Behaviour {
 public:
  GameObject* shadow = nullptr;
  void update() override {
    float t = time().time;
    // The sines keep x within -8..8 and z within -1..9. The height stays at 0.12, the radius used
    // for the roll below.
    Vec3 p(8.0f * std::sin(t * 0.35f), 0.12f, 4.0f + 5.0f * std::sin(t * 0.22f));
    Vec3 prev = transform().position();
    Vec3 v = p - prev;
    float dist = glm::length(v);
    if (dist > 1e-5f) {
      // Up cross travel is the horizontal axis at right angles to the path: rolling toward +x
      // turns about -z.
      Vec3 axis = glm::normalize(glm::cross(Vec3(0, 1, 0), v));
      // Rolling without slipping turns the ball by distance over radius: 0.06 over 0.12 is 0.5
      // radians, about 28.6 degrees. Multiplying from the left applies the turn about a world
      // axis, on top of the rotation built up so far.
      transform().setRotation(core::angleAxis(dist / 0.12f * core::kRad2Deg, axis) * transform().rotation());
    }
    transform().setPosition(p);
    if (shadow) shadow->transform().setPosition(Vec3(p.x, 0.35f, p.z));
  }
};

// Keeps the marker under one player and the camera behind the ball.
class Follow : public Behaviour {
 public:
  // All three pointers are used without a null check, so they must be set before the first
  // lateUpdate.
  GameObject* player = nullptr;
  GameObject* ball = nullptr;
  GameObject* marker = nullptr;
  // Roll and Jog move the ball and the player in update; this hook reads the positions they leave.
  void lateUpdate() override {
    Vec3 b = ball->transform().position();
    // The camera follows a part of the ball's sideways travel and aims at a larger part: with the
    // ball at x 8 it stands at 4.8 and looks at 6.4.
    transform().setPosition(Vec3(b.x * 0.6f, 11.0f, b.z - 15.0f));
    transform().lookAt(Vec3(b.x * 0.8f, 0, b.z + 3.0f));
    Vec3 p = player->transform().position();
    marker->transform().setPosition(Vec3(p.x, 0.1f, p.z));
    marker->transform().setForward(player->transform().forward());
  }
};

// The immediate-mode part of the interface: the controlled player's name and shot power.
class Overlay : public Behaviour {
 public:
  GameObject* player = nullptr;
  std::string name;
  void onGui(ui::Gui& gui) override {
    auto* cam = scene().findWithTag("MainCamera")->getComponent<core::Camera>();
    const core::Screen& screen = scene().engine().screen();
    Vec3 head = player->transform().position() + Vec3(0, 2.0f, 0);
    Vec3 s = cam->worldToScreenPoint(head, screen);
    // A depth of zero or less means the head is behind the camera, where its projection has no
    // place on screen.
    if (s.z <= 0) return;
    float H = float(screen.height);
    // A sawtooth from 0 to 62 driven by the clock alone: 32 at half a second, and 64 % 63 = 1 at
    // one second.
    int bar = int(time().time * 64.0f) % 63;
    // Screen points count y from the bottom and these rectangles from the top, hence H - s.y. The
    // bar ends 3 pixels above the label.
    gui.bar({s.x - 30, H - s.y - 58, float(bar), 10}, 1.0f, Vec4(1.0f, 0.8f, 0.1f, 1));
    gui.label({s.x - 30, H - s.y - 45, 60, 10}, name);
  }
};

// Moves the mini-map dots with their objects.
class MapDot : public Behaviour {
 public:
  GameObject* target = nullptr;
  void update() override {
    Vec3 p = target->transform().position();
    // The pitch's length (z) runs along the map's width and its x down the map's height. A keeper
    // at z 52 lands about 101 from the centre, inside the half width of 107.
    getComponent<ui::RectPlacement>()->offset = Vec2(p.z * 1.94f, -p.x * 1.92f);
  }
};

// Anchor is a fraction of the parent's rectangle and pivot a fraction of the element's own; offset
// separates the two points, with y upward.
GameObject& element(Scene& s, const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pivot,
                    Vec2 offset, Vec2 size, int sort) {
  GameObject& o = s.createObject(name, parent);
  auto& r = o.addComponent<ui::RectPlacement>();
  r.anchor = anchor;
  r.pivot = pivot;
  r.offset = offset;
  r.size = size;
  r.sortOrder = sort;
  return o;
}

// Returns the new component so that callers can set what has no parameter here, such as circle or
// fillAmount.
ui::Image& image(GameObject& o, const std::string& sprite, Vec4 color = Vec4(1)) {
  auto& i = o.addComponent<ui::Image>();
  i.sprite = sprite;
  i.color = color;
  return i;
}

ui::Text& text(GameObject& o, const std::string& t, float size, Vec4 color = Vec4(1),
               ui::TextAlign a = ui::TextAlign::Center) {
  auto& x = o.addComponent<ui::Text>();
  x.text = t;
  x.fontSize = size;
  x.color = color;
  x.align = a;
  return x;
}

void build(Scene& s) {
  s.material("Grass").texture = "Textures/Grass_GrassInside_01";
  s.material("LocalKit").texture = "Textures/player_Red_texture";
  s.material("VisitKit").texture = "Textures/player_Nau_texture";

  GameObject& cam = s.createObject("Main Camera");
  // Overlay finds the camera by this tag.
  cam.setTag("MainCamera");
  auto& c = cam.addComponent<core::Camera>();
  c.clearColor = Vec4(0.42f, 0.6f, 0.85f, 1);
  c.fieldOfView = 55;

  GameObject& ball = s.createObject("Ball");
  ball.setTag("Ball");
  GameObject& shadow = s.createObject("ShadowBall");
  shadow.setTag("ShadowBall");
  ball.addComponent<Roll>().shadow = &shadow;

  const float scale = 178.0f / 85.0f;
  // One spot for each pass of the inner loop. The second side is turned half round and shifted:
  // {4, 9} becomes (4, 13) for the first side and (-1, -1) for the other.
  const Vec2 homeSpots[] = {{-22, -14}, {-8, -17}, {8, -17}, {22, -14}, {-18, -3},
                            {-6, -6},   {6, -6},   {18, -3}, {-5, 6},   {4, 9}};
  GameObject* selected = nullptr;
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < 10; ++i) {
      GameObject& p = s.createObject((side ? "Oponent " : "Player ") + std::to_string(i + 2));
      p.setTag(side ? "OponentTeam" : "PlayerTeam1");
      p.transform().setLocalScale(Vec3(1, scale, 1));  // as the match sizes players: by height
      Vec2 spot = homeSpots[i];
      Vec3 home = side ? Vec3(-spot.x + 3, 0.05f, -spot.y + 8) : Vec3(spot.x, 0.05f, spot.y + 4);
      p.transform().setPosition(home);
      p.addComponent<platform::anim::Animation>().play("running");
      // Staggers the clip by 0.13 seconds a player so that a side does not run in step; the state
      // can be null.
      if (auto* st = p.getComponent<platform::anim::Animation>()->state("running"))
        st->time = float(i) * 0.13f;
      auto& j = p.addComponent<Jog>();
      j.home = home;
      j.phase = float(i) * 1.7f + float(side) * 0.9f;
      // The ninth player of the first side, "Player 10". Follow and Overlay rely on this being
      // reached.
      if (!side && i == 8) selected = &p;
    }
  }
  for (int side = 0; side < 2; ++side) {
    GameObject& k = s.createObject(side ? "GoalKeeper_Oponent" : "GoalKeeper");
    k.setTag(side ? "GoalKeeper_Oponent" : "GoalKeeper");
    k.transform().setLocalScale(Vec3(1, scale * 1.05f, 1));
    k.transform().setPosition(Vec3(0, 0.05f, side ? 52.0f : -52.0f));
    k.transform().setForward(Vec3(0, 0, side ? -1.0f : 1.0f));
    k.addComponent<platform::anim::Animation>().play("goalkeeper_rest");
  }
  GameObject& marker = s.createObject("PlayerSelected");
  marker.setTag("PlayerSelected");
  // Follow moves its own transform, so it has to sit on the camera object.
  auto& follow = cam.addComponent<Follow>();
  follow.player = selected;
  follow.ball = &ball;
  follow.marker = &marker;
  auto& overlay = cam.addComponent<Overlay>();
  overlay.player = selected;
  overlay.name = "Công Phượng";

  // Interface.
  GameObject& canvas = s.createObject("GamePlays");
  GameObject& score = element(s, "Score", &canvas, {0.5f, 1}, {0.5f, 1}, {0, -10}, {300, 54}, 10);
  image(score, "", Vec4(0.04f, 0.08f, 0.2f, 0.82f));
  GameObject& scoreText = element(s, "Text", &score, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {120, 54}, 12);
  text(scoreText, "0 - 0", 34);
  image(element(s, "HomeFlag", &score, {0, 0.5f}, {0, 0.5f}, {12, 0}, {54, 36}, 11), "Textures/Viet Nam");
  image(element(s, "AwayFlag", &score, {1, 0.5f}, {1, 0.5f}, {-12, 0}, {54, 36}, 11), "Textures/Japan");
  // The clock's top edge hangs 4 below the lower edge of the score panel.
  GameObject& clock = element(s, "Clock", &score, {0.5f, 0}, {0.5f, 1}, {0, -4}, {110, 30}, 11);
  image(clock, "", Vec4(0.85f, 0.1f, 0.12f, 0.9f));
  text(element(s, "Text", &clock, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {110, 30}, 12), "00:00", 22);

  GameObject& map = element(s, "Map", &canvas, {0.5f, 0}, {0.5f, 0}, {0, 10}, {214, 147}, 10);
  image(map, "ui/minimap");
  // A dot starts at the map's centre and stays there until MapDot first updates.
  auto dot = [&](GameObject* target, Vec4 color, float size) {
    GameObject& d = element(s, "Dot", &map, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {size, size}, 11);
    image(d, "", color).circle = true;
    d.addComponent<MapDot>().target = target;
  };
  for (const auto& o : s.objects()) {
    if (o->tag() == "PlayerTeam1" || o->tag() == "GoalKeeper")
      dot(o.get(), Vec4(0.9f, 0.15f, 0.15f, 1), 9);
    else if (o->tag() == "OponentTeam" || o->tag() == "GoalKeeper_Oponent")
      dot(o.get(), Vec4(0.55f, 0.33f, 0.15f, 1), 9);
  }
  dot(&ball, Vec4(1, 1, 1, 1), 7);
  for (int side = 0; side < 2; ++side) {
    // Mirrors the panels about the map: the home panel's right edge lies 12 left of the map, the
    // away panel's left edge 12 right of it.
    float dir = side ? 1.0f : -1.0f;
    GameObject& panel = element(s, side ? "Away" : "Home", &map, {side ? 1.0f : 0.0f, 0.5f},
                                {side ? 0.0f : 1.0f, 0.5f}, {dir * 12, 0}, {230, 90}, 10);
    image(panel, "", Vec4(0.04f, 0.08f, 0.2f, 0.7f));
    text(element(s, "Name", &panel, {0.5f, 1}, {0.5f, 1}, {0, -6}, {220, 30}, 12),
         side ? "Keisuke Honda" : "Nguyễn Công Phượng", 22);
    text(element(s, "Tilte", &panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -2}, {220, 24}, 12), side ? "MF" : "FW",
         18, Vec4(1, 0.85f, 0.3f, 1));
    GameObject& back = element(s, "staminaBack", &panel, {0.5f, 0}, {0.5f, 0}, {0, 10}, {200, 12}, 11);
    image(back, "", Vec4(0, 0, 0, 0.6f));
    image(element(s, "stamina", &back, {0, 0.5f}, {0, 0.5f}, {0, 0}, {200, 12}, 12), "",
          Vec4(0.2f, 0.9f, 0.3f, 1))
        .fillAmount = side ? 0.55f : 0.8f;
  }

  // Controls: joystick bottom left, the four action buttons bottom right.
  GameObject& joy = element(s, "joystick", &canvas, {0, 0}, {0.5f, 0.5f}, {160, 160}, {210, 210}, 20);
  image(joy, "ui/joystick_base");
  image(element(s, "knob", &joy, {0.5f, 0.5f}, {0.5f, 0.5f}, {18, 10}, {92, 92}, 21), "ui/joystick_knob");
  // Offsets run from the bottom right corner to each button's centre, so x is negative. The sprite
  // path doubles as the object's name.
  const struct {
    const char* sprite;
    Vec2 at;
  } buttons[] = {{"ui/button_pass", {-250, 95}},
                 {"ui/button_longpass", {-370, 70}},
                 {"ui/button_shoot", {-110, 150}},
                 {"ui/button_sprint", {-150, 290}}};
  for (auto& b : buttons)
    image(element(s, b.sprite, &canvas, {1, 0}, {0.5f, 0.5f}, b.at, {118, 118}, 20), b.sprite);
}

}  // namespace

void registerShowcase(platform::core::Engine& engine) { engine.registerScene(kShowcaseScene, build); }

// The "running" and "goalkeeper_rest" clips rely on this system. installSystems makes the same
// call, so an engine from Bootstrap already has it.
void installShowcaseSystems(platform::core::Engine& engine) {
  platform::anim::AnimationSystem::install(engine);
}

}  // namespace app
