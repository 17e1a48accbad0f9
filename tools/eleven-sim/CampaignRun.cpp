// eleven-sim campaign: the ten rounds of the qualifier campaign played headless through the
// game's own screens. A scripted finger presses the menu's and the pre-match screen's buttons
// on their screen rectangles; the user-side bot plays every match. Prints the final table as
// the standings screen shows it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Modes.h"
#include "ScreenPlayer.h"
#include "app/scenes/Bootstrap.h"
#include "app/scenes/MenuScenes.h"
#include "game/league/Example.h"
#include "game/league/Fixtures.h"
#include "game/league/SettingsKeys.h"
#include "game/match/InGameState_Script.h"
#include "platform/os/Log.h"
#include "platform/ui/DataTable.h"

namespace sim {

namespace {

struct CampaignOptions {
  std::uint64_t seed = 1;
  std::string dataDir;
  bool json = false;
};

// The value lambda moves i itself, so an option's value is consumed and never read again as an
// option. An unknown option or a missing value throws std::invalid_argument, which runCampaign
// does not catch.
CampaignOptions parse(const std::vector<std::string>& args) {
  CampaignOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
      return args[++i];
    };
    if (a == "--json") {
      o.json = true;
    } else if (a == "--data-dir") {
      o.dataDir = value();
    } else if (a == "--seed") {
      const std::string& v = value();
      char* end = nullptr;
      unsigned long long n = std::strtoull(v.c_str(), &end, 10);
      // The number must run to the end of the text: "12x" leaves end at the x and is refused. The
      // empty text needs its own test, because there end already points at the terminator.
      if (v.empty() || *end) throw std::invalid_argument("--seed needs a whole number, not '" + v + "'");
      o.seed = n;
    } else {
      throw std::invalid_argument("unknown option '" + a + "'");
    }
  }
  return o;
}

struct RoundResult {
  int round = 0;
  std::string home, away;
  int homeGoals = 0, awayGoals = 0;
};

constexpr float kMatchSeconds = 1800.0f;  // simulated seconds a match may take, extra time included

// Plays the campaign on a Bootstrap it only borrows, which must outlive it. The results and the
// table are public so that runCampaign can still copy the rounds finished before run() threw.
class Campaign {
 public:
  // Both settings are made before run() loads the first scene.
  explicit Campaign(app::Bootstrap& boot) : boot_(boot), screen_(boot) {
    boot_.ads().enabled = false;
    letTheBotPlay(boot_.engine());
  }

  // Read from the store on every call, so run() and playRound() see what the game itself recorded.
  // A store without a round gives 0.
  int round() { return boot_.store().getInt(league::keys::Round, 0); }

  // Each step relies on the screen the step before it left, and a step that fails throws. The
  // rounds start from the stored one: a data folder at round 4 plays 4 to the last. playRound()
  // throws unless the round moves on by one, so the loop cannot repeat a round for ever.
  void run() {
    if (!boot_.engine().loadSceneNow(app::kStartScene)) throw std::runtime_error("no start-up scene");
    need(screen_.waitForScene("Menu", 10), "the title screen did not lead to the menu");
    pressOn("Canvas/Match", "Select_Team");
    // A finished campaign starts again through the standings panel's new-campaign button.
    if (round() > league::kRounds) {
      need(screen_.tap("Canvas/Base/Table"), "no TABLE button");
      screen_.frames(40);
      need(screen_.tap("tablePanel/Standings/ResetButton"), "no new-campaign button");
      screen_.frames(2);
      need(round() == 1, "the new-campaign button did not start round 1");
      need(screen_.tap("tablePanel/Back"), "no BACK button on the standings");
      screen_.frames(30);
    }
    while (round() >= 1 && round() <= league::kRounds) playRound();
    // With ten rounds the stored value must now be 11. A stored 0 skips both the reset and the
    // loop and fails here.
    need(round() == league::kRounds + 1, "the campaign ended at round " + std::to_string(round()));
    readTable();
  }

  std::vector<RoundResult> results;
  std::vector<platform::ui::DataTable::Row> table;

