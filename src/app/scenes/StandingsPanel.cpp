/*
 * Builds the campaign table, round line and buttons under a panel and joins them to a
 * league::Example component on that same panel. Example reads, saves and sorts the standings; this
 * code hands it the table, the selection text, a way to show notices and the schedule callback.
 * Taps call Example directly, while the round line is read again from the key-value store, so it
 * follows a change of round without being told. Every measure is worked out once from the panel's
 * size, which must therefore be final before the build.
 */
#include "app/scenes/StandingsPanel.h"

#include <algorithm>

#include "game/league/Example.h"
#include "game/league/SettingsKeys.h"
#include "game/menus/UIMsg.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/DataTable.h"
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

// Adds a new RectPlacement, so an object goes through here once. The pivot is the point of the
// element that the offset positions: the title uses {0, 1} to keep its top left corner one pad
// inside the panel's.
ui::RectPlacement& place(GameObject& o, Vec2 anchor, Vec2 offset, Vec2 size, int order,
                         Vec2 pivot = {0.5f, 0.5f}) {
  auto& r = o.addComponent<ui::RectPlacement>();
  r.anchor = anchor;
  r.offset = offset;
  r.size = size;
  r.pivot = pivot;
  r.sortOrder = order;
  return r;
}

// The returned Text stays attached to its new child object, which lets the round and selection
// lines start empty and be filled later.
ui::Text& label(core::Scene& s, GameObject& parent, const char* name, Vec2 anchor, Vec2 offset, Vec2 size,
                int order, const std::string& text, float px, Vec4 color = {1, 1, 1, 1},
                ui::TextAlign align = ui::TextAlign::Center, Vec2 pivot = {0.5f, 0.5f}) {
  auto& o = s.createObject(name, &parent);
  place(o, anchor, offset, size, order, pivot);
  auto& t = o.addComponent<ui::Text>();
  t.text = text;
  t.fontSize = px;
  t.color = color;
  t.align = align;
  return t;
}

// The caption is a child one order above the face, at 0.42 of the button's height (100 high gives
// 42). onTap is called unchecked, so it must hold a function.
GameObject& button(core::Scene& s, GameObject& parent, const char* name, Vec2 anchor, Vec2 size, int order,
                   const std::string& text, Vec4 color, std::function<void()> onTap) {
  auto& o = s.createObject(name, &parent);
  place(o, anchor, {0, 0}, size, order);
  auto& img = o.addComponent<ui::Image>();
  img.sprite = "ui/card";
  img.color = color;
  label(s, o, "Label", {0.5f, 0.5f}, {0, 0}, size, order + 1, text, size.y * 0.42f);
  o.addComponent<ui::HitTarget>().onTap = [fn = std::move(onTap)](Vec2) { fn(); };
  return o;
}

// Round 11 means all ten rounds are played. A value below 1, such as the 0 used without a store,
// reads as round 1.
std::string roundLine(int round) {
  if (round >= 11) return "Campaign complete";
  if (round < 1) return "Round 1 of 10";
  return "Round " + std::to_string(round) + " of 10";
}

}  // namespace

