// Set-up, dispatch, periods, kick-off, goal celebration and the end of the match. The set
// pieces are in InGameState_SetPieces.cpp, the shoot-out in InGameState_Penalty.cpp and the
// result recording in InGameState_Results.cpp.
#include "game/match/InGameState_Script.h"

#include "game/match/ControllerHelpers.h"

#include <algorithm>
#include <exception>

#include "game/league/SettingsKeys.h"
#include "game/league/SquadData.h"
#include "game/league/lineUps.h"
#include "game/match/MatchEvents.h"
#include "game/match/ScorerTimeHUD.h"
#include "game/match/Sphere.h"
#include "game/menus/AdmobInGame.h"
#include "game/menus/UIMsg.h"
#include "game/players/GoalKeeper_Script.h"
#include "game/players/Goal_Script.h"
#include "game/players/Player_Script.h"
#include "platform/anim/Animation.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualJoystick.h"
#include "platform/os/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Resources.h"
#include "platform/ui/Elements.h"

namespace match {

namespace core = platform::core;
using players::Player_Script;

// Each table holds ten field slots and no goalkeeper. The first number is the place across the
// pitch, the second the place along it, which applyFormation() writes to z. Entry i goes to
// players[i], so changing the order of a table moves different players.
InGameState_Script::InGameState_Script() {
  infor_442 = {{-26, -40.5f}, {-5.8f, -40.5f}, {5.8f, -40.5f}, {26, -40.5f}, {-21, -23},
               {-8.5f, -23},  {8.5f, -23},     {21, -23},      {-8.5f, -8},  {8.5f, -8}};
  infor_352 = {{-15, -40.5f}, {0, -40.5f}, {15, -40.5f}, {0, -23},    {-8.5f, -23},
               {8.5f, -23},   {21, -23},   {-21, -23},   {-8.5f, -8}, {8.5f, -8}};
  infor_451 = {{-26, -40.5f}, {-5.8f, -40.5f}, {5.8f, -40.5f}, {26, -40.5f}, {-21, -23},
               {21, -23},     {-8.5f, -23},    {0, -16},       {8.5f, -23},  {0, -8}};
  // The order here is not back to front: the third entry is a midfield slot (z -23) between
  // defenders. A role can therefore not be read from the index, which is why applyFormation()
  // derives it from the slot's z.
  infor_541 = {{-26, -40.5f}, {-5.8f, -40.5f}, {-21, -23}, {0, -40.5f}, {5.8f, -40.5f},
               {26, -40.5f},  {-8.5f, -23},    {21, -23},  {8.5f, -23}, {0, -8}};
}

// Gives null both when no object carries the camera tag and when the tagged object lacks this
// component, so callers need one null check.
InGameState_Script* InGameState_Script::of(core::Scene& scene) {
  GameObject* cam = scene.findWithTag(tags::MainCamera);
  return cam ? cam->getComponent<InGameState_Script>() : nullptr;
}

void InGameState_Script::note(std::string_view type, std::string_view what, const GameObject* by,
                              const Vec3* at) const {
  if (events) events->event(type, what, by, at);
}

// Null belongs to neither side, so "not the user's side" is not the same as "the CPU's side". The
// set pieces depend on this when nobody has touched the ball: a throw-in then goes to the user.
bool InGameState_Script::isUserSide(const GameObject* o) {
  return o && (o->compareTag(tags::PlayerTeam1) || o->compareTag(tags::GoalKeeper));
}
bool InGameState_Script::isCpuSide(const GameObject* o) {
  return o && (o->compareTag(tags::OponentTeam) || o->compareTag(tags::GoalKeeper_Oponent));
}

// The store has to be fetched first, because applyFormation() reads the formation from it.
// Positions and roles are thus settled before start() runs.
void InGameState_Script::awake() {
  store_ = scene().engine().service<platform::storage::KeyValueStore>();
  data_ = scene().engine().service<platform::storage::DataFolder>();
  readQuickMatch();
  applyFormation();
}

// Matches the stored text against the four known shapes. With no store, or with another text, no
// table is chosen and the players keep the positions and roles they have in the scene.
void InGameState_Script::applyFormation() {
  const std::string info = store_ ? store_->getString(league::keys::Information) : std::string();
  const std::vector<Vec2>* table = nullptr;
  if (info == "4-4-2")
    table = &infor_442;
  else if (info == "4-5-1")
    table = &infor_451;
  else if (info == "5-4-1")
    table = &infor_541;
  else if (info == "3-5-2")
    table = &infor_352;
  if (!table) return;
  // Bounded by both lengths, so a side with fewer than ten players fills the leading slots and
  // extra players stay where they are.
  for (std::size_t i = 0; i < players.size() && i < table->size(); ++i) {
    if (!players[i]) continue;
    auto& t = players[i]->transform();
    const Vec2 slot = (*table)[i];
    // The slot's second number becomes z, while the player's own height is kept so that nobody is
    // sunk into or lifted off the ground.
    t.setPosition(Vec3(slot.x, t.position().y, slot.y));
    // The role is the slot's: who goes into the box at corners and who receives goal kicks
    // follows where the player stands, not the shape the scene was built with.
    if (auto* ps = players[i]->getComponent<Player_Script>()) ps->type = roleOfSlot(slot.y);
    if (info == "3-5-2") platform::os::log("3-5-2");
  }
}

// Worked values: -40.5 is at or below -35 and gives DEFENDER; -8 is at or above -12 and gives
// ATTACKER; -23 and -16 fall between the limits and give MIDDLER. A new formation row must stay on
// the right side of these limits.
TypePlayer InGameState_Script::roleOfSlot(float z) {
  // The user's half is z < 0: the back line stands at -40.5, the midfield from -23 to -16,
  // the forwards at -8.
  if (z <= -35.0f) return TypePlayer::DEFENDER;
  if (z >= -12.0f) return TypePlayer::ATTACKER;
  return TypePlayer::MIDDLER;
}

// loadSquads() must come before the script lists are built, since it finds the opponents and both
// goalkeepers by tag. The services are asked for again only where awake() got none.
void InGameState_Script::start() {
  auto& sc = scene();
  input_ = sc.engine().service<platform::input::Input>();
  if (!store_) store_ = sc.engine().service<platform::storage::KeyValueStore>();
  if (!data_) data_ = sc.engine().service<platform::storage::DataFolder>();
  loadSquads();
  playerScripts_.clear();
  // A missing player still gets a null entry, so playerScripts_ keeps the same indices as players.
  // Loops over the list have to test for null.
  for (GameObject* p : players) playerScripts_.push_back(p ? p->getComponent<Player_Script>() : nullptr);
  oponentScripts_.clear();
  for (GameObject* p : oponents) oponentScripts_.push_back(p->getComponent<Player_Script>());
  keeperScript_ = keeper ? keeper->getComponent<players::GoalKeeper_Script>() : nullptr;
  keeperOponentScript_ =
      keeper_oponent ? keeper_oponent->getComponent<players::GoalKeeper_Script>() : nullptr;
}

namespace {

// Copies a squad member's data onto a player. The height is applied even when the object has no
// player script: only y is scaled, by high / 85, so a value of 170 gives 2.0 and 85 leaves the
// model at 1.0.
void dress(Player_Script* ps, GameObject& o, const league::playerInfor& m) {
  if (ps) {
    ps->Name = m.name;
    ps->Position = m.position;
    ps->Speed = m.speed;
    ps->Control = m.control;
    ps->Mental = m.mental;
  }
  o.transform().setLocalScale(Vec3(1.0f, static_cast<float>(m.high) / 85.0f, 1.0f));
}

}  // namespace

// Appends to what is already there and leaves the stored order alone. With {1, 7} and a squad
// numbered 1 to 12 the result is 1, 7, 2, 3, 4, 5, 6, 8, 9, 10, 11. If the list is empty, the
// lowest shirt number lands in entry 0 and so becomes the keeper.
void completeLineup(std::vector<std::int32_t>& nums, const league::Team& squad) {
  std::vector<std::int32_t> order;
  for (const league::playerInfor& m : squad.players) order.push_back(m.number);
  std::sort(order.begin(), order.end());
  // std::unique removes only neighbouring duplicates, so it depends on the sort above.
  order.erase(std::unique(order.begin(), order.end()), order.end());
  for (std::int32_t n : order) {
    if (nums.size() >= 11) break;
    if (std::find(nums.begin(), nums.end(), n) == nums.end()) nums.push_back(n);
  }
}

// The steps build on each other: the opponent's nation must be known before names are given out,
// and the lineup must be complete before its entries are matched to players. LoadTeams() comes
// last because it picks the kit from awayTeam.
void InGameState_Script::loadSquads() {
  auto& sc = scene();
  // 1. The CPU side and both goalkeepers.
  oponents = sc.findAllWithTag(tags::OponentTeam);
  keeper = sc.findWithTag(tags::GoalKeeper);
  keeper_oponent = sc.findWithTag(tags::GoalKeeper_Oponent);

  // 2. Squads. A broken squad file is reported and the sides keep their scene names: the
  // match is still playable.
  league::Teams squads;
  // Stays false if loading throws. The later steps that read squads test it, so a failed load
  // skips the completion of the lineup and the naming instead of working on an empty list.
  bool haveSquads = false;
  if (auto* res = sc.engine().service<platform::storage::Resources>()) {
    try {
      squads = league::loadTeams(*res);
      haveSquads = true;
    } catch (const std::exception& e) {
      platform::os::log(std::string("squad data: ") + e.what() + "; the sides keep their scene names");
    }
  }

  // 3. Opponent and grass by home or away.
  const std::string local = store_ ? store_->getString(league::keys::Local) : std::string();
  const std::string visit = store_ ? store_->getString(league::keys::Visit) : std::string();
  std::string grass;
  // The opponent is whichever stored side the user is not. In a quick match the user has the
  // "Local" side, so the opponent is "Visit" whatever nation the user picked; in the campaign the
  // user may be either side, and the grass follows.
  if (quickMatch || local == kUserNation) {
    awayTeam = visit;
    grass = std::string(resources::Grass_01);
  } else {
    awayTeam = local;
    grass = std::string(resources::Grass_02);
  }
  if (glassMaterial) glassMaterial->texture = grass;

  // 4. The user's lineup: entry 0 the goalkeeper, 1..10 the slots. A missing or short
  // lineup is completed from the squad's members in shirt-number order (the keeper's
  // number first), skipping the numbers the stored lineup already uses.
  std::vector<std::int32_t> nums;
  // Reading the stored lineup may throw. nums is then still empty, so the completion below builds
  // the whole side from the squad.
  try {
    auto list = data_ ? league::lineUps(*data_).read() : std::vector<league::lineUp>();
    // A quick match uses the stored lineup only when it was made for the nation picked.
    if (!list.empty() && (!quickMatch || list[0].name == userTeam))
      nums = list[0].playerNums.value_or(std::vector<std::int32_t>());
    else if (quickMatch)
      platform::os::log("lineup: quick match; " + userTeam +
                        " is taken from the squad in shirt-number order");
    else
      platform::os::log(
          "lineup: no lineup stored; the user's side is taken from the squad in shirt-number order");
  } catch (const std::exception& e) {
    platform::os::log(std::string("lineup: ") + e.what() +
                      "; the user's side is taken from the squad in shirt-number order");
  }
  if (haveSquads && nums.size() < 11) {
    for (const league::Team& t : squads.NationTeams)
      if (t.nation == userTeam) {
        // The count is taken before completion so that the message can tell a partly stored lineup
        // from an absent one, which has already been logged above.
        const std::size_t stored = nums.size();
        completeLineup(nums, t);
        if (stored > 0 && nums.size() > stored)
          platform::os::log("lineup: only " + std::to_string(stored) +
                            " numbers stored; the rest are taken from the squad in shirt-number order");
        break;
      }
  }

  // 5. Names, attributes and heights.
  if (haveSquads) {
    for (const league::Team& t : squads.NationTeams) {
      if (t.nation == userTeam) {
        // Entry 0 dresses the keeper and entry k dresses players[k - 1], so entry 10 goes to
        // players[9]. Entries past 10 are ignored, and a number the squad does not have leaves
        // that player with the scene's values.
        for (std::size_t k = 0; k < nums.size() && k <= 10; ++k) {
          const league::playerInfor* m = league::findMember(t, nums[k]);
          if (!m) continue;
          if (k == 0) {
            if (keeper) {
              if (auto* g = keeper->getComponent<players::GoalKeeper_Script>()) g->Name = m->name;
              keeper->transform().setLocalScale(Vec3(1.0f, static_cast<float>(m->high) / 85.0f, 1.0f));
            }
          } else if (k - 1 < players.size() && players[k - 1]) {
            dress(players[k - 1]->getComponent<Player_Script>(), *players[k - 1], *m);
          }
        }
      }
      // Not "else": a quick match may put the same nation on both sides.
      if (t.nation == awayTeam) {
        // The CPU side has no lineup: each opponent is looked up by the shirt number its own
        // script already carries. Without a match it keeps its scene name and size.
        for (GameObject* o : oponents) {
          auto* ps = o->getComponent<Player_Script>();
          if (!ps) continue;
          if (const league::playerInfor* m = league::findMember(t, ps->Number)) dress(ps, *o, *m);
        }
        // The CPU goalkeeper is the first member listed in the squad, not one found by number, so
        // the order of the squad data matters here.
        if (!t.players.empty() && keeper_oponent) {
          if (auto* g = keeper_oponent->getComponent<players::GoalKeeper_Script>())
            g->Name = t.players[0].name;
          keeper_oponent->transform().setLocalScale(
              Vec3(1.0f, static_cast<float>(t.players[0].high) / 85.0f, 1.0f));
        }
        // The away labels show the tenth listed member, hence the test for more than nine. They
        // are reached through the first opponent's script.
        if (t.players.size() > 9 && !oponents.empty())
          if (auto* ps = oponents[0]->getComponent<Player_Script>()) {
            if (ps->textTilteAway) ps->textTilteAway->text = t.players[9].position;
            if (ps->textNameAway) ps->textNameAway->text = t.players[9].name;
          }
      }
    }
  }

  // 6. HUD and sound.
  if (map) map->setActive(true);
  if (penalty_Board) penalty_Board->setActive(false);
  source = gameObject().getComponents<core::AudioSource>();

  // 7.
  state = InGameState::PREPARE_TO_KICK_OFF;
  bFirstHalf = 0;

  // 8.
  LoadTeams();
}

// In the campaign, a nation that is not named here leaves the away material with the texture it
// already has. Quick matches take their own path and skip these rules altogether.
void InGameState_Script::LoadTeams() {
  if (quickMatch) {
    dressQuickMatchKits();
    return;
  }
  if (localMaterial) localMaterial->texture = std::string(resources::KitRed);
  if (!visitMaterial) return;
  if (awayTeam == "Japan")
    visitMaterial->texture = std::string(resources::KitNau);
  else if (awayTeam == "Saudi Arabia" || awayTeam == "Oman")
    visitMaterial->texture = std::string(resources::KitXanh);
  else if (awayTeam == "China" || awayTeam == "Australia")
    visitMaterial->texture = std::string(resources::KitVang);
}

void InGameState_Script::onApplicationPause(bool paused) {
  // The callback is told about both directions; the banner is requested on the way into the pause,
  // not on the way back.
  if (paused && IniAds) IniAds->FullBanner();
}

// Distance is measured in the ball's local space, so the ball's scale affects the limit of 1000.
// An object without a player script can still be picked. On a tie the earlier member wins, and
// null means that nobody qualified, for which the set pieces have a fallback.
GameObject* InGameState_Script::SearchPlayerNearBall(const std::vector<GameObject*>& arrayPlayers) {
  if (!sphere) return nullptr;
  const auto& ball = sphere->transform();
  GameObject* best = nullptr;
  float bestDistance = 1000.0f;
  for (GameObject* p : arrayPlayers) {
    if (!p) continue;
    auto* ps = p->getComponent<Player_Script>();
    if (ps && ps->temporallyUnselectable) continue;
    const float d = core::length(ball.inverseTransformPoint(p->transform().position()));
    if (d < bestDistance) {
      bestDistance = d;
      best = p;
    }
  }
  return best;
}

void InGameState_Script::playWhistle() {
  if (source.empty() || !source[0]) return;
  source[0]->volume = 0.2f;
  source[0]->playOneShot(soundWhish);
}

// Shares sceneLoad with the overlay of endOfMatch(), so at most one of them is up: while the
// reference is set, a new banner is dropped, not queued.
void InGameState_Script::showBanner(std::string_view text) {
  if (sceneLoad) return;
  sceneLoad = menus::UIMsg::show(scene(), text);
}

// ---------------------------------------------------------------------------------------
// Dispatch

void InGameState_Script::update() {
  const float dt = time().deltaTime;
  // The timer goes on falling below zero, so a state runs on each frame until something sets a new
  // wait. Exactly zero still counts as waiting.
  timeToChangeState -= dt;
  // Keyboard axes and the on-screen stick are added, so either can steer the shot. The values are
  // refreshed before the wait is tested, and so stay current while the state itself is held back.
  if (isShootPen) {
    const float v = input_ ? input_->getAxis(axes::Vertical) : 0.0f;
    const float h = input_ ? input_->getAxis(axes::Horizontal) : 0.0f;
    fVertical = v + (joystick ? joystick->vertical() : 0.0f);
    fHorizontal = h + (joystick ? joystick->horizontal() : 0.0f);
  }
  if (!(timeToChangeState < 0.0f)) return;
  runState();
}

void InGameState_Script::runState() {
  switch (state) {
    case InGameState::PLAYING:
      casePlaying();
      break;
    case InGameState::PREPARE_TO_KICK_OFF:
      casePrepareToKickOff();
      break;
    // Nothing is done here, so the match stays in this state until something other than this
    // dispatch changes it.
    case InGameState::KICK_OFF:
      break;
    case InGameState::GOAL:
      caseGoal();
      break;
    case InGameState::THROW_IN:
      caseThrowIn();
      break;
    case InGameState::THROW_IN_CHASING:
      caseThrowInChasing();
      break;
    case InGameState::THROW_IN_DOING:
      caseThrowInDoing();
      break;
    case InGameState::THROW_IN_DONE:
      caseThrowInDone();
      break;
    case InGameState::CORNER:
      caseCorner();
      break;
    case InGameState::CORNER_CHASING:
      caseCornerChasing();
      break;
    case InGameState::CORNER_DOING:
      caseCornerDoing();
      break;
    case InGameState::CORNER_DOING_2:
      caseCornerDoing2();
      break;
    case InGameState::CORNER_DONE:
      caseCornerDone();
      break;
    case InGameState::GOAL_KICK:
      caseGoalKick();
      break;
    case InGameState::GOAL_KICK_RUNNING:
      caseGoalKickRunning();
      break;
    case InGameState::GOAL_KICK_KICKING:
      caseGoalKickKicking();
      break;
    case InGameState::RESTING:
      caseResting();
      break;
    case InGameState::PENALTY:
      casePenalty();
      break;
    case InGameState::PENALTY_CHASING:
      casePenaltyChasing();
      break;
    case InGameState::PENALTY_DOING:
      casePenaltyDoing();
      break;
    case InGameState::PENALTY_DOING_2:
      casePenaltyDoing2();
      break;
    case InGameState::PENALTY_DONE:
      casePenaltyDone();
      break;
    case InGameState::PENALTY_END:
      casePenaltyEnd();
      break;
    default:
      break;  // a value outside the enumeration does nothing
  }
}

// ---------------------------------------------------------------------------------------
// Kick-off

using controller::faceFlat;

// A scored-by flag names the side that concedes the kick-off: after scoredbyOponent the user's
// passer starts. The step does not change the state, so it repeats while the state lasts. The
// flags are used up in the first pass; later passes hold the ball and the other players in place.
void InGameState_Script::casePrepareToKickOff() {
  if (goal1) goal1->scored = false;
  if (goal2) goal2->scored = false;
  // Returning here leaves the scored-by flags set, so the kick-off is still given to the right
  // side once ball and centre exist.
  if (!sphere || !center) return;
  auto& ball = sphere->transform();
  ball.setPosition(center->position());
  if (auto* b = sphere->body()) b->setKinematic(false);
  if (auto* c = sphere->collider()) c->setTrigger(false);
  const Vec3 bp = ball.position();

  // Sends a side back to its reset positions, facing the ball. The kicker and mate are left out
  // unless their own side has just scored; otherwise the repeated passes would pull them away from
  // where kickOff() has put them.
  auto lineUp = [&](const std::vector<players::Player_Script*>& side, players::Player_Script* kicker,
                    players::Player_Script* mate, bool scoredFlag) {
    for (players::Player_Script* ps : side) {
      if (!ps) continue;
      if ((ps != mate && ps != kicker) || scoredFlag) ps->transform().setPosition(ps->resetPosition);
      faceFlat(ps->transform(), bp);
    }
  };
  lineUp(playerScripts_, passer, passed, scoredbyPlayer);
  lineUp(oponentScripts_, passer_oponent, passed_oponent, scoredbyOponent);

  // With the ball at x = 0, the user's kicker stands at -1 and faces the ball towards +x, so the
  // mate lands at -1 + 5 = 4. The kicker must be turned before the mate is placed, because the
  // mate's spot follows the kicker's forward direction.
  auto kickOff = [&](players::Player_Script* kicker, players::Player_Script* mate, const Vec3& offset) {
    if (!kicker) return;
    auto& kt = kicker->transform();
    kt.setPosition(bp + offset);
    faceFlat(kt, bp);
    if (mate) mate->transform().setPosition(kt.position() + kt.forward() * 5.0f);
    kicker->state = Player_State::KICK_OFFER;
    sphere->owner = &kicker->gameObject();
    sphere->changeBtnUI = true;
    note("restart", "kick_off", &kicker->gameObject());
  };
  if (scoredbyOponent) kickOff(passer, passed, Vec3(-1.0f, 0.0f, 0.0f));
  if (scoredbyPlayer) kickOff(passer_oponent, passed_oponent, Vec3(1.0f, 0.0f, 0.0f));
  scoredbyPlayer = false;
  scoredbyOponent = false;
}

// ---------------------------------------------------------------------------------------
// Periods

void InGameState_Script::casePlaying() {
  // bFirstHalf is the period counter: 0 and 1 in the first half, 2 in the second, 3 and 4 in extra
  // time. The whistle goes at minutes 46, 91, 106 and 121. At minute 60 in period 2, for example,
  // the test for 91 returns early. As this runs in PLAYING alone, a set piece in progress delays
  // the whistle.
  if (!scorerTime) return;
  const int m = scorerTime->minutes;
  if (m < 45) return;
  if (bFirstHalf == 0) bFirstHalf = 1;
  if (m < 46) return;
  if (bFirstHalf == 1) {
    finalWhistle();
    return;
  }
  if (m < 91) return;
  if (bFirstHalf == 2) {
    finalWhistle();
    // The score after normal time is stored here and overwritten at minute 121 if extra time is
    // played. Quick matches leave the stored scores untouched.
    if (store_ && !quickMatch) {
      store_->setInt(league::keys::ScoreLocal, score_player);
      store_->setInt(league::keys::ScoreVisit, score_visiting);
    }
    return;
  }
  if (m < 106) return;
  if (bFirstHalf == 3) {
    finalWhistle();
    return;
  }
  if (m < 121 || bFirstHalf != 4) return;
  finalWhistle();
  if (store_ && !quickMatch) {
    store_->setInt(league::keys::ScoreLocal, score_player);
    store_->setInt(league::keys::ScoreVisit, score_visiting);
  }
}

// Ends a period without deciding what follows: it rests the field players, frees the ball and
// enters RESTING, where caseResting() picks the next step from the clock and the score.
void InGameState_Script::finalWhistle() {
  playWhistle();
  for (auto* side : {&playerScripts_, &oponentScripts_})
    for (Player_Script* ps : *side) {
      if (!ps) continue;
      ps->state = Player_State::RESTING;
      if (ps->animation) ps->animation->play(clips::rest);
    }
  if (sphere) {
    sphere->owner = nullptr;
    sphere->changeBtnUI = true;
  }
  if (IniAds) IniAds->FullBanner();
  state = InGameState::RESTING;
}

void InGameState_Script::caseResting() {
  if (sphere) {
    // Cleared on each frame of the break, so that a press made while resting does not act after
    // the restart.
    sphere->pressiPhoneShootButton = false;
    sphere->bShootButtonFinished = false;
  }
  timeToRest -= time().deltaTime;
  if (!(timeToRest < 0.0f)) return;
  const int m = scorerTime ? scorerTime->minutes : 0;
  auto ballToCentre = [&] {
    if (sphere && center) sphere->transform().setPosition(center->position());
  };
  // Half-time, since the first whistle comes at minute 46. The user kicked off the first half, so
  // scoredbyPlayer is set to hand this kick-off to the CPU.
  if (m < 91) {
    if (IniAds) IniAds->RequestInterstitial();
    timeToRest = 6.0f;
    bFirstHalf = 2;
    ballToCentre();
    scoredbyPlayer = true;
    scoredbyOponent = false;
    state = InGameState::PREPARE_TO_KICK_OFF;
    return;
  }
  const bool level = score_player == score_visiting;
  // With extra time allowed, a level score at minute 91 starts period 3 with the user's kick-off,
  // and minute 106 starts period 4 with the CPU's. At 121 a level score leads to the shoot-out and
  // any other ends the match. A side that leads at 91 skips this block and has won.
  if (isExtra && (m > 104 || level)) {
    if ((level && m < 105) || (m >= 106 && m < 121)) {
      if (IniAds) IniAds->RequestInterstitial();
      timeToRest = 6.0f;
      if (m >= 91 && m <= 104) {
        bFirstHalf = 3;
        scoredbyPlayer = false;
        scoredbyOponent = true;
      } else if (m >= 106 && m <= 119) {
        bFirstHalf = 4;
        scoredbyPlayer = true;
        scoredbyOponent = false;
      }
      ballToCentre();
      state = InGameState::PREPARE_TO_KICK_OFF;
    } else if (m == 105) {
      // waits
    } else if (level) {
      timeToRest = 6.0f;
      penaltyTurns = 0;
      state = InGameState::PENALTY;
    } else {
      endOfMatch("calculateDataAfterRound: 450");
    }
    return;
  }
  endOfMatch("calculateDataAfterRound: 434");
}

void InGameState_Script::endOfMatch(const char* debugLine) {
  // timeToRest is not reset on the way here, so caseResting() calls this on each further frame.
  // The flag keeps the scene change and the recording from being repeated.
  if (sceneRequested_) return;
  if (quickMatch) {
    endQuickMatch();
    return;
  }
  if (!resultsRecorded_) platform::os::log(debugLine);
  // A win leads on through the overlay, a draw or defeat straight to the team selection. Waiting
  // for a banner returns before sceneRequested_ is set, so the next frame tries again.
  if (score_player > score_visiting) {
    // A banner still on screen is waited for; the overlay then leads on by itself.
    if (sceneLoad) return;
    GameObject* overlay = scene().instantiate(resources::UILoadScene);
    if (overlay)
      sceneLoad = overlay;
    else
      scene().engine().loadScene(scenes::Select_Team);
    sceneRequested_ = true;
    calculateDataAfterRound();
  } else {
    scene().engine().loadScene(scenes::Select_Team);
    sceneRequested_ = true;
    calculateDataAfterRound();
  }
}

// ---------------------------------------------------------------------------------------
// Goal celebration

void InGameState_Script::caseGoal() {
  // Repeated on each frame of the celebration, which keeps both sides still until timeToKickOff
  // runs out.
  for (auto* side : {&playerScripts_, &oponentScripts_})
    for (Player_Script* ps : *side) {
      if (!ps) continue;
      ps->state = Player_State::THROW_IN;
      if (ps->animation) ps->animation->play(clips::rest, false);
    }
  if (keeperScript_) keeperScript_->state = GoalKeeper_State::RESTING;
  if (keeperOponentScript_) keeperOponentScript_->state = GoalKeeper_State::RESTING;
  timeToKickOff -= time().deltaTime;
  if (timeToKickOff < 0.0f) {
    timeToKickOff = 4.0f;
    // Without a scorer the kick-off step would place no kicker and give the ball no owner, so the
    // user's side gets it by default.
    if (!scoredbyOponent && !scoredbyPlayer) scoredbyOponent = true;
    state = InGameState::PREPARE_TO_KICK_OFF;
    // Must follow the RESTING assignments above: in this last pass both run, and the later one has
    // to win for the keepers to walk back.
    if (keeperScript_) keeperScript_->state = GoalKeeper_State::GO_ORIGIN;
    if (keeperOponentScript_) keeperOponentScript_->state = GoalKeeper_State::GO_ORIGIN;
  }
  if (sphere)
    if (auto* c = sphere->collider()) c->setTrigger(false);
}

}  // namespace match
