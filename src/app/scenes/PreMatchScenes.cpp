#include "app/scenes/PreMatchScenes.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/scenes/StandingsPanel.h"
#include "app/scenes/UiKit.h"
#include "game/league/Fixtures.h"
#include "game/league/LineupEditor.h"
#include "game/league/SettingsKeys.h"
#include "game/league/SquadData.h"
#include "game/league/matchDataManager.h"
#include "game/match/InGameState_Script.h"
#include "game/menus/AdmobInGame.h"
#include "game/menus/LoadAds.h"
#include "game/menus/LocalizationHelper.h"
#include "game/menus/ScreenActions.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/os/Log.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Resources.h"
#include "platform/ui/DragBoard.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/HitTarget.h"
#include "platform/ui/KeyNavigation.h"
#include "platform/ui/ScreenFade.h"
#include "platform/ui/Tween.h"

namespace app {

namespace core = platform::core;
namespace pui = platform::ui;
using core::GameObject;
using core::Vec2;
using core::Vec4;

namespace {

constexpr const char* kFormations[] = {"4-4-2", "4-5-1", "5-4-1", "3-5-2"};
constexpr int kSeats = 12;  // the substitutes' seats beside the pitch
constexpr Vec2 kCard{140, 42};
constexpr Vec2 kPitch{600, 540};

// The campaign opponents' icons in the order matchDataManager reads them.
const std::vector<std::string>& opponentIcons() {
  static const std::vector<std::string> v = {"Textures/Saudi Arabia", "Textures/Australia", "Textures/China",
                                             "Textures/Oman", "Textures/Japan"};
  return v;
}

// The fixture card of every round, generated: both flags, both names and "Round N".
std::vector<std::string> fixtureCards() {
  std::vector<std::string> v;
  for (int r = 1; r <= league::kRounds; ++r) {
    const league::Round* round = league::roundOf(r);
    std::string vn = "Viet Nam", other(round->opponent);
    v.push_back("ui/fixture/" + (round->vietNamAtHome ? vn : other) + "/" +
                (round->vietNamAtHome ? other : vn) + "/Round " + std::to_string(r));
  }
  return v;
}

league::Teams squadsOf(core::Scene& s) {
  if (auto* res = s.engine().service<platform::storage::Resources>()) try {
      return league::loadTeams(*res);
    } catch (const std::exception& e) {
      platform::os::log(std::string("squad data: ") + e.what());
    }
  return {};
}

// The cards' ids: the shirt numbers of a squad in squad order (every squad numbers its
// players 1 to 23); 1..23 when the squad data is unreadable.
std::vector<std::string> cardIds(const league::Teams& teams, std::string_view nation) {
  std::vector<std::string> ids;
  for (const league::Team& t : teams.NationTeams)
    if (t.nation == nation)
      for (const league::playerInfor& m : t.players) ids.push_back(std::to_string(m.number));
  if (ids.empty())
    for (int i = 1; i <= 23; ++i) ids.push_back(std::to_string(i));
  return ids;
}

// A card's face: the shirt number in the badge, the name beside it, shrunk to fit.
class CardFace : public core::Behaviour {
 public:
  pui::ObjectSettings* card = nullptr;
  pui::RectPlacement* number = nullptr;
  float unit = 1.0f;
  void start() override {
    // The board's own name label keeps the player's name; this one shows it fitted to the card.
    auto& o = scene().createObject("Shown", &card->gameObject());
    o.addComponent<pui::RectPlacement>();
    shown_ = &o.addComponent<pui::Text>();
    layout();
  }
  void lateUpdate() override { layout(); }

