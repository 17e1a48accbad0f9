/*
 * Builds the quick-match team picker: two halves of the screen, each with a grid of nation
 * shields, a preview flag and name, and a ChooseTeam picker. The nation list is read once from the
 * squad data, so both halves show the same shields in the same order. Positions and sizes go
 * through one scale factor. The pickers are wired in a second pass, because each needs the shields
 * of both sides.
 */
#include "app/scenes/ChooseTeamScene.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "game/league/SquadData.h"
#include "game/menus/ChooseTeam.h"
#include "game/menus/ShieldMenu.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/os/Log.h"
#include "platform/storage/Resources.h"
#include "platform/ui/BoxCollider2D.h"
#include "platform/ui/Elements.h"
#include "platform/ui/HitTarget.h"
#include "platform/ui/ScreenFade.h"

namespace app {

namespace core = platform::core;
namespace ui = platform::ui;
using core::GameObject;
using core::Vec2;
using core::Vec4;

namespace {

// Gives an object its place on screen. The anchor is a fraction of the parent, with y 1 at the
// top, while offset and size are in pixels, so callers scale those two by k and leave the anchor
// alone.
ui::RectPlacement& place(GameObject& o, Vec2 anchor, Vec2 offset, Vec2 size, int order) {
  auto& r = o.addComponent<ui::RectPlacement>();
  r.anchor = anchor;
  r.offset = offset;
  r.size = size;
  r.sortOrder = order;
  return r;
}

ui::Text& label(core::Scene& s, GameObject* parent, const char* name, Vec2 anchor, Vec2 offset, Vec2 size,
                int order, const std::string& text, float px, Vec4 color = {1, 1, 1, 1}) {
  auto& o = s.createObject(name, parent);
  place(o, anchor, offset, size, order);
  auto& t = o.addComponent<ui::Text>();
  t.text = text;
  t.fontSize = px;
  t.color = color;
  return t;
}

// Collects each nation once, in the order the squad data first names it. A failed load is logged
// and not passed on; the scene is still built from the fixed list below.
std::vector<std::string> squadNations(core::Scene& s) {
  std::vector<std::string> out;
  if (auto* res = s.engine().service<platform::storage::Resources>()) {
    try {
      for (const league::Team& t : league::loadTeams(*res).NationTeams)
        if (std::find(out.begin(), out.end(), t.nation) == out.end()) out.push_back(t.nation);
    } catch (const std::exception& e) {
      platform::os::log(std::string("shield picker: squad data: ") + e.what());
    }
  }
  // Reached with an empty list when there is no resource service, when loading threw, or when the
  // data holds no nation teams. Both starting picks, Japan and Italia, are in this list.
  if (out.empty()) out = {"Viet Nam", "Japan", "Saudi Arabia", "Oman", "China", "Australia", "Italia"};
  return out;
}

class BackToMenu : public core::Behaviour {
 public:
  void update() override {
    auto* in = scene().engine().service<platform::input::Input>();
    if (!in) return;
    using platform::input::Key;
    // A controller's B arrives as Right Shift.
    if (in->getKeyDown(Key::Escape) || in->getKeyDown(Key::Backspace) || in->getKeyDown(Key::RightShift))
      ui::ScreenFade::go(scene(), "Menu");
  }
};

}  // namespace

// Must run with the engine's screen size already set, since the layout is computed once here.
void buildChooseTeamScene(core::Scene& s) {
  const core::Screen& screen = s.engine().screen();
  // The smaller ratio wins so that nothing runs off the screen: 2400x1080 gives min(1.875, 1.5) =
  // 1.5.
  const float W = float(screen.width), H = float(screen.height);
  // Laid out for 1280x720 and scaled to the screen; both halves stay centred on wide phones.
  const float k = std::min(W / 1280.0f, H / 720.0f);

  auto& cam = s.createObject("Main Camera");
  cam.setTag("MainCamera");
  cam.addComponent<core::Camera>().clearColor = {0.03f, 0.07f, 0.16f, 1};

  // The three looks share one texture and differ in tint alone. The pickers receive all three, so
  // a shield changes state by swapping its material.
  core::Material& normal = s.material("ShieldNormal");
  normal.texture = "ui/shield";
  normal.color = {0.92f, 0.94f, 0.98f, 1};
  core::Material& picked = s.material("ShieldSelect");
  picked.texture = "ui/shield";
  picked.color = {1.0f, 0.78f, 0.16f, 1};
  core::Material& off = s.material("ShieldOff");
  off.texture = "ui/shield";
  off.color = {0.32f, 0.35f, 0.42f, 0.75f};

  auto& title =
      label(s, nullptr, "Title", {0.5f, 1.0f}, {0, -40 * k}, {700 * k, 60 * k}, 5, "Quick match", 44 * k);
  (void)title;
  label(s, nullptr, "Versus", {0.5f, 1.0f}, {0, -130 * k}, {120 * k, 60 * k}, 5, "VS", 48 * k,
        {1.0f, 0.78f, 0.16f, 1});

  const std::vector<std::string> nations = squadNations(s);
  struct Side {
    const char* key;
    const char* heading;
    float x;  // centre of the half, 0..1 of the screen
    std::string start;
  };
  std::vector<menus::ShieldMenu*> home, away;
  std::vector<menus::ChooseTeam*> pickers;
  for (const Side& side : {Side{"Local", "HOME", 0.25f, "Japan"}, Side{"Visit", "AWAY", 0.75f, "Italia"}}) {
    const bool isHome = std::string(side.key) == "Local";
    auto& half = s.createObject(isHome ? "HomeSide" : "AwaySide");
    // On a 1280 wide screen the halves are centred at 320 and 960 and are 600 wide, which leaves
    // 20 pixels at the outer edges and 40 between them.
    place(half, {side.x, 0.5f}, {0, -10 * k}, {600 * k, 660 * k}, 1);
    auto& panel = half.addComponent<ui::Image>();
    panel.sprite = "render/banner";
    panel.color = isHome ? Vec4(0.55f, 0.75f, 1.0f, 0.9f) : Vec4(1.0f, 0.7f, 0.6f, 0.9f);

    label(s, &half, "Heading", {0.5f, 1.0f}, {-170 * k, -40 * k}, {200 * k, 40 * k}, 5, side.heading, 30 * k,
          isHome ? Vec4(0.55f, 0.8f, 1, 1) : Vec4(1, 0.65f, 0.55f, 1));
    auto& flagObj = s.createObject("PickFlag", &half);
    place(flagObj, {0.5f, 1.0f}, {40 * k, -70 * k}, {120 * k, 80 * k}, 5);
    auto& flag = flagObj.addComponent<ui::Image>();
    auto& name =
        label(s, &half, "PickName", {0.5f, 1.0f}, {40 * k, -130 * k}, {300 * k, 36 * k}, 5, "", 28 * k);

    auto& list = isHome ? home : away;
    const int columns = 5;
    for (std::size_t i = 0; i < nations.size(); ++i) {
      const int row = int(i) / columns, col = int(i) % columns;
      // A short last row is centred by its own count. Seven nations make a row of 5 and a row of
      // min(5, 7 - 5) = 2, whose shields sit at -56 and +56 instead of starting at the left edge,
      // -224.
      const int inRow = std::min<int>(columns, int(nations.size()) - row * columns);
      auto& o = s.createObject("Shield " + nations[i], &half);
      place(o, {0.5f, 1.0f},
            {(float(col) - float(inRow - 1) * 0.5f) * 112 * k, -(235 + 150 * float(row)) * k},
            {96 * k, 110 * k}, 10);
      o.addComponent<ui::BoxCollider2D>();
      auto& shield = o.addComponent<menus::ShieldMenu>();
      shield.nameTeam = nations[i];
      // Times the 0.6 handed to setLook below this gives 96 x 110.4, in line with the size placed
      // above; change the three together.
      shield.baseSize = Vec2(160, 184) * k;
      shield.plate = &o.addComponent<ui::Image>();
      auto& f = s.createObject("Flag", &o);
      place(f, {0.5f, 0.5f}, {0, 0}, {64 * k, 42 * k}, 11);
      shield.flag = &f.addComponent<ui::Image>();
      // The nation's name is also the texture's name, so the spelling in the squad data has to
      // match the flag files.
      shield.flag->sprite = "Textures/" + nations[i];
      label(s, &o, "Name", {0.5f, 0.0f}, {0, -14 * k}, {140 * k, 24 * k}, 11, nations[i], 15 * k);
      shield.setLook(&normal, {0.6f, 0.6f, 0.6f});
      list.push_back(&shield);
    }

    auto& pickerObj = s.createObject(isHome ? "ChooseTeam Local" : "ChooseTeam Visit");
    auto& picker = pickerObj.addComponent<menus::ChooseTeam>();
    picker.localOrVisit = side.key;
    picker.Selected = side.start;
    picker.normalMaterial = &normal;
    picker.selectMaterial = &picked;
    picker.offMaterial = &off;
    picker.preview = &flag;
    picker.previewName = &name;
    pickers.push_back(&picker);
  }
  // Done after both halves exist: the Local picker is created before the first away shield, so the
  // away list would still be empty if it were copied inside the loop above.
  for (menus::ChooseTeam* p : pickers) {
    p->shieldsHome = home;
    p->shieldsAway = away;
  }

  auto& play = s.createObject("Play");
  place(play, {0.5f, 0.0f}, {0, 58 * k}, {260 * k, 76 * k}, 20);
  play.addComponent<ui::Image>().sprite = "ui/card";
  play.getComponent<ui::Image>()->color = {0.12f, 0.66f, 0.36f, 1};
  play.addComponent<ui::BoxCollider2D>();
  label(s, &play, "Label", {0.5f, 0.5f}, {0, 0}, {260 * k, 76 * k}, 21, "PLAY", 38 * k);

  auto& back = s.createObject("Back");
  place(back, {0.0f, 1.0f}, {90 * k, -40 * k}, {150 * k, 56 * k}, 20);
  auto& backImage = back.addComponent<ui::Image>();
  backImage.sprite = "ui/card";
  backImage.color = {0.2f, 0.25f, 0.35f, 0.95f};
  label(s, &back, "Label", {0.5f, 0.5f}, {0, 0}, {150 * k, 56 * k}, 21, "< Menu", 26 * k);
  // The scene is captured by reference, which holds because the button is itself an object of that
  // scene.
  back.addComponent<ui::HitTarget>().onTap = [&s](Vec2) { ui::ScreenFade::go(s, "Menu"); };
  back.addComponent<BackToMenu>();
}

}  // namespace app