 private:
  // Turns a failed step into an exception that ends run(); its text becomes the error runCampaign
  // prints.
  static void need(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what);
  }
  // A button that is not there and a button that leads nowhere give different messages, so the
  // report tells which half failed.
  void pressOn(const std::string& button, const std::string& next) {
    need(screen_.tap(button), "no button " + button + " in " + screen_.sceneName());
    need(screen_.waitForScene(next, 5), button + " did not lead to " + next);
  }

  // The round and its fixture are read before Play is pressed, since the game moves the stored
  // round on during the match. run() calls this only for rounds 1 to kRounds, which the fixture
  // lookup relies on.
  void playRound() {
    const int r = round();
    const league::Round* fixture = league::roundOf(r);
    pressOn("Canvas/Base/Play", "Football_match");
    platform::core::Scene* match = screen_.scene();
    auto* cam = match->findWithTag("MainCamera");
    auto* game = cam ? cam->getComponent<match::InGameState_Script>() : nullptr;
    need(game, "the match has no controller");
    RoundResult res;
    res.round = r;
    std::string other(fixture->opponent);
    res.home = fixture->vietNamAtHome ? "Viet Nam" : other;
    res.away = fixture->vietNamAtHome ? other : "Viet Nam";
    int us = 0, them = 0;
    // The controller belongs to the match scene, so it is read only after the loop has seen that
    // scene still current with no other pending. The scores are copied before each frame because
    // the frame may end the scene.
    for (float t = 0; screen_.scene() == match && screen_.engine().pendingScene().empty();
         t += ScreenPlayer::kDt) {
      need(t < kMatchSeconds, fmt::format("round {}'s match did not end", r));
      us = game->score_player;
      them = game->score_visiting;
      screen_.frame();
    }
    // The controller counts by user and visitor, the result by home and away. With Viet Nam away,
    // 2 for us and 1 for them become home 1, away 2.
    res.homeGoals = fixture->vietNamAtHome ? us : them;
    res.awayGoals = fixture->vietNamAtHome ? them : us;
    // Stored before the checks below, so a match that was played but not recorded still appears in
    // the output.
    results.push_back(res);
    // A win shows the celebration first, which leads on by itself.
    need(screen_.waitForScene("Select_Team", 20),
         fmt::format("round {} did not come back to the pre-match screen", r));
    need(round() == r + 1, fmt::format("round {} was not recorded", r));
  }

  // Needs the pre-match screen, where the last step of run() leaves the game. The rows are copied
  // because they must outlast the scene.
  void readTable() {
    auto* example = screen_.scene()->findObjectOfType<league::Example>(true);
    need(example && example->dataTable, "the pre-match screen has no standings table");
    table = example->dataTable->rows();
  }

  app::Bootstrap& boot_;
  ScreenPlayer screen_;
};

// create_directory returns true only when it made the folder itself, so a leftover with the same
// name is passed over and the next suffix tried: process 812 with seed 7 tries
// eleven-campaign-812-7-0, then 812-7-1.
std::filesystem::path freshFolder(std::uint64_t seed) {
  std::error_code ec;
  auto base = std::filesystem::temp_directory_path(ec);
  if (ec) base = ".";
  for (int i = 0; i < 1000; ++i) {
    auto p = base / fmt::format("eleven-campaign-{}-{}-{}", static_cast<long>(::getpid()), seed, i);
    if (std::filesystem::create_directory(p, ec)) return p;
  }
  throw std::runtime_error("cannot create a temporary data folder in " + base.string());
}

// Returns 0 for a finished campaign and 1 for a failed one, whose completed rounds are still
// printed.
int runCampaign(const std::vector<std::string>& args) {
  const CampaignOptions opt = parse(args);
  // Only a folder made here is deleted at the end. One named by --data-dir stays, and its stored
  // round carries over to the next run.
  const bool temp = opt.dataDir.empty();
  const std::filesystem::path folder = temp ? freshFolder(opt.seed) : std::filesystem::path(opt.dataDir);
  std::filesystem::create_directories(folder);
  platform::os::Log::setEcho(false);
  int rc = 0;
  std::string error;
  std::vector<RoundResult> results;
  std::vector<platform::ui::DataTable::Row> table;
  int finalRound = 0;
  {
    // The inner scope destroys the campaign and then the engine before the data folder is removed,
    // so all that is printed later is copied out first.
    app::Bootstrap boot({folder, "", opt.seed});
    Campaign c(boot);
    try {
      c.run();
    } catch (const std::exception& e) {
      error = e.what();
      rc = 1;
    }
    results = c.results;
    table = c.table;
    finalRound = c.round();
  }
  if (temp) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  if (opt.json) {
    nlohmann::json j;
    j["round"] = finalRound;
    j["rounds"] = nlohmann::json::array();
    for (const RoundResult& r : results)
      j["rounds"].push_back({{"round", r.round},
                             {"home", r.home},
                             {"away", r.away},
                             {"homeGoals", r.homeGoals},
                             {"awayGoals", r.awayGoals}});
    j["table"] = nlohmann::json::array();
    for (const auto& row : table) {
      // Table cells are text; a missing cell counts as 0.
      auto num = [&](std::size_t i) { return i < row.size() ? std::atoi(row[i].c_str()) : 0; };
      j["table"].push_back({{"No", num(0)},
                            {"Nation", row.size() > 1 ? row[1] : ""},
                            {"Matchs", num(2)},
                            {"F", num(3)},
                            {"A", num(4)},
                            {"Pts", num(5)}});
    }
    if (!error.empty()) j["error"] = error;
    std::cout << j.dump(2) << "\n";
  } else {
    for (const RoundResult& r : results)
      std::cout << fmt::format("Round {:>2}: {} {} - {} {}\n", r.round, r.home, r.homeGoals, r.awayGoals,
                               r.away);
    if (!table.empty()) {
      std::cout << fmt::format("\n{:>3}  {:<14} {:>6} {:>4} {:>4} {:>4}\n", "No", "Nation", "Matchs", "F",
                               "A", "Pts");
      // The format reads cells 0 to 5, so shorter rows are left out here, while the JSON branch
      // fills their gaps.
      for (const auto& row : table)
        if (row.size() >= 6)
          std::cout << fmt::format("{:>3}  {:<14} {:>6} {:>4} {:>4} {:>4}\n", row[0], row[1], row[2], row[3],
                                   row[4], row[5]);
    }
    std::cout << "Round: " << finalRound << "\n";
    if (!error.empty()) std::cerr << "eleven-sim campaign: " << error << "\n";
  }
  return rc;
}

}  // namespace

ELEVEN_SIM_MODE("campaign", runCampaign, "[--seed N] [--data-dir DIR] [--json]");

}  // namespace sim