 private:
  void layout() {
    if (!card || !card->name || !shown_) return;
    auto* r = shown_->getComponent<pui::RectPlacement>();
    const auto* face = card->getComponent<pui::RectPlacement>();
    const Vec2 size = face->size;
    // The board reorders the cards as they are picked up; the number and name stay on top.
    if (number) number->sortOrder = face->sortOrder + 1;
    r->sortOrder = face->sortOrder + 1;
    r->anchor = {0.0f, 0.5f};
    r->pivot = {0.0f, 0.5f};
    r->offset = {size.x * 0.28f, 0};
    r->size = {size.x * 0.70f, size.y};
    card->name->visible = false;
    shown_->align = pui::TextAlign::Left;
    shown_->color = {0.08f, 0.1f, 0.16f, 1};
    if (laidFor_ == card->name->text && laidWidth_ == r->size.x) return;
    laidFor_ = card->name->text;
    laidWidth_ = r->size.x;
    // A long name goes on two lines, broken at the space nearest its middle; about 0.56 of the
    // font size per letter, so a long line gets a smaller font rather than being clipped.
    std::string text = laidFor_;
    std::size_t longest = letters(text);
    if (longest > 14) {
      std::size_t best = std::string::npos;
      for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == ' ' && (best == std::string::npos || dist(text, i) < dist(text, best))) best = i;
      if (best != std::string::npos) {
        longest = std::max(letters(text.substr(0, best)), letters(text.substr(best + 1)));
        text[best] = '\n';
      }
    }
    const bool twoLines = text.find('\n') != std::string::npos;
    shown_->text = text;
    shown_->fontSize = std::min((twoLines ? 13.0f : 15.0f) * unit,
                                r->size.x / (0.56f * float(std::max<std::size_t>(1, longest))));
  }
  static std::size_t letters(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
  }
  static std::size_t dist(const std::string& s, std::size_t i) {
    const std::size_t l = letters(s.substr(0, i)), rest = letters(s.substr(i + 1));
    return l > rest ? l - rest : rest - l;
  }
  pui::Text* shown_ = nullptr;
  std::string laidFor_;
  float laidWidth_ = -1;
};

// Two taps swap two cards: the first picks a card (it lights up), the second puts it where the
// other one is. With the keys (a controller's D-pad and A) this is how a lineup is changed; with
// a finger it is the same as dragging one onto the other. A tap that ends a drag picks nothing.
class SwapByTaps : public core::Behaviour {
 public:
  pui::DragDropManager* board = nullptr;
  Vec4 pickedColor{1.0f, 0.85f, 0.25f, 1.0f};

  void attach(pui::ObjectSettings& card) {
    auto* hit = card.getComponent<pui::HitTarget>();
    hit->focusable = true;
    auto press = hit->onPress;
    auto drag = hit->onDrag;
    hit->onPress = [this, press](Vec2 p) {
      moved_ = false;
      if (press) press(p);
    };
    hit->onDrag = [this, drag](Vec2 p, Vec2 d) {
      if (d.x != 0 || d.y != 0) moved_ = true;
      if (drag) drag(p, d);
    };
    hit->onTap = [this, &card](Vec2) {
      if (moved_) {
        moved_ = false;
        pick(nullptr);
        return;
      }
      tapped(card);
    };
  }

 private:
  void tapped(pui::ObjectSettings& card) {
    if (!picked_) return pick(&card);
    pui::ObjectSettings* first = picked_;
    pick(nullptr);
    if (first == &card || !board || !card.panel()) return;
    board->dropOn(*first, card.panel());
  }
  void pick(pui::ObjectSettings* card) {
    if (picked_)
      if (auto* img = picked_->getComponent<pui::Image>()) img->color = {1, 1, 1, 1};
    picked_ = card;
    if (picked_)
      if (auto* img = picked_->getComponent<pui::Image>()) img->color = pickedColor;
  }
  pui::ObjectSettings* picked_ = nullptr;
  bool moved_ = false;
};

// Which of the screen's layers takes the buttons: the base, or a panel slid over it.
class PreMatchScreen : public core::Behaviour {
 public:
  menus::LoadAds* ads = nullptr;
  GameObject* matchPanel = nullptr;
  GameObject* tablePanel = nullptr;
  GameObject* base = nullptr;
  float matchHome = 0, tableHome = 0;  // the panels' offsets while out of sight
  bool online = false;
  // The keys' first stop on each layer: the base, the lineup panel, the standings panel.
  pui::KeyNavigation* nav = nullptr;
  pui::HitTarget *baseFirst = nullptr, *matchFirst = nullptr, *tableFirst = nullptr;

