#include "MatchScene.h"

#include <cstdio>
#include <stdexcept>

#include "app/scenes/Bootstrap.h"
#include "game/league/SettingsKeys.h"
#include "game/league/SquadData.h"
#include "game/league/lineUps.h"
#include "game/match/InGameState_Script.h"
#include "game/match/Sphere.h"
#include "platform/core/Engine.h"
#include "platform/physics/Rigidbody.h"

namespace sim {

namespace {
constexpr float kMinBallMass = 2.0f;
constexpr float kPlayableBallMass = 6.5f;
}  // namespace

MatchEnvironment::MatchEnvironment(const std::filesystem::path& dataFolder, std::uint64_t seed) {
  app::BootstrapOptions o;
  o.dataDir = dataFolder;
  o.seed = seed;
  boot_ = std::make_unique<app::Bootstrap>(o);
  boot_->ads().enabled = false;
}

MatchEnvironment::~MatchEnvironment() = default;

platform::core::Engine& MatchEnvironment::engine() { return boot_->engine(); }

void MatchEnvironment::prepareFixture(const std::string& local, const std::string& visit,
                                      const std::string& formation) {
  auto& store = boot_->store();
  store.setString(league::keys::Local, local);
  store.setString(league::keys::Visit, visit);
  store.setString(league::keys::Information, formation);
  league::Teams teams = league::loadTeams(boot_->resources());
  std::vector<std::int32_t> nums;
  for (const auto& t : teams.NationTeams)
    if (t.nation == "Viet Nam")
      for (const auto& m : t.players)
        if (nums.size() < 11) nums.push_back(m.number);
  if (nums.size() < 11) throw std::runtime_error("the squad data has fewer than eleven \"Viet Nam\" players");
  league::lineUps(boot_->dataFolder()).write({league::lineUp(nums, "Viet Nam", formation)});
}

bool MatchEnvironment::loadMatch(bool extra) {
  auto& store = boot_->store();
  store.setInt(league::keys::MatchExtraTime, extra ? 1 : 0);
  if (!engine().loadSceneNow("Football_match")) return false;
  auto* sc = engine().scene();
  if (!sc) return false;
  if (auto* cam = sc->findWithTag("MainCamera"))
    if (auto* g = cam->getComponent<match::InGameState_Script>()) g->isExtra = extra;
  // The keepers' throw-outs and the throw-in and corner pushes are forces over one physics
  // step, made for a heavy ball body; a light one leaves the pitch at hundreds of m/s and the
  // match can never go on. Until the scene's ball is heavy enough, the run says so and uses one.
  if (auto* ball = sc->findObjectOfType<match::Sphere>())
    if (auto* rb = ball->gameObject().getComponent<platform::physics::Rigidbody>();
        rb && rb->mass() < kMinBallMass) {
      std::fprintf(
          stderr,
          "eleven-sim match: the ball body weighs %.2f kg, too light for the throw forces; using %.1f kg\n",
          rb->mass(), kPlayableBallMass);
      rb->setMass(kPlayableBallMass);
    }
  return true;
}

void MatchEnvironment::frame(float dt) { boot_->frame({}, dt); }

}  // namespace sim
