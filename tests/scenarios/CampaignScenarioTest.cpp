// The offline campaign's screens, headless, driven by a scripted finger (and keys) on the
// real scenes: title, menu, pre-match screen with its lineup boards and standings, the match,
// and the online pre-match screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "ScreenPlayer.h"
#include "TempFolder.h"
#include "app/scenes/Bootstrap.h"
#include "app/scenes/MenuScenes.h"
#include "game/league/Ranking.h"
#include "game/league/SettingsKeys.h"
#include "game/league/SquadData.h"
#include "game/league/lineUps.h"
#include "game/league/matchDataManager.h"
#include "game/match/ControlHint.h"
#include "game/match/InGameState_Script.h"
#include "game/menus/UIMsg.h"
#include "game/players/Player_Script.h"
#include "platform/os/Log.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/ui/DragBoard.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Elements.h"
#include "platform/ui/HitTarget.h"
#include "platform/ui/KeyNavigation.h"

namespace {

namespace core = platform::core;
namespace keys = league::keys;
using platform::input::Key;

struct CampaignScreens : ::testing::Test {
  testutil::TempFolder dir;
  std::unique_ptr<app::Bootstrap> boot;
  std::unique_ptr<sim::ScreenPlayer> player;

  void SetUp() override {
    platform::os::Log::setEcho(false);
    const char* assets = std::getenv("ELEVEN_ASSETS");
    boot = std::make_unique<app::Bootstrap>(app::BootstrapOptions{dir.path(), assets ? assets : "", 5});
    boot->ads().enabled = false;
    player = std::make_unique<sim::ScreenPlayer>(*boot);
  }
  platform::storage::KeyValueStore& store() { return boot->store(); }
  core::Scene& scene() { return *boot->engine().scene(); }
  void open(const char* name) {
    ASSERT_TRUE(boot->engine().loadSceneNow(name));
    player->frames(3);
  }
  std::vector<league::team> standings() { return league::Ranking(boot->dataFolder()).Read(); }
  platform::ui::DragDropManager& board(const std::string& formation) {
    core::GameObject* o = scene().find("matchPanel/" + formation + "/DDM");
    EXPECT_TRUE(o) << formation;
    return *o->getComponent<platform::ui::DragDropManager>();
  }
  std::string text(const std::string& path) {
    core::GameObject* o = scene().find(path);
    auto* t = o ? o->getComponent<platform::ui::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  std::string sprite(const std::string& path) {
    core::GameObject* o = scene().find(path);
    auto* i = o ? o->getComponent<platform::ui::Image>() : nullptr;
    return i ? i->sprite : "<none>";
  }
  const league::Team& squad(const std::string& nation) {
    static league::Teams teams = league::loadTeams(boot->resources());
    for (const auto& t : teams.NationTeams)
      if (t.nation == nation) return t;
    throw std::runtime_error("no squad " + nation);
  }
  std::string nameOf(const std::string& nation, int number) {
    for (const auto& m : squad(nation).players)
      if (m.number == number) return m.name;
    return "?";
  }
  // From the menu into the pre-match screen's lineup panel.
  void openLineup() {
    open("Select_Team");
    ASSERT_TRUE(player->tap("Canvas/Base/Lineup"));
    player->frames(40);
  }
  std::string cardOnPanel(platform::ui::DragDropManager& m, int panel) {
    return m.IdManager[std::size_t(panel)];
  }
  void dragCardToPanel(platform::ui::DragDropManager& m, const std::string& cardId, int panel) {
    const core::Vec2 to = centre(m.AllPanels[std::size_t(panel)]->gameObject());
    for (auto* c : m.AllObjects)
      if (c->Id == cardId) player->drag(c->position(), to);
  }
  core::Vec2 centre(core::GameObject& o) {
    auto r = o.getComponent<platform::ui::RectPlacement>()->screenRect(boot->engine().screen());
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
  }
};

// The title stays six seconds, the menu's match button opens round 1 of a new campaign: the
// standings are created, the fixture, the opponent's names and our squad's cards are shown.
TEST_F(CampaignScreens, TitleMenuAndTheFirstVisit) {
  open(app::kStartScene);
  for (int i = 0; i < int(5.8f / sim::ScreenPlayer::kDt); ++i) player->frame();
  EXPECT_EQ(player->sceneName(), app::kStartScene);
  ASSERT_TRUE(player->waitForScene("Menu", 1.0f));
  ASSERT_TRUE(player->tap("Canvas/Match"));
  ASSERT_TRUE(player->waitForScene("Select_Team", 3.0f));
  EXPECT_EQ(store().getInt(keys::Multi, -1), 0);

  EXPECT_EQ(store().getInt(keys::Round, 0), 1);
  auto table = standings();
  ASSERT_EQ(table.size(), 6u);
  for (const auto& t : table) EXPECT_EQ(t.matchs, 0) << t.name.value_or("(null)");
  EXPECT_EQ(store().getString(keys::Local), "Saudi Arabia");
  EXPECT_EQ(store().getString(keys::Visit), "Viet Nam");
  EXPECT_EQ(sprite("Canvas/Base/Schedule"), "ui/fixture/Saudi Arabia/Viet Nam/Round 1");
  EXPECT_EQ(sprite("Canvas/Base/AwayIcon"), "Textures/Saudi Arabia");
  EXPECT_EQ(text("Canvas/Base/Player 1"), nameOf("Saudi Arabia", 1));
  EXPECT_EQ(text("Canvas/Base/Player 10"), nameOf("Saudi Arabia", 10));
  EXPECT_EQ(text("Canvas/Base/RoundTitle"), "ROUND 1 OF 10");

  auto& m = board("4-4-2");
  ASSERT_GE(m.IdManager.size(), 11u);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(cardOnPanel(m, i), std::to_string(i + 1));
  EXPECT_EQ(m.AllObjects[6]->name->text, nameOf("Viet Nam", 7));
  // Only one board at a time.
  EXPECT_EQ(scene().find("matchPanel/4-5-1"), nullptr);
}

TEST_F(CampaignScreens, RoundSixShowsItsFixture) {
  open("Select_Team");  // creates the campaign
  store().setInt(keys::Round, 6);
  open("Select_Team");
  EXPECT_EQ(store().getString(keys::Local), "Viet Nam");
  EXPECT_EQ(store().getString(keys::Visit), "Saudi Arabia");
  EXPECT_EQ(sprite("Canvas/Base/Schedule"), "ui/fixture/Viet Nam/Saudi Arabia/Round 6");
  EXPECT_EQ(sprite("Canvas/Base/AwayIcon"), "Textures/Saudi Arabia");
  EXPECT_EQ(text("Canvas/Base/RoundTitle"), "ROUND 6 OF 10");
}

// A card dragged from panel 3 onto panel 7 swaps the two, and the match plays them there.
TEST_F(CampaignScreens, ADraggedCardIsThePlayerWhoStartsThere) {
  openLineup();
  auto& m = board("4-4-2");
  dragCardToPanel(m, "4", 7);
  EXPECT_EQ(cardOnPanel(m, 3), "8");
  EXPECT_EQ(cardOnPanel(m, 7), "4");
  // A substitute dropped on a position swaps with the starter, who takes the seat.
  dragCardToPanel(m, "15", 10);
  EXPECT_EQ(cardOnPanel(m, 10), "15");
  EXPECT_EQ(cardOnPanel(m, 14), "11");
  // Let go outside every panel, a card goes back where it was.
  {
    core::Vec2 from;
    for (auto* c : m.AllObjects)
      if (c->Id == "2") from = c->position();
    player->drag(from, {5, 5});
    EXPECT_EQ(cardOnPanel(m, 1), "2");
  }

  ASSERT_TRUE(player->tap("matchPanel/PlayLineup"));
  ASSERT_TRUE(player->waitForScene("Football_match", 3.0f));
  auto lineups = league::lineUps(boot->dataFolder()).read();
  ASSERT_EQ(lineups.size(), 1u);
  EXPECT_EQ(lineups[0].playerNums, (std::vector<std::int32_t>{1, 2, 3, 8, 5, 6, 7, 4, 9, 10, 15}));
  auto* game = scene().findWithTag("MainCamera")->getComponent<match::InGameState_Script>();
  ASSERT_TRUE(game);
  player->frames(2);
  auto nameAt = [&](int slot) {
    return game->players[std::size_t(slot - 1)]->getComponent<players::Player_Script>()->Name;
  };
  EXPECT_EQ(nameAt(3), nameOf("Viet Nam", 8));
  EXPECT_EQ(nameAt(7), nameOf("Viet Nam", 4));
  EXPECT_EQ(nameAt(10), nameOf("Viet Nam", 15));
}

// Two taps swap two cards (what the keys and a controller's A do), and a drag picks nothing.
TEST_F(CampaignScreens, TwoTapsOrTwoKeyPressesSwapTwoCards) {
  openLineup();
  auto& m = board("4-4-2");
  auto card = [&](const std::string& id) -> core::GameObject& {
    for (auto* c : m.AllObjects)
      if (c->Id == id) return c->gameObject();
    throw std::runtime_error("no card " + id);
  };
  ASSERT_TRUE(player->tap(card("4")));
  ASSERT_TRUE(player->tap(card("16")));
  EXPECT_EQ(cardOnPanel(m, 3), "16");
  EXPECT_EQ(cardOnPanel(m, 15), "4");

  dragCardToPanel(m, "2", 5);  // a drag swaps, and leaves no card picked
  EXPECT_EQ(cardOnPanel(m, 5), "2");
  EXPECT_EQ(cardOnPanel(m, 1), "6");
  ASSERT_TRUE(player->tap(card("6")));
  ASSERT_TRUE(player->tap(card("7")));
  EXPECT_EQ(cardOnPanel(m, 1), "7");
  EXPECT_EQ(cardOnPanel(m, 6), "6");

  auto* nav = scene().findObjectOfType<platform::ui::KeyNavigation>();
  ASSERT_TRUE(nav);
  for (const char* id : {"1", "12"}) {
    nav->focus(card(id).getComponent<platform::ui::HitTarget>());
    player->press(Key::Return);
  }
  EXPECT_EQ(cardOnPanel(m, 0), "12");
  EXPECT_EQ(cardOnPanel(m, 11), "1");
}

TEST_F(CampaignScreens, TheFormationChoiceSwitchesTheBoardAndTheMatch) {
  openLineup();
  auto* dd = scene().find("matchPanel/FormationDropdown")->getComponent<platform::ui::Dropdown>();
  ASSERT_TRUE(player->tap(dd->gameObject()));
  ASSERT_TRUE(dd->isOpen());
  ASSERT_TRUE(player->tap(*dd->items()[2]));  // "5-4-1"
  EXPECT_EQ(store().getString(keys::Information), "5-4-1");
  EXPECT_EQ(text("matchPanel/Info"), "5-4-1");
  EXPECT_EQ(scene().find("matchPanel/4-4-2"), nullptr);
  auto& m = board("5-4-1");
  player->frames(2);
  EXPECT_EQ(m.AllObjects[0]->name->text, nameOf("Viet Nam", 1));
  EXPECT_EQ(cardOnPanel(m, 10), "11");
}

// A position without a player keeps the user on the screen, and a banner says why.
TEST_F(CampaignScreens, AnEmptyPositionBlocksPlayWithABanner) {
  openLineup();
  auto& m = board("4-4-2");
  for (auto* c : m.AllObjects)
    if (c->Id == "4") c->SwitchObjects = false;  // sends the card it lands on back home
  dragCardToPanel(m, "4", 7);
  ASSERT_EQ(cardOnPanel(m, 3), "");
  ASSERT_TRUE(player->tap("matchPanel/PlayLineup"));
  player->frames(30);
  EXPECT_EQ(player->sceneName(), "Select_Team");
  EXPECT_TRUE(boot->engine().pendingScene().empty());
  core::GameObject* banner = scene().find("UIMsg");
  ASSERT_TRUE(banner);
  auto* msg = banner->getComponent<menus::UIMsg>();
  ASSERT_TRUE(msg && msg->label);
  EXPECT_EQ(msg->label->text, "Every position needs a player");
  EXPECT_TRUE(league::lineUps(boot->dataFolder()).read().empty());
}

// Menu → pre-match screen → the match, played to its end by the user bot → back at the
// pre-match screen with the next round and the result in the table.
TEST_F(CampaignScreens, ARoundPlayedComesBackToTheNextRound) {
  sim::letTheBotPlay(boot->engine());
  open("Menu");
  ASSERT_TRUE(player->tap("Canvas/Match"));
  ASSERT_TRUE(player->waitForScene("Select_Team", 3.0f));
  ASSERT_TRUE(player->tap("Canvas/Base/Play"));
  ASSERT_TRUE(player->waitForScene("Football_match", 3.0f));
  core::Scene* match = &scene();
  int frames = 0;
  while (&scene() == match && boot->engine().pendingScene().empty() && frames < 60 * 1800) {
    player->frame();
    ++frames;
  }
  ASSERT_TRUE(player->waitForScene("Select_Team", 20.0f));
  EXPECT_EQ(store().getInt(keys::Round, 0), 2);
  EXPECT_EQ(text("Canvas/Base/RoundTitle"), "ROUND 2 OF 10");
  EXPECT_EQ(store().getString(keys::Local), "Viet Nam");
  EXPECT_EQ(store().getString(keys::Visit), "Australia");
  int played = 0;
  for (const auto& t : standings()) played += t.matchs;
  EXPECT_EQ(played, 6);  // our match and the round's two others
}

TEST_F(CampaignScreens, AfterRoundTenTheTableStartsANewCampaign) {
  open("Select_Team");
  store().setInt(keys::Round, 11);
  open("Select_Team");
  EXPECT_EQ(text("Canvas/Base/RoundTitle"), "CAMPAIGN COMPLETE");
  ASSERT_TRUE(player->tap("Canvas/Base/Play"));  // no round left to play: a banner says what to do
  player->frames(30);
  EXPECT_EQ(player->sceneName(), "Select_Team");
  ASSERT_TRUE(scene().find("UIMsg"));
  EXPECT_NE(scene().find("UIMsg")->getComponent<menus::UIMsg>()->label->text.find("new campaign"),
            std::string::npos);
  ASSERT_TRUE(player->tap("Canvas/Base/Table"));
  player->frames(40);
  ASSERT_TRUE(player->tap("tablePanel/Standings/ResetButton"));
  player->frames(2);
  EXPECT_EQ(store().getInt(keys::Round, 0), 1);
  EXPECT_EQ(store().getString(keys::Local), "Saudi Arabia");
  EXPECT_EQ(sprite("Canvas/Base/Schedule"), "ui/fixture/Saudi Arabia/Viet Nam/Round 1");
  EXPECT_EQ(text("Canvas/Base/RoundTitle"), "ROUND 1 OF 10");
}

// Escape (a controller's B) is back everywhere but on the menu; the arrows and Return reach
// and press the buttons.
TEST_F(CampaignScreens, BackAndTheKeysMoveThroughTheScreens) {
  open("Menu");
  player->press(Key::Escape);
  player->frames(40);
  EXPECT_EQ(player->sceneName(), "Menu");
  player->press(Key::DownArrow);  // shows the focus on the first button, "MATCH"
  player->press(Key::Return);
  ASSERT_TRUE(player->waitForScene("Select_Team", 3.0f));

  ASSERT_TRUE(player->tap("Canvas/Base/Lineup"));
  player->frames(40);
  player->press(Key::PadB);  // the lineup panel goes, the screen stays
  player->frames(40);
  EXPECT_EQ(player->sceneName(), "Select_Team");
  EXPECT_TRUE(boot->engine().pendingScene().empty());
  player->press(Key::Escape);
  ASSERT_TRUE(player->waitForScene("Menu", 3.0f));
}

// Privacy opens the address of the setting in the system browser; Exit without a loaded
// advert quits at once. The same on the pre-match screen.
TEST_F(CampaignScreens, PrivacyOpensTheSettingsAddressAndExitQuits) {
  std::vector<std::string> opened;
  boot->engine().setUrlOpener([&](const std::string& url) { opened.push_back(url); });
  store().setString(keys::PrivacyPolicyUrl, "https://example.org/our-privacy");
  for (const char* screen : {"Menu", "Select_Team"}) {
    open(screen);
    const std::string base = std::string(screen) == "Menu" ? "Canvas/" : "Canvas/Base/";
    ASSERT_TRUE(player->tap(base + "PrivacyPolicy")) << screen;
    ASSERT_EQ(opened.size(), std::string(screen) == "Menu" ? 1u : 2u);
    EXPECT_EQ(opened.back(), "https://example.org/our-privacy");
    EXPECT_FALSE(boot->engine().quitRequested());
    ASSERT_TRUE(player->tap(base + "Exit")) << screen;
    EXPECT_TRUE(boot->engine().quitRequested()) << screen;
    boot = std::make_unique<app::Bootstrap>(app::BootstrapOptions{dir.path(), "", 5});
    boot->ads().enabled = false;
    boot->engine().setUrlOpener([&](const std::string& url) { opened.push_back(url); });
    player = std::make_unique<sim::ScreenPlayer>(*boot);
  }
}

// The online pre-match screen: Brazil and 4-4-2 at first, the nation choice names the cards
// after its squad, and play stores the lineup and opens the room panel.
TEST_F(CampaignScreens, TheOnlineScreenChoosesANationAndOpensTheRoomPanel) {
  open("Menu");
  ASSERT_TRUE(player->tap("Canvas/PlayOnline"));
  ASSERT_TRUE(player->waitForScene("Setting_Team", 3.0f));
  EXPECT_EQ(store().getInt(keys::Multi, 0), 1);
  EXPECT_EQ(store().getString(keys::Local), "Brazil");
  auto& m = board("4-4-2");
  EXPECT_EQ(m.AllObjects[0]->name->text, nameOf("Brazil", 1));
  auto* dd = scene().find("matchPanel/NationDropdown")->getComponent<platform::ui::Dropdown>();
  ASSERT_TRUE(player->tap(dd->gameObject()));
  int japan = -1;
  for (std::size_t i = 0; i < dd->options().size(); ++i)
    if (dd->options()[i].text == "Japan") japan = int(i);
  ASSERT_GE(japan, 0);
  ASSERT_TRUE(player->tap(*dd->items()[std::size_t(japan)]));
  EXPECT_EQ(store().getString(keys::Local), "Japan");
  EXPECT_EQ(m.AllObjects[0]->name->text, nameOf("Japan", 1));
  EXPECT_EQ(sprite("matchPanel/TeamIcon"), "flag.Japan");

  EXPECT_FALSE(scene().find("roomPanel"));
  ASSERT_TRUE(player->tap("matchPanel/PlayOnline"));
  player->frames(2);
  EXPECT_TRUE(scene().find("roomPanel"));
  auto lineups = league::lineUps(boot->dataFolder()).read();
  // Not the room's master (no room yet): the second record, appended to an empty list.
  ASSERT_EQ(lineups.size(), 1u);
  EXPECT_EQ(lineups[0].name, "Japan");
  EXPECT_EQ(lineups[0].tactic, "4-4-2");
  ASSERT_TRUE(lineups[0].playerNums.has_value());
  EXPECT_EQ(lineups[0].playerNums->size(), 11u);
}

}  // namespace

namespace {

struct MatchScreens : CampaignScreens {
  match::InGameState_Script* game = nullptr;
  void playFromThePreMatchScreen() {
    open("Select_Team");
    ASSERT_TRUE(player->tap("Canvas/Base/Play"));
    ASSERT_TRUE(player->waitForScene("Football_match", 3.0f));
    game = match::InGameState_Script::of(scene());
    ASSERT_TRUE(game);
  }
  std::string hint() {
    core::GameObject* o = scene().find("ControlHint");
    auto* t = o ? o->getComponent<platform::ui::Text>() : nullptr;
    return t && t->visible ? t->text : "";
  }
};

// Escape (a controller's Start) and the HUD's button pause the match; the panel resumes or
// quits to the menu, and a quit match records nothing.
TEST_F(MatchScreens, ThePauseStopsTheMatchAndQuittingRecordsNothing) {
  playFromThePreMatchScreen();
  const auto before = standings();
  for (int i = 0; i < 300 && hint().empty(); ++i) player->frame();
  player->press(Key::Space);  // our kick-off: the ball rolls
  player->frames(20);
  player->press(Key::Escape);
  ASSERT_TRUE(scene().paused());
  EXPECT_TRUE(scene().find("PausePanel"));
  const float clock = scene().time().time;
  core::GameObject* ballObj = scene().findWithTag("Ball");
  ASSERT_TRUE(ballObj);
  const core::Vec3 ball = ballObj->transform().position();
  const int matchState = int(game->state);
  // The panel's motes move by real time while the match's time stands still.
  core::GameObject* drift = scene().find("PausePanel/PauseDrift");
  ASSERT_TRUE(drift);
  const auto& motes = drift->getComponent<platform::particles::ParticleSystem>()->particles();
  ASSERT_FALSE(motes.empty());
  const core::Vec3 mote = motes.front().position;
  player->frames(90);
  EXPECT_EQ(scene().time().time, clock);
  EXPECT_EQ(ballObj->transform().position(), ball);
  ASSERT_FALSE(motes.empty());
  EXPECT_NE(motes.front().position, mote);
  player->frames(1);
  EXPECT_EQ(int(game->state), matchState);
  player->press(Key::Escape);
  EXPECT_FALSE(scene().paused());
  EXPECT_FALSE(scene().find("PausePanel"));
  player->frames(10);
  EXPECT_GT(scene().time().time, clock);
  EXPECT_NE(ballObj->transform().position(), ball);

  ASSERT_TRUE(player->tap("PauseButton"));
  ASSERT_TRUE(scene().paused());
  ASSERT_TRUE(player->tap("PausePanel/Quit"));
  ASSERT_TRUE(player->waitForScene("Menu", 3.0f));
  EXPECT_EQ(store().getInt(keys::Round, 0), 1);
  EXPECT_EQ(standings(), before);
}

// While our kick-off waits, a hint names the control in the words of the last device used.
TEST_F(MatchScreens, TheKickOffHintNamesTheControlOfTheDeviceInUse) {
  playFromThePreMatchScreen();
  for (int i = 0; i < 300 && hint().empty(); ++i) player->frame();
  EXPECT_EQ(hint(), "Tap PASS");
  player->press(Key::Tab);
  EXPECT_EQ(hint(), "Press Space");
  player->device().controllerUsed = true;
  player->frame();
  player->device().controllerUsed = false;
  EXPECT_EQ(hint(), "Press A");
  player->press(Key::Space);  // the kick-off
  player->frames(5);
  EXPECT_EQ(hint(), "");
}

}  // namespace

namespace {

// Which control each wait of the match names, and in whose words.
TEST_F(MatchScreens, EveryWaitForTheUserNamesItsControl) {
  playFromThePreMatchScreen();
  auto* hint = scene().findObjectOfType<match::ControlHint>();
  ASSERT_TRUE(hint);
  core::GameObject* ours = game->players[0];
  core::GameObject* theirs = game->oponents[0];
  const struct {
    match::InGameState state;
    core::GameObject* lastTouched;
    int penaltyTurns;
    const char* control;
  } cases[] = {
      {match::InGameState::THROW_IN_CHASING, theirs, 0, "PASS"},  // our throw-in
      {match::InGameState::THROW_IN_CHASING, ours, 0, ""},        // theirs: the CPU takes it
      {match::InGameState::CORNER_CHASING, theirs, 0, "PASS"},
      {match::InGameState::CORNER_CHASING, ours, 0, ""},
      {match::InGameState::PENALTY_CHASING, ours, 2, "SHOOT"},  // our turn in the shoot-out
      {match::InGameState::PENALTY_CHASING, ours, 3, ""},
      {match::InGameState::PLAYING, theirs, 0, ""},
  };
  for (const auto& c : cases) {
    game->state = c.state;
    game->whoLastTouched = c.lastTouched;
    game->penaltyTurns = c.penaltyTurns;
    EXPECT_EQ(hint->waitingFor(), c.control) << int(c.state) << " " << c.penaltyTurns;
  }
  using platform::input::Device;
  EXPECT_EQ(match::ControlHint::hintFor("SHOOT", int(Device::Touch)), "Tap SHOOT");
  EXPECT_EQ(match::ControlHint::hintFor("SHOOT", int(Device::Keyboard)), "Press Left Ctrl");
  EXPECT_EQ(match::ControlHint::hintFor("SHOOT", int(Device::Controller)), "Press X");
}

}  // namespace