  void showMatch() {
    if (!matchPanel || shown_ == matchPanel) return;
    shown_ = matchPanel;
    ads->ContinueX();
    setBase(false);
    firstStop(matchFirst);
  }
  void showTable() {
    if (!tablePanel || shown_ == tablePanel) return;
    shown_ = tablePanel;
    ads->Continue();
    setBase(false);
    firstStop(tableFirst);
  }
  void back() {
    if (shown_ && !online) {
      pui::Tween::Options o;
      o.duration = 0.3f;
      o.ease = pui::Ease::QuadInOut;
      pui::Tween::start(*shown_, pui::Tween::Property::OffsetX, shown_ == matchPanel ? matchHome : tableHome,
                        o);
      shown_ = nullptr;
      setBase(true);
      firstStop(baseFirst);
      return;
    }
    pui::ScreenFade::go(scene(), "Menu");
  }
  GameObject* shown() const { return shown_; }
  void start() override {
    setBase(!shown_);
    firstStop(shown_ ? matchFirst : baseFirst);
    started_ = true;
  }

 private:
  // A person moving with the keys goes on from the new layer's main button; with a finger the
  // focus frame stays hidden until a key is pressed.
  void firstStop(pui::HitTarget* t) {
    if (!nav) return;
    nav->first = t;
    auto* in = scene().engine().service<platform::input::Input>();
    const bool keys = in && in->lastDevice() != platform::input::Device::Touch;
    nav->focus(keys && started_ ? t : nullptr);
  }
  bool started_ = false;
  void setBase(bool on) {
    if (!base) return;
    for (pui::HitTarget* t : base->getComponentsInChildren<pui::HitTarget>(true)) t->interactable = on;
  }
  GameObject* shown_ = nullptr;
};

// Four formation boards under `panel`, each a pitch with eleven position panels, the seats
// and one card per squad player; returns the boards in formation order.
std::vector<GameObject*> buildBoards(kit::Kit& k, GameObject& panel, Vec2 pitchAt, Vec2 benchAt,
                                     const std::vector<std::string>& ids, int order) {
  std::vector<GameObject*> boards;
  for (int b = 0; b < 4; ++b) {
    auto& board = k.rect(kFormations[b], &panel, {0.5f, 0.5f}, {0, 0}, k.screen, order);
    auto& ddm = k.rect("DDM", &board, {0.5f, 0.5f}, {0, 0}, k.screen, order);
    auto& manager = ddm.addComponent<pui::DragDropManager>();
    manager.TargetPlatform = pui::DragDropManager::Platform::Mobile;
    k.image("Pitch", &ddm, {0.5f, 0.5f}, pitchAt, kPitch, order + 1, "ui/pitch_half");

    std::vector<Vec2> spots;
    for (Vec2 p : formationLayout(kFormations[b]))
      spots.push_back(pitchAt + Vec2((p.x - 0.5f) * kPitch.x, (p.y - 0.5f) * kPitch.y));
    for (int i = 0; i < kSeats; ++i)
      spots.push_back(benchAt + Vec2(float(i % 2) * (kCard.x + 14) - (kCard.x + 14) * 0.5f,
                                     -float(i / 2) * (kCard.y + 12)));
    for (std::size_t i = 0; i < spots.size(); ++i) {
      const bool seat = i >= std::size_t(league::kLineupPositions);
      auto& p = k.image("Panel " + std::to_string(i), &ddm, {0.5f, 0.5f}, spots[i], kCard + Vec2(6, 6),
                        order + 2, "ui/seat", seat ? Vec4(1, 1, 1, 0.6f) : Vec4(1, 1, 1, 1));
      auto& ps = p.gameObject().addComponent<pui::PanelSettings>();
      ps.Id = (seat ? "Seat" : "Position") + std::to_string(i);
      manager.AllPanels.push_back(&ps);
    }
    // Cards in drawing order fill the panels in order: the first eleven start the match.
    for (std::size_t i = 0; i < ids.size(); ++i) {
      Vec2 at = i < spots.size() ? spots[i] : benchAt;
      auto& face = k.image("Card " + ids[i], &ddm, {0.5f, 0.5f}, at, kCard, order + 10, "ui/player_card");
      auto& card = face.gameObject().addComponent<pui::ObjectSettings>();
      card.Id = ids[i];
      card.SwitchObjects = true;  // a card dropped on a taken position swaps places with it
      card.name->text = "Player " + ids[i];
      auto& number = k.text("Number", &face.gameObject(), {0.0f, 0.5f}, {kCard.y * 0.5f, 0},
                            {kCard.y, kCard.y}, order + 11, ids[i], 18, {1, 1, 1, 1});
      auto& f = face.gameObject().addComponent<CardFace>();
      f.card = &card;
      f.number = number.getComponent<pui::RectPlacement>();
      f.unit = k.u;
      manager.AllObjects.push_back(&card);
    }
    auto& taps = ddm.addComponent<SwapByTaps>();
    taps.board = &manager;
    for (pui::ObjectSettings* c : manager.AllObjects) taps.attach(*c);
    board.setActive(b == 0);
    boards.push_back(&board);
  }
  return boards;
}

pui::Dropdown& dropdown(kit::Kit& k, GameObject* parent, const char* name, Vec2 offset, Vec2 size,
                        int order) {
  auto& o = k.rect(name, parent, {0.5f, 0.5f}, offset, size, order);
  auto& d = o.addComponent<pui::Dropdown>();
  d.itemHeight = 40 * k.u;
  d.fontSize = 22 * k.u;
  return d;
}

// The lineup panel: boards, the formation choice and the play button. `rightX` is the
// design x of the right-hand column.
struct LineupParts {
  std::vector<GameObject*> boards;
  pui::Dropdown* formation = nullptr;
  pui::Text* info = nullptr;
};

LineupParts buildLineup(kit::Kit& k, GameObject& panel, const std::vector<std::string>& ids, float left,
                        int order) {
  LineupParts parts;
  const Vec2 pitchAt{left + kPitch.x * 0.5f, -10};
  const Vec2 benchAt{left + kPitch.x + 30 + kCard.x + 7, 150};
  k.text("BenchTitle", &panel, {0.5f, 0.5f}, benchAt + Vec2(0, 56), {320, 36}, order + 1, "SUBSTITUTES", 20,
         {0.85f, 0.9f, 1, 0.8f});
  parts.boards = buildBoards(k, panel, pitchAt, benchAt, ids, order);
  k.text("Hint", &panel, {0.5f, 0.5f}, benchAt + Vec2(0, -6 * (kCard.y + 12) - 10), {330, 60}, order + 1,
         "Drag a card onto a position\nto swap the two players", 16, {0.85f, 0.9f, 1, 0.7f});
  return parts;
}

// After round ten there is no fixture left: the table's new-campaign button starts again.
void playRound(menus::LoadAds& la) {
  auto* store = la.scene().engine().service<platform::storage::KeyValueStore>();
  if (store && store->getInt(league::keys::Round, 0) > league::kRounds) {
    menus::showNotice(la.scene(), "All ten rounds are played: TABLE starts a new campaign");
    return;
  }
  la.Play();
}

void fillFormations(pui::Dropdown& d) {
  d.clearOptions();
  for (const char* f : kFormations) d.addOption({f, ""});
  d.setValue(0);
}

}  // namespace

