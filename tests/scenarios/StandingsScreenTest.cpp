// The standings panel as a person uses it: the table it shows, its colours, its buttons
// pressed with a finger, and what ends up in the standings file and the settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ScreenTaps.h"
#include "app/scenes/StandingsPanel.h"
#include "game/league/Example.h"
#include "game/league/Ranking.h"
#include "game/league/SettingsKeys.h"
#include "game/menus/UIMsg.h"
#include "platform/os/ShareSheet.h"
#include "platform/ui/DataTable.h"
#include "platform/ui/Elements.h"

namespace {

namespace core = platform::core;
using league::team;
using testutil::Game;

// The table paints by line position: ranks 1 and 2 light blue, rank 3 yellow, the others white.
// Cells are compared with exact float equality, so these numbers have to match the app's to the
// last digit.
const core::Vec4 kLightBlue{0.29f, 0.69f, 1.0f, 1.0f};
const core::Vec4 kYellow{1.0f, 0.92f, 0.016f, 1.0f};
const core::Vec4 kWhite{1, 1, 1, 1};

// Binary mode keeps the bytes as they are on disk, so two reads can be compared for an untouched
// file.
std::string bytesOf(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The panel on a screen of its own, as the pre-match screen builds it, counting the reloads
// of the schedule.
struct Panel {
  Game g;
  // Raised by the callback handed to buildStandingsPanel, so a test can tell whether the panel
  // asked for the schedule to be shown anew.
  int reloads = 0;
  std::filesystem::path file() const { return g.data().file("data.bin"); }
  // Call store() or write the file before this, as a test's starting data has to be in place when
  // the panel first looks. The scene builder captures this and runs again on a later
  // loadSceneNow("Panel"), so the Panel must stay where it is while its engine lives.
  void open() {
    g.engine().registerScene("Panel", [this](core::Scene& s) {
      auto& panel = s.createObject("tablePanel");
      auto& r = panel.addComponent<platform::ui::RectPlacement>();
      r.size = {1120, 700};
      app::buildStandingsPanel(s, panel, [this] { ++reloads; });
    });
    ASSERT_TRUE(g.engine().loadSceneNow("Panel"));
  }
  // Looked up afresh on each call, because loading the scene again builds new objects and a kept
  // reference would point into the old scene.
  league::Example& example() { return *g.scene().find("tablePanel")->getComponent<league::Example>(); }
  platform::ui::DataTable& table() { return *example().dataTable; }
  // Cells go by index: 0 is the rank, 1 the name, 2 to 5 the numbers, with the points last in 5.
  std::vector<std::string> column(int c) {
    std::vector<std::string> out;
    for (const auto& row : table().rows()) out.push_back(row[std::size_t(c)]);
    return out;
  }
  std::vector<std::string> banners() {
    std::vector<std::string> out;
    for (auto* m : g.scene().findObjectsOfType<menus::UIMsg>())
      if (m->label) out.push_back(m->label->text);
    return out;
  }
  // Goes through Ranking, so the file has the format the panel reads; the round lives apart from
  // it in the settings store.
  void store(const std::vector<team>& list, int round) {
    league::Ranking(g.data()).writeData(list);
    g.store().setInt(league::keys::Round, round);
  }
};

// Starts from the record in the initial table, so fields not set here keep the values the game
// gives them. A name missing from that table fails the test and yields an empty record.
team line(const char* name, int points, int goalsFor, int goalsAgainst, int played) {
  for (team t : league::Ranking::initialTable())
    if (t.name == name) {
      t.score = points, t.FG = goalsFor, t.AG = goalsAgainst, t.matchs = played;
      return t;
    }
  ADD_FAILURE() << name;
  return {};
}

// Round 5: Viet Nam and Japan on 9 points, differences +4 and +6.
std::vector<team> roundFive() {
  // Deliberately out of order, so that sorting shows. By points and then difference the order is
  // Japan (9, +6), Viet Nam (9, +4), China (5), Saudi Arabia (4, -1), Oman (4, -4), Australia (1).
  return {line("Viet Nam", 9, 7, 3, 4), line("Japan", 9, 8, 2, 4), line("Saudi Arabia", 4, 4, 5, 4),
          line("Oman", 4, 2, 6, 4),     line("China", 5, 5, 6, 4), line("Australia", 1, 2, 6, 4)};
}

TEST(StandingsScreen, FirstVisitCreatesSixRecordsAndRoundOne) {
  Panel p;
  p.open();
  // A seventh name in the list shows a row but gets no record.
  p.example().nations.push_back("Italia");
  // The panel fills its table during these frames, not while the scene loads, which is why the
  // name added just above still gets a row.
  p.g.frames(2);
  EXPECT_EQ(p.g.store().getInt(league::keys::Round), 1);
  const auto stored = league::Ranking(p.g.data()).Read();
  ASSERT_EQ(stored.size(), 6u);
  for (const team& t : stored) EXPECT_EQ(t.matchs + t.score + t.FG + t.AG, 0) << t.name.value_or("");
  ASSERT_EQ(p.table().rowCount(), 7);
  // Skips rank and name and compares the four number cells.
  for (const auto& row : p.table().rows())
    EXPECT_EQ(std::vector<std::string>(row.begin() + 2, row.end()),
              (std::vector<std::string>{"0", "0", "0", "0"}));
  // Ranks count lines and do not share places: seven teams level on nothing still read 1 to 7.
  EXPECT_EQ(p.column(0), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
  EXPECT_TRUE(p.banners().empty());

  // The next visit shows the six stored records only.
  p.g.engine().loadSceneNow("Panel");
  p.g.frames(2);
  EXPECT_EQ(p.table().rowCount(), 6);
}

TEST(StandingsScreen, SortedByPointsThenDifferenceWithRankColours) {
  Panel p;
  p.store(roundFive(), 5);
  p.open();
  p.g.frames(2);
  EXPECT_EQ(p.column(1),
            (std::vector<std::string>{"Japan", "Viet Nam", "China", "Saudi Arabia", "Oman", "Australia"}));
  EXPECT_EQ(p.column(0), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(p.column(5), (std::vector<std::string>{"9", "9", "5", "4", "4", "1"}));
  // What is drawn: six lines under the header, every cell coloured by its line's rank.
  ASSERT_EQ(p.table().visibleRowCount(), 6);
  // Colour follows the line, not the points: the first two are level on 9 and China's 5 points
  // take the single yellow line.
  const std::vector<core::Vec4> colours{kLightBlue, kLightBlue, kYellow, kWhite, kWhite, kWhite};
  for (int line = 0; line < 6; ++line)
    for (int c = 0; c < 6; ++c) {
      const platform::ui::Text* cell = p.table().cellText(line, c);
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->color, colours[std::size_t(line)]) << "line " << line << " column " << c;
    }
  EXPECT_EQ(p.table().cellText(0, 1)->text, "Japan");
  // Nothing was written by looking.
  EXPECT_EQ(league::Ranking(p.g.data()).Read(), roundFive());
}

TEST(StandingsScreen, NewCampaignOnlyOnceAllTenRoundsArePlayed) {
  // Round 11 is the state after the tenth round has been played. 10 and 12 are its neighbours on
  // either side, and for both the button must change nothing.
  for (int round : {10, 11, 12}) {
    SCOPED_TRACE("Round " + std::to_string(round));
    Panel p;
    p.store(roundFive(), round);
    p.open();
    p.g.frames(2);
    // Read after the panel has settled, so a difference later can come from the button alone.
    const std::string before = bytesOf(p.file());
    scenario::tap(p.g, "tablePanel/ResetButton");
    if (round == 11) {
      EXPECT_EQ(p.g.store().getInt(league::keys::Round), 1);
      EXPECT_EQ(p.reloads, 1);  // round 1's fixture is shown
      const auto fresh = league::Ranking(p.g.data()).Read();
      EXPECT_EQ(fresh, league::Example::freshStandings(p.example().nations));
      ASSERT_EQ(p.table().rowCount(), 6);
      for (const auto& row : p.table().rows()) EXPECT_EQ(row[5], "0");
      EXPECT_EQ(p.g.scene().find("tablePanel/RoundText")->getComponent<platform::ui::Text>()->text,
                "Round 1 of 10");
    } else {
      // Refused: round, schedule, file and shown table all stay as they were.
      EXPECT_EQ(p.g.store().getInt(league::keys::Round), round);
      EXPECT_EQ(p.reloads, 0);
      EXPECT_EQ(bytesOf(p.file()), before);
      EXPECT_EQ(p.column(1).front(), "Japan");
    }
  }
}

TEST(StandingsScreen, CreditGivesVietNamAWinWithoutResorting) {
  Panel p;
  p.store(roundFive(), 5);
  p.open();
  p.g.frames(2);
  // The file starts with Viet Nam on 9 points from 4 matches; one win makes that 12 points from 5.
  scenario::tap(p.g, "tablePanel/CreditButton");
  const auto stored = league::Ranking(p.g.data()).Read();
  ASSERT_EQ(stored.size(), 6u);
  EXPECT_EQ(stored[0].name, "Viet Nam");
  EXPECT_EQ(stored[0].score, 12);
  EXPECT_EQ(stored[0].matchs, 5);
  // The other five records must come back equal in all that team's comparison covers, and in the
  // same places.
  for (std::size_t i = 1; i < stored.size(); ++i) EXPECT_EQ(stored[i], roundFive()[i]);
  // The credit also puts the round back, here from 5 to 1.
  EXPECT_EQ(p.g.store().getInt(league::keys::Round), 1);
  // The rows are the file's list order, not re-sorted.
  EXPECT_EQ(p.column(1).front(), "Viet Nam");
  EXPECT_EQ(p.column(5).front(), "12");
}

// A file that does not decode: the panel says so, shows no rows, and neither opening the
// screen nor pressing its buttons changes what is on disk.
TEST(StandingsScreen, AnUndecodableFileIsReportedAndKept) {
  Panel p;
  p.g.store().setInt(league::keys::Round, 3);
  const std::string junk = "\x00\x01\x00\x00\x00\xff\xff\xff\xff garbage";
  std::ofstream(p.file(), std::ios::binary) << junk;
  p.open();
  p.g.frames(2);
  EXPECT_EQ(p.table().rowCount(), 0);
  auto shown = p.banners();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "The standings could not be read");
  scenario::tap(p.g, "tablePanel/CreditButton");
  shown = p.banners();
  EXPECT_EQ(shown.back(), "The standings could not be updated");
  EXPECT_EQ(bytesOf(p.file()), junk);
  EXPECT_EQ(p.g.store().getInt(league::keys::Round), 3);
  bool copyKept = false;
  // rfind with position 0 matches at the start of the name only, so this is a prefix test;
  // whatever follows the dash is left open.
  for (const auto& e : std::filesystem::directory_iterator(p.g.data().path()))
    copyKept = copyKept ||
               (e.path().filename().string().rfind("data.bin.corrupt-", 0) == 0 && bytesOf(e.path()) == junk);
  EXPECT_TRUE(copyKept);
}

// Stands in for the system's share sheet: it keeps the text it was given and returns the answer
// the test chose, so the panel's banner can be checked for each result.
class FakeSheet : public platform::os::ShareSheet {
 public:
  Result answer = Result::Copied;
  std::vector<std::string> shared;
  Result shareText(const std::string& text) override {
    shared.push_back(text);
    return answer;
  }
};

TEST(StandingsScreen, ShareSendsTheVictoryTextAndSaysWhatHappened) {
  using R = platform::os::ShareSheet::Result;
  struct Case {
    // False leaves the service unset, and then answer plays no part.
    bool sheet;
    R answer;
    const char* banner;  // null: the system sheet shows, no banner
  };
  for (const Case& c : {Case{true, R::Copied, "Copied to the clipboard"}, Case{true, R::Shown, nullptr},
                        Case{true, R::Failed, "Could not share the result"},
                        Case{false, R::Failed, "Sharing is not available here"}}) {
    Panel p;
    FakeSheet sheet;
    sheet.answer = c.answer;
    if (c.sheet) p.g.engine().services().set<platform::os::ShareSheet>(&sheet);
    // The link is taken from the settings and ends the shared text.
    p.g.store().setString(league::keys::StorePageLink, "https://example.org/eleven");
    p.open();
    p.g.frames(2);
    scenario::tap(p.g, "tablePanel/ShareButton");
    if (c.sheet) {
      EXPECT_EQ(sheet.shared,
                (std::vector<std::string>{"Viet Nam Chiến thắng!!!. https://example.org/eleven"}));
    }
    const auto shown = p.banners();
    if (c.banner)
      EXPECT_EQ(shown, (std::vector<std::string>{c.banner}));
    else
      EXPECT_TRUE(shown.empty());
    // The services hold a bare pointer to sheet, which is destroyed before p because it was
    // declared after it. Clearing the pointer keeps the engine from being torn down with a
    // dangling one.
    p.g.engine().services().set<platform::os::ShareSheet>(nullptr);
  }
}

}  // namespace