void buildStandingsPanel(core::Scene& s, GameObject& panel, std::function<void()> reloadSchedule) {
  auto* rect = panel.getComponent<ui::RectPlacement>();
  if (!rect) {
    rect = &panel.addComponent<ui::RectPlacement>();
    rect->size = {float(s.engine().screen().width), float(s.engine().screen().height)};
  }
  const Vec2 size = rect->size;
  const float w = size.x, h = size.y;
  // Layers count up from the panel's own order: with the panel at 10, the background is 11, texts
  // and table 12, button faces 16 and their captions 17.
  const int base = rect->sortOrder + 1;

  auto& bg = s.createObject("Background", &panel);
  place(bg, {0.5f, 0.5f}, {0, 0}, size, base);
  auto& bgImage = bg.addComponent<ui::Image>();
  bgImage.sprite = "render/banner";
  bgImage.color = {0.75f, 0.85f, 1.0f, 1.0f};

  const float pad = h * 0.05f;
  label(s, panel, "Title", {0.0f, 1.0f}, {pad, -pad}, {w * 0.5f, h * 0.09f}, base + 1, "Standings",
        h * 0.075f, {1, 1, 1, 1}, ui::TextAlign::Left, {0.0f, 1.0f});
  auto& roundText = label(s, panel, "RoundText", {1.0f, 1.0f}, {-pad, -pad}, {w * 0.45f, h * 0.09f}, base + 1,
                          "", h * 0.05f, {0.75f, 0.85f, 1.0f, 1.0f}, ui::TextAlign::Right, {1.0f, 1.0f});

  // Header and six rows fill the middle of the panel.
  const float rowH = h * 0.085f;
  auto& tableObj = s.createObject("DataTable", &panel);
  // With h = 1000 the rows are 85 high, so the table takes 595 and runs from 170 to 765 below the
  // panel's top.
  place(tableObj, {0.5f, 1.0f}, {0, -(pad + h * 0.12f)}, {w - 2 * pad, rowH * 7.0f}, base + 1, {0.5f, 1.0f});
  auto& table = tableObj.addComponent<ui::DataTable>();
  table.rowHeight = rowH;
  table.headerHeight = rowH;
  table.fontSize = rowH * 0.5f;

  auto& select =
      label(s, panel, "SelectText", {0.0f, 0.0f}, {pad, pad + h * 0.16f}, {w * 0.5f, h * 0.05f}, base + 1, "",
            h * 0.035f, {0.7f, 0.75f, 0.85f, 1.0f}, ui::TextAlign::Left, {0.0f, 0.0f});

  auto& example = panel.addComponent<league::Example>();
  example.dataTable = &table;
  example.text = &select;
  // May be empty: Example checks it before the call it makes once a cleared table is saved.
  example.MDM = std::move(reloadSchedule);
  // Example's notices appear as a UIMsg enlarged to 760 by 80. The message object and each part of
  // it are checked before they are resized.
  example.notify = [&s](const std::string& line) {
    if (GameObject* o = menus::UIMsg::show(s, line))
      if (auto* m = o->getComponent<menus::UIMsg>()) {
        if (auto* r = o->getComponent<ui::RectPlacement>()) r->size = {760, 80};
        if (m->label) {
          m->label->fontSize = 34;
          if (auto* lr = m->label->getComponent<ui::RectPlacement>()) lr->size = {740, 70};
        }
      }
  };

  // Button centres lie 0.3 w apart, so a width of at most 0.28 w keeps a gap between them: w =
  // 1600 and h = 1000 give 448 wide buttons, 32 apart.
  const Vec2 buttonSize{std::min(w * 0.28f, h * 0.6f), h * 0.12f};
  // Anchors are fractions of the panel, hence the division by h. For h = 1000 this is (50 + 60) /
  // 1000 = 0.11, which puts the buttons' lower edge one pad above the bottom.
  const float by = (pad + buttonSize.y * 0.5f) / h;
  button(s, panel, "ShareButton", {0.2f, by}, buttonSize, base + 5, "Share", {0.12f, 0.62f, 0.35f, 1},
         [&example] { example.OnShareButtonClick(); });
  button(s, panel, "CreditButton", {0.5f, by}, buttonSize, base + 5, "Credit win", {0.18f, 0.44f, 0.84f, 1},
         [&example] { example.writeData(); });
  // The tap is wired whatever the round; resetTable itself refuses unless the round is 11. The
  // grey look set below is only a hint.
  auto& reset = button(s, panel, "ResetButton", {0.8f, by}, buttonSize, base + 5, "New campaign",
                       {0.88f, 0.48f, 0.12f, 1}, [&example] { example.resetTable(); });

  // The round line and the reset button's look follow "Round": a new campaign can only be
  // started once all ten rounds are played.
  auto* resetImage = reset.getComponent<ui::Image>();
  // Finds the caption in the button's "Label" child, so it has to run after button() has built it.
  auto* resetText = reset.getComponentInChildren<ui::Text>();
  s.everyFrame(
      [&s, &roundText, resetImage, resetText]() {
        auto* store = s.engine().service<platform::storage::KeyValueStore>();
        const int round = store ? store->getInt(league::keys::Round, 0) : 0;
        roundText.text = roundLine(round);
        // Must stay the same test as in Example::resetTable, or the button would look open while a
        // tap does nothing.
        const bool open = round == 11;
        resetImage->color = open ? Vec4(0.88f, 0.48f, 0.12f, 1) : Vec4(0.35f, 0.38f, 0.45f, 0.8f);
        resetText->color = open ? Vec4(1, 1, 1, 1) : Vec4(0.7f, 0.72f, 0.78f, 1);
        return false;
      },
      &reset);
}

namespace {
// Kept apart from the panel builder so that a panel inside another screen does not take these
// keys. Without an input service it does nothing.
class BackToMenu : public core::Behaviour {
 public:
  void update() override {
    auto* in = scene().engine().service<platform::input::Input>();
    if (!in) return;
    using platform::input::Key;
    if (in->getKeyDown(Key::Escape) || in->getKeyDown(Key::Backspace) || in->getKeyDown(Key::RightShift))
      ui::ScreenFade::go(scene(), "Menu");
  }
};
}  // namespace

void buildStandingsScene(core::Scene& s) {
  auto& cam = s.createObject("Main Camera");
  cam.setTag("MainCamera");
  cam.addComponent<core::Camera>().clearColor = {0.04f, 0.08f, 0.18f, 1};
  const core::Screen& screen = s.engine().screen();
  auto& panel = s.createObject("tablePanel");
  auto& r = panel.addComponent<ui::RectPlacement>();
  // Largest 1.6 to 1 panel within 90% of both screen sides: 1920x1080 gives min(972, 1080) = 972,
  // so 1555.2 by 972.
  const float h = std::min(float(screen.height) * 0.9f, float(screen.width) * 0.9f / 1.6f);
  r.size = {h * 1.6f, h};
  // Comes after the size is set, because the builder lays out from it. This screen has no schedule
  // to reload, hence the empty function.
  buildStandingsPanel(s, panel, std::function<void()>{});
  panel.addComponent<BackToMenu>();
}

}  // namespace app