std::vector<Vec2> formationLayout(std::string_view formation) {
  const match::InGameState_Script tables;
  const std::vector<Vec2>* t = nullptr;
  if (formation == "4-4-2") t = &tables.infor_442;
  if (formation == "4-5-1") t = &tables.infor_451;
  if (formation == "5-4-1") t = &tables.infor_541;
  if (formation == "3-5-2") t = &tables.infor_352;
  if (!t) return {};
  // Lines: the slots' depths (z) from our goal, a depth within 8 m of the line before joining it.
  std::vector<float> depths;
  for (Vec2 p : *t) depths.push_back(p.y);
  std::sort(depths.begin(), depths.end());
  std::vector<float> lines;
  for (float z : depths)
    if (lines.empty() || z - lines.back() > 8.0f) lines.push_back(z);
  auto lineOf = [&](float z) {
    int best = 0;
    for (int i = 0; i < int(lines.size()); ++i)
      if (lines[std::size_t(i)] <= z + 0.01f) best = i;
    return best;
  };
  std::vector<Vec2> out(t->size() + 1);
  out[0] = {0.13f, 0.5f};
  const int n = int(lines.size());
  for (int l = 0; l < n; ++l) {
    std::vector<int> members;
    for (int i = 0; i < int(t->size()); ++i)
      if (lineOf((*t)[std::size_t(i)].y) == l) members.push_back(i);
    // Across the pitch: negative x at the top, as a player running to the right sees it.
    std::stable_sort(members.begin(), members.end(),
                     [&](int a, int b) { return (*t)[std::size_t(a)].x < (*t)[std::size_t(b)].x; });
    const float x = n == 1 ? 0.6f : 0.345f + 0.495f * float(l) / float(n - 1);
    for (std::size_t k = 0; k < members.size(); ++k)
      out[std::size_t(members[k]) + 1] = {x, 1.0f - float(k + 1) / float(members.size() + 1)};
  }
  return out;
}

