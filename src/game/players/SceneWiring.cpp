/*
 * Connects the objects of a match scene to each other by filling in their pointers. It first looks
 * up the shared objects once (ball, game state, joystick, goals, penalty spots, on-screen labels),
 * then makes sure a steering controller exists for the CPU side, and finally hands these out to
 * field players, keepers and goals. Only null fields are filled, so a reference set beforehand
 * wins. A failed lookup is passed on as null.
 */
#include "game/players/SceneWiring.h"

#include "game/match/InGameState_Script.h"
#include "game/match/Sphere.h"
#include "game/players/GoalKeeperJump.h"
#include "game/players/GoalKeeperJump_Down.h"
#include "game/players/GoalKeeper_Script.h"
#include "game/players/Goal_Script.h"
#include "game/players/OponentControllers.h"
#include "game/players/Player_Script.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/input/VirtualJoystick.h"
#include "platform/steering/Context.h"
#include "platform/ui/Elements.h"

namespace players {

namespace core = platform::core;

namespace {
// Inactive objects count too, so a panel that is hidden during wiring is still found. A path that
// matches nothing gives null.
template <class T>
T* componentAt(core::Scene& sc, const char* path) {
  core::GameObject* o = sc.findIncludingInactive(path);
  return o ? o->getComponent<T>() : nullptr;
}
core::Transform* transformAt(core::Scene& sc, const char* path) {
  core::GameObject* o = sc.findIncludingInactive(path);
  return o ? &o->transform() : nullptr;
}
}  // namespace

void wireMatchScene(core::Scene& sc) {
  auto* ball = sc.findObjectOfType<match::Sphere>(true);
  core::GameObject* cam = sc.findWithTag("MainCamera");
  auto* game = cam ? cam->getComponent<match::InGameState_Script>() : nullptr;
  core::GameObject* joyObj = sc.findWithTag("joystick");
  auto* joystick = joyObj ? joyObj->getComponent<platform::input::VirtualJoystick>() : nullptr;

  // Which goal each side attacks: the goal volume whose keeper is the other side's.
  core::Transform* cpuGoal = nullptr;
  core::Transform* userGoal = nullptr;
  for (auto* g : sc.findObjectsOfType<Goal_Script>(true)) {
    // The keeper's tag is the only clue to whose goal this is, so keepers must be assigned to
    // their goals before this runs; nothing below sets them.
    if (!g->goalKeeper) continue;
    if (g->goalKeeper->gameObject().compareTag("GoalKeeper_Oponent")) cpuGoal = &g->transform();
    if (g->goalKeeper->gameObject().compareTag("GoalKeeper")) userGoal = &g->transform();
  }
  core::Transform* cpuSpot = transformAt(sc, "Positions/11meter_opponentSide");
  core::Transform* userSpot = transformAt(sc, "Positions/11meter_playerSide");

  // Each field player receives both the home and the away set, whichever side it plays for.
  auto* homeName = componentAt<platform::ui::Text>(sc, "GamePlays/Canvas/Map/Home/Name");
  auto* homeTilte = componentAt<platform::ui::Text>(sc, "GamePlays/Canvas/Map/Home/Tilte/Name");
  auto* homeStamina = componentAt<platform::ui::Image>(sc, "GamePlays/Canvas/Map/Home/stamina");
  auto* awayName = componentAt<platform::ui::Text>(sc, "GamePlays/Canvas/Map/Away/Name");
  auto* awayTilte = componentAt<platform::ui::Text>(sc, "GamePlays/Canvas/Map/Away/Tilte/Name");
  auto* awayStamina = componentAt<platform::ui::Image>(sc, "GamePlays/Canvas/Map/Away/stamina");

  // One steering controller for the CPU side, placed on the field and turned like it.
  OponentControllers* station = sc.findObjectOfType<OponentControllers>(true);
  // A controller already in the scene keeps its own settings; the values below apply only to one
  // created here.
  if (!station) {
    core::GameObject& o = sc.createObject("OponentController");
    auto& ctx = o.addComponent<platform::steering::Context>();
    ctx.useTargetPoint = true;
    // The CPU side heads for the spot on the user's side, read once here; without that object it
    // heads for (0, 0, -44).
    ctx.targetPoint = userSpot ? userSpot->position() : core::Vec3(0, 0, -44);
    ctx.obstacleTag = "PlayerTeam1";
    ctx.settings.dangerRange = 6.0f;
    station = &o.addComponent<OponentControllers>();
    station->AimContext = &ctx;
  }

  for (auto* p : sc.findObjectsOfType<Player_Script>(true)) {
    // Any other tag counts as CPU. A "PlayerTeam1" player gets cpuSpot and cpuGoal, the ends it
    // attacks, and no station; the rest get userSpot, userGoal and the shared station.
    const bool user = p->gameObject().compareTag("PlayerTeam1");
    if (!p->sphere) p->sphere = ball;
    if (!p->inGame) p->inGame = game;
    if (!p->goalPosition) p->goalPosition = user ? cpuSpot : userSpot;
    if (!p->goalAtt) p->goalAtt = user ? cpuGoal : userGoal;
    if (!p->textNameHome) p->textNameHome = homeName;
    if (!p->textTilteHome) p->textTilteHome = homeTilte;
    if (!p->staminaHome) p->staminaHome = homeStamina;
    if (!p->textNameAway) p->textNameAway = awayName;
    if (!p->textTilteAway) p->textTilteAway = awayTilte;
    if (!p->staminaAway) p->staminaAway = awayStamina;
    if (!user && !p->AIStation) p->AIStation = station;
  }
  for (auto* k : sc.findObjectsOfType<GoalKeeper_Script>(true)) {
    if (!k->sphere) k->sphere = ball;
    if (!k->inGame) k->inGame = game;
    if (!k->joystick) k->joystick = joystick;
    // Looked up only for a keeper that lacks it.
    if (!k->centro_campo) k->centro_campo = transformAt(sc, "Positions/Center_Field");
  }
  for (auto* g : sc.findObjectsOfType<Goal_Script>(true)) {
    if (!g->sphere) g->sphere = ball;
    if (!g->ingame) g->ingame = game;
  }
}

}  // namespace players