void buildSelectTeam(core::Scene& s) {
  kit::Kit k(s);
  k.background(0.3f);
  const float W = k.screen.x;
  const float left = -std::min(W * 0.5f - 20, 620.0f);  // the content's left edge, centred
  const league::Teams teams = squadsOf(s);

  auto& ads = s.createObject("Ads").addComponent<menus::AdmobInGame>();
  auto& canvas = k.screenPanel("Canvas", nullptr, 0);
  auto& base = k.rect("Base", &canvas, {0.5f, 0.5f}, {0, 0}, k.screen, 0);

  // The standings come first in scene order: on the very first visit they create the table
  // and round 1 before the schedule reads "Round".
  auto mdmRef = std::make_shared<league::matchDataManager*>(nullptr);
  auto& tablePanel = k.screenPanel("tablePanel", nullptr, 200);
  tablePanel.getComponent<pui::RectPlacement>()->offset.x = -W * k.u;
  auto& tableShade =
      k.image("Shade", &tablePanel, {0.5f, 0.5f}, {0, 0}, k.screen, 200, "", {0.03f, 0.06f, 0.11f, 1.0f});
  tableShade.gameObject().addComponent<pui::HitTarget>();  // the layer under it takes no touches
  auto& table = k.rect("Standings", &tablePanel, {0.5f, 0.5f}, {0, -10}, {1000, 600}, 210);
  buildStandingsPanel(s, table, [mdmRef] {
    if (*mdmRef) (*mdmRef)->loadData();
  });
  // The panel's buttons are reached by the keys too.
  for (const char* b : {"ShareButton", "CreditButton", "ResetButton"})
    if (auto* o = table.transform().find(b))
      if (auto* hit = o->gameObject().getComponent<pui::HitTarget>()) hit->focusable = true;

  // The schedule: fixture card, opponent's flag and players.
  auto& mdmObj = s.createObject("matchDataManager");
  auto& mdm = mdmObj.addComponent<league::matchDataManager>();
  *mdmRef = &mdm;
  mdm.icons = opponentIcons();
  mdm.schedules = fixtureCards();
  auto& roundTitle = k.text("RoundTitle", &base, {0.5f, 0.5f}, {left + 20, 300}, {700, 56}, 10, "", 40,
                            kit::kGold, pui::TextAlign::Left, {0, 0.5f});
  mdm.schedule = &k.image("Schedule", &base, {0.5f, 0.5f}, {left + 330, 40}, {640, 320}, 10, "");
  const float oppX = left + 720;
  mdm.awayIcon = &k.image("AwayIcon", &base, {0.5f, 0.5f}, {oppX + 48, 236}, {96, 64}, 10, "");
  auto& oppName = k.text("Opponent", &base, {0.5f, 0.5f}, {oppX + 112, 236}, {380, 44}, 10, "", 30,
                         {1, 1, 1, 1}, pui::TextAlign::Left, {0, 0.5f});
  k.image("OpponentBack", &base, {0.5f, 0.5f}, {oppX + 250, 4}, {500, 400}, 9, "ui/panel", kit::kPanel);
  for (int i = 0; i < league::kLineupPositions; ++i) {
    const float y = 180 - float(i) * 32;
    k.text("No", &base, {0.5f, 0.5f}, {oppX + 40, y}, {50, 30}, 10, std::to_string(i + 1), 20, kit::kGold);
    mdm.playersOther.push_back(&k.text("Player " + std::to_string(i + 1), &base, {0.5f, 0.5f}, {oppX + 76, y},
                                       {400, 30}, 10, std::to_string(i + 1), 20, {1, 1, 1, 0.92f},
                                       pui::TextAlign::Left, {0, 0.5f}));
  }
  s.everyFrame(
      [&s, &roundTitle, &oppName, &mdm] {
        auto* store = s.engine().service<platform::storage::KeyValueStore>();
        const int r = store ? store->getInt(league::keys::Round, 0) : 0;
        roundTitle.text =
            r > league::kRounds ? "CAMPAIGN COMPLETE" : "ROUND " + std::to_string(std::max(1, r)) + " OF 10";
        oppName.text = mdm.opponent();
        return false;
      },
      &base);

  // The lineup panel, out of sight to the right until LINEUP slides it in.
  auto& matchPanel = k.screenPanel("matchPanel", nullptr, 100);
  matchPanel.getComponent<pui::RectPlacement>()->offset.x = W * k.u;
  auto& matchShade =
      k.image("Shade", &matchPanel, {0.5f, 0.5f}, {0, 0}, k.screen, 100, "", {0.03f, 0.06f, 0.11f, 1.0f});
  matchShade.gameObject().addComponent<pui::HitTarget>();
  LineupParts lineup = buildLineup(k, matchPanel, cardIds(teams, "Viet Nam"), left, 110);
  mdm.tactics = lineup.boards;

  auto& la = s.createObject("LoadAds").addComponent<menus::LoadAds>();
  la.initAds = &ads;
  la.MDM = &mdm;
  la.matchPanel = &matchPanel;
  la.tablePanel = &tablePanel;
  const float rightX = left + kPitch.x + 30 + 2 * kCard.x + 14 + 30;
  const float colX = std::min(rightX + 140, W * 0.5f - 150);
  k.text("LineupTitle", &matchPanel, {0.5f, 0.5f}, {colX, 300}, {280, 44}, 120, "LINEUP", 34, kit::kGold);
  k.text("FormationLabel", &matchPanel, {0.5f, 0.5f}, {colX, 240}, {280, 30}, 120, "Formation", 20,
         {0.85f, 0.9f, 1, 0.8f});
  pui::Dropdown& formation = dropdown(k, &matchPanel, "FormationDropdown", {colX, 196}, {240, 50}, 400);
  fillFormations(formation);
  la.labelDropdown = formation.caption();
  la.info =
      &k.text("Info", &matchPanel, {0.5f, 0.5f}, {colX, 130}, {280, 60}, 120, "4-4-2", 44, {1, 1, 1, 1});
  formation.onChanged = [&la](int) { la.selectTacticsVN(); };

  auto& screen = s.createObject("Screen").addComponent<PreMatchScreen>();
  screen.ads = &la;
  screen.matchPanel = &matchPanel;
  screen.tablePanel = &tablePanel;
  screen.base = &base;
  screen.matchHome = W * k.u;
  screen.tableHome = -W * k.u;
  screen.matchFirst = k.button(
                           "PlayLineup", &matchPanel, {0.5f, 0.5f}, {colX, -200}, {240, 84}, 120, "PLAY",
                           kit::kGreen, [&la] { playRound(la); }, 36)
                          .getComponent<pui::HitTarget>();
  k.button(
      "Back", &matchPanel, {0.5f, 0.5f}, {colX, -290}, {240, 56}, 120, "BACK", kit::kSlate,
      [&screen] { screen.back(); }, 22);
  screen.tableFirst = k.button(
                           "Back", &tablePanel, {0.5f, 0.5f}, {0, -330}, {240, 50}, 220, "BACK", kit::kSlate,
                           [&screen] { screen.back(); }, 22)
                          .getComponent<pui::HitTarget>();

  // The base's buttons.
  const float by = -300;
  k.button(
      "Menu", &base, {0.5f, 0.5f}, {left + 100, by}, {180, 60}, 20, "MENU", kit::kSlate,
      [&screen] { screen.back(); }, 22);
  k.button(
      "Table", &base, {0.5f, 0.5f}, {left + 310, by}, {200, 60}, 20, "TABLE", kit::kBlue,
      [&screen] { screen.showTable(); }, 24);
  k.button(
      "Lineup", &base, {0.5f, 0.5f}, {left + 530, by}, {200, 60}, 20, "LINEUP", kit::kBlue,
      [&screen] { screen.showMatch(); }, 24);
  screen.baseFirst = k.button(
                          "Play", &base, {0.5f, 0.5f}, {left + 790, by}, {260, 76}, 20, "PLAY", kit::kGreen,
                          [&la] { playRound(la); }, 34)
                         .getComponent<pui::HitTarget>();
  k.button(
      "PrivacyPolicy", &base, {0.5f, 0.5f}, {-left - 250, 304}, {150, 44}, 20, "PRIVACY", kit::kSlate,
      [&la] { la.PrivacyPolicy(); }, 18);
  k.button(
      "Exit", &base, {0.5f, 0.5f}, {-left - 80, 304}, {150, 44}, 20, "EXIT", kit::kRed, [&la] { la.Exit(); },
      18);

  // Offline the formation choice names the cards after Viet Nam's squad: the default choice
  // does the same once the schedule has started.
  struct FirstChoice : core::Behaviour {
    menus::LoadAds* ads = nullptr;
    void start() override { ads->selectTacticsVN(); }
  };
  s.createObject("FirstChoice").addComponent<FirstChoice>().ads = &la;

  auto& nav = s.createObject("Navigation").addComponent<pui::KeyNavigation>();
  nav.onBack = [&screen] { screen.back(); };
  screen.nav = &nav;
}

void buildSettingTeam(core::Scene& s, const RoomPanelBuilder& fillRoomPanel) {
  kit::Kit k(s);
  k.background(0.3f);
  const float W = k.screen.x;
  const float left = -std::min(W * 0.5f - 20, 620.0f);
  const league::Teams teams = squadsOf(s);
  // This is the online screen however it was reached (the menu stores the same).
  if (auto* store = s.engine().service<platform::storage::KeyValueStore>())
    store->setInt(league::keys::Multi, 1);

  auto& ads = s.createObject("Ads").addComponent<menus::AdmobInGame>();
  auto& mdmObj = s.createObject("matchDataManager");
  auto& mdm = mdmObj.addComponent<league::matchDataManager>();

  auto& matchPanel = k.screenPanel("matchPanel", nullptr, 100);
  LineupParts lineup = buildLineup(k, matchPanel, cardIds(teams, "Brazil"), left, 110);
  mdm.tactics = lineup.boards;

  const float rightX = left + kPitch.x + 30 + 2 * kCard.x + 14 + 30;
  const float colX = std::min(rightX + 140, W * 0.5f - 150);
  k.text("Title", &matchPanel, {0.5f, 0.5f}, {colX, 310}, {280, 44}, 120, "ONLINE MATCH", 30, kit::kGold);

  // The nation: its flag over the drop-down of every squad's flag, filled as the screen starts
  // (before the controller, which shows the chosen nation's flag then).
  pui::Dropdown& nation = dropdown(k, &matchPanel, "NationDropdown", {colX, 180}, {260, 50}, 420);
  auto& loc = nation.gameObject().addComponent<menus::LocalizationHelper>();
  loc.dropDown = &nation;
  // Brazil first: the screen starts with it chosen.
  loc.flags.push_back("flag.Brazil");
  for (const league::Team& t : teams.NationTeams)
    if (t.nation != "Brazil") loc.flags.push_back("flag." + t.nation);
  auto& la = s.createObject("LoadAds").addComponent<menus::LoadAds>();
  la.initAds = &ads;
  la.MDM = &mdm;
  la.matchPanel = &matchPanel;
  la.teamIcon = &k.image("TeamIcon", &matchPanel, {0.5f, 0.5f}, {colX, 244}, {96, 64}, 120, "flag.Brazil");
  la.nationIcon = &k.image("NationIcon", &matchPanel, {0.5f, 0.5f}, {colX + 60, 250}, {144, 96}, 120, "");
  la.nationIcon->visible = false;  // the team icon shows the same flag; kept for the controller
  la.seclectDropdown = nation.caption();
  la.selectIcon = nation.icon();
  nation.onChanged = [&la](int) { la.selectTeam(); };

  k.text("FormationLabel", &matchPanel, {0.5f, 0.5f}, {colX, 120}, {280, 30}, 120, "Formation", 20,
         {0.85f, 0.9f, 1, 0.8f});
  pui::Dropdown& formation = dropdown(k, &matchPanel, "FormationDropdown", {colX, 78}, {240, 50}, 400);
  fillFormations(formation);
  la.labelDropdown = formation.caption();
  la.info = &k.text("Info", &matchPanel, {0.5f, 0.5f}, {colX, 20}, {280, 50}, 120, "4-4-2", 36, {1, 1, 1, 1});
  formation.onChanged = [&la](int) { la.selectTactics(); };

  auto& playOnline = k.button(
      "PlayOnline", &matchPanel, {0.5f, 0.5f}, {colX, -170}, {240, 84}, 120, "PLAY ONLINE", kit::kGreen,
      [&la] { la.PlayMulti(); }, 30);
  auto& screen = s.createObject("Screen").addComponent<PreMatchScreen>();
  screen.ads = &la;
  screen.online = true;
  k.button(
      "Back", &matchPanel, {0.5f, 0.5f}, {colX, -260}, {240, 56}, 120, "BACK", kit::kSlate,
      [&screen] { screen.back(); }, 22);
  k.button(
      "PrivacyPolicy", &matchPanel, {0.5f, 0.5f}, {colX - 64, -326}, {120, 40}, 120, "PRIVACY", kit::kSlate,
      [&la] { la.PrivacyPolicy(); }, 16);
  k.button(
      "Exit", &matchPanel, {0.5f, 0.5f}, {colX + 64, -326}, {120, 40}, 120, "EXIT", kit::kRed,
      [&la] { la.Exit(); }, 16);

  // The waiting window's panel: over everything, hidden until PlayMulti.
  auto& roomPanel = k.screenPanel("roomPanel", nullptr, 1000);
  la.roomPanel = &roomPanel;
  if (fillRoomPanel) fillRoomPanel(s, roomPanel);
  roomPanel.setActive(false);

  auto& nav = s.createObject("Navigation").addComponent<pui::KeyNavigation>();
  nav.first = playOnline.getComponent<pui::HitTarget>();
  nav.onBack = [&screen, &roomPanel] {
    // The waiting window has its own way out; the screen's back waits until it is closed.
    if (!roomPanel.activeSelf()) screen.back();
  };
}

}  // namespace app
