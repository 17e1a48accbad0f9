/*
 * Runs an online match as a state machine that two phones keep in step by messages. awake() binds
 * the network link, trySetUp() is polled until both sides exist and then fixes role and tags, and
 * update() runs the current state's case. One phone is the master: it keeps the clock, ends the
 * periods and restarts stalled set pieces. Set pieces are driven by the phone whose side takes
 * them, while the other waits for the messages. After set-up, players and the Player_ names mean
 * the local side on either phone, while score_player stays the master's goals on both.
 */
#include "game/online/InGameState_Net.h"

#include <algorithm>
#include <exception>

#include "game/league/SettingsKeys.h"
#include "game/league/SquadData.h"
#include "game/league/lineUps.h"
#include "game/match/Camera_Script.h"
#include "game/match/ControllerHelpers.h"
#include "game/match/ScorerTimeHUD.h"
#include "game/menus/AdmobInGame.h"
#include "game/online/LineupExchange.h"
#include "game/online/Sphere_Net.h"
#include "game/players/Banner.h"
#include "game/players/Corner_Script.h"
#include "game/players/GoalKeeper_Script.h"
#include "game/players/Goal_Script.h"
#include "game/players/MatchStats.h"
#include "game/players/Player_Script.h"
#include "game/players/UserBot.h"
#include "platform/anim/Animation.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualJoystick.h"
#include "platform/net/RoomClient.h"
#include "platform/os/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Resources.h"
#include "platform/ui/Elements.h"

namespace online {

namespace core = platform::core;
using match::GoalKeeper_State;
using match::InGameState;
using match::Player_State;
using match::controller::faceFlat;
using match::controller::nt;
using match::controller::play;
using match::controller::playing;
using platform::core::Vec3;
using players::Player_Script;

namespace {

Player_Script* scriptOf(GameObject* o) { return o ? o->getComponent<Player_Script>() : nullptr; }

}  // namespace

InGameState_Net* InGameState_Net::Instance(core::Scene& scene) {
  return scene.findObjectOfType<InGameState_Net>(true);
}

bool InGameState_Net::isMaster() const {
  // The roles hold for the whole match: the room's master may change when a user leaves (at
  // the end, too), and the calls that were sent before must still be read as they were meant.
  if (role_ >= 0) return role_ == 1;
  // While role_ is still negative the room's current master decides, and a phone with no link acts
  // as master.
  return link_ ? link_->isMaster() : true;
}

// ---------------------------------------------------------------------------------------
// Start

void InGameState_Net::awake() {
  // First start step: the master's role values until the set-up has read the lineups.
  Player_tag_name = "PlayerTeam1";
  Oponent_tag_name = "OponentTeam";
  Keeper_name = "GoalKeeper";
  KeeperOponent_name = "GoalKeeper_Oponent";
  Corner_Tag_Player = "Corner_Player";
  Corner_Tag_Oponent = "Corner_Oponent";
  link_ = NetLink::of(scene());
  identity_ = getComponent<NetIdentity>();
  // send() drops a message when there is no identity, so the controller gets one here under a
  // fixed view id if the scene gave it none.
  if (link_ && !identity_) identity_ = &link_->attach(gameObject(), kControllerViewId);
  if (link_) link_->onOtherLeft = [this] { otherLeft(); };
  inputNet_ = scene().engine().service<platform::input::Input>();
  storeNet_ = scene().engine().service<platform::storage::KeyValueStore>();
  // Polled rather than called once, because the other phone's players arrive over the network at a
  // moment this phone cannot know.
  scene().everyFrame([this] { return trySetUp(); }, &gameObject());
}

void InGameState_Net::start() {
  const bool master = isMaster();
  if (master) ran = random().range(0, 10);
  // These flags also choose who kicks off: casePrepareToKickOff() gives the ball to the phone with
  // scoredbyOponent set. The master therefore starts as if it had just conceded, and the other
  // phone as if it had scored.
  scoredbyPlayer = !master;
  scoredbyOponent = master;
  if (glassMaterial)
    glassMaterial->texture = master ? "Textures/Grass_GrassInside_01" : "Textures/Grass_GrassInside_02";
  if (map) map->setActive(true);
  if (penalty_Board) penalty_Board->setActive(false);
  source = gameObject().getComponents<core::AudioSource>();
  // trySetUp() goes ahead only in this state and update() runs no case in it, so the match idles
  // here until the set-up moves it on.
  state = WAITING;
  // Period counter: 0 is the first half, 1 the same half once minute 45 is reached, 2 the second
  // half, 3 and 4 the halves of extra time. casePlaying() pairs it with the minute so that a
  // period ends once.
  bFirstHalf = 0;
  // A local team outside these lists leaves both materials with the textures they already have.
  if (localMaterial && visitMaterial) {
    if (localTeam == "Saudi Arabia" || localTeam == "Oman" || localTeam == "Italia") {
      localMaterial->texture = "Textures/player_Xanh_texture";
      visitMaterial->texture = "Textures/player_Red_texture";
    } else if (localTeam == "Australia" || localTeam == "China") {
      localMaterial->texture = "Textures/player_Vang_texture";
      visitMaterial->texture = "Textures/player_Red_texture";
    } else if (localTeam == "Japan") {
      localMaterial->texture = "Textures/player_Nau_texture";
      visitMaterial->texture = "Textures/player_Vang_texture";
    } else if (localTeam == "Viet Nam" || localTeam == "Spain") {
      localMaterial->texture = "Textures/player_Red_texture";
      visitMaterial->texture = "Textures/player_Vang_texture";
    }
  }
}

// Searches by the current tag names, so it has to run again after setUpFromLineups() swaps them on
// the phone that is not the master. Until then both phones see the match from the master's side.
void InGameState_Net::findSides() {
  auto& sc = scene();
  keeper = sc.findWithTag(Keeper_name);
  keeper_oponent = sc.findWithTag(KeeperOponent_name);
  players = sc.findAllWithTag(Player_tag_name);
  oponents = sc.findAllWithTag(Oponent_tag_name);
}

bool InGameState_Net::trySetUp() {
  if (setUpDone_) return true;
  if (state != WAITING) return false;  // the set-up always follows the second start step
  findSides();
  if (!ball_) ball_ = scene().findObjectOfType<Sphere_Net>();
  if (!ball_ || !keeper || !keeper_oponent || players.empty() || oponents.empty()) return false;
  // Both sides exist once both phones have created theirs; give the late copies a frame to
  // finish arriving (the other phone creates its eleven in one frame).
  if (players.size() < 10 || oponents.size() < 10) return false;
  sphere = ball_;
  if (auto* g = keeper->getComponent<players::GoalKeeper_Script>()) g->sphere = ball_;
  setUpFromLineups();
  return setUpDone_;
}

void InGameState_Net::setUpFromLineups() {
  const bool master = isMaster();
  // From here on isMaster() answers from role_ and no longer asks the room.
  role_ = master ? 1 : 0;
  // Set again because start() read the room's master before the role was fixed, and that answer
  // may have changed since.
  scoredbyOponent = master;
  scoredbyPlayer = !master;
  const std::string local = storeNet_ ? storeNet_->getString(league::keys::Local) : std::string();
  const std::string visit = storeNet_ ? storeNet_->getString(league::keys::Visit) : std::string();
  platform::os::log(local);
  if (AwayIcon) AwayIcon->sprite = "Textures/" + visit;
  if (homeIcon) homeIcon->sprite = "Textures/" + local;

  league::Teams squads;
  std::vector<league::lineUp> lineups;
  try {
    if (auto* res = scene().engine().service<platform::storage::Resources>())
      squads = league::loadTeams(*res);
    lineups = lineUpStoreOf(scene().engine()).read();
  } catch (const std::exception& e) {
    platform::os::log(std::string("online set-up: ") + e.what());
    // setUpDone_ stays false, so trySetUp() tries again at the next poll. The tag names are not
    // swapped yet, so the repeat starts from the same view of the sides. A lineup that is too
    // short, below, ends the attempts instead.
    return;
  }
  // Both lineups are needed, eleven numbers each; otherwise the match stays waiting.
  auto eleven = [](const league::lineUp& l) { return l.playerNums && l.playerNums->size() >= 11; };
  if (lineups.size() < 2 || !eleven(lineups[0]) || !eleven(lineups[1])) {
    platform::os::log("online set-up: the lineup store lacks a side; the match waits");
    setUpDone_ = true;  // abandoned: the state stays WAITING
    return;
  }
  playersObj.clear();
  // Gives one side its names, attributes and heights from the lineup, and returns the team, or
  // null when the nation is not in the squads. A null team leaves the objects as they are and adds
  // nothing to playersObj.
  auto dress = [&](const std::string& nation, const league::lineUp& lu, GameObject* gk,
                   const std::vector<GameObject*>& side) {
    const league::Team* team = nullptr;
    for (const auto& t : squads.NationTeams)
      if (t.nation == nation) team = &t;
    if (!team) return team;
    for (std::size_t k = 0; k <= 10; ++k) {
      const league::playerInfor* m = league::findMember(*team, (*lu.playerNums)[k]);
      if (!m) continue;
      // Slot 0 of the lineup is the keeper and slot k is field player k - 1, so slot 10 goes to
      // side[9]. The order in which findSides() lists the players therefore decides who gets which
      // number.
      GameObject* o = k == 0 ? gk : (k - 1 < side.size() ? side[k - 1] : nullptr);
      if (!o) continue;
      if (k == 0) {
        if (auto* g = o->getComponent<players::GoalKeeper_Script>()) g->Name = m->name;
      } else if (auto* ps = o->getComponent<Player_Script>()) {
        ps->Name = m->name;
        ps->Position = m->position;
        ps->Speed = m->speed;
        ps->Control = m->control;
        ps->Mental = m->mental;
      }
      // Only the height is scaled, with 85 as the neutral value: a high of 85 gives 1.0 and 102
      // gives 1.2.
      o->transform().setLocalScale(Vec3(1.0f, static_cast<float>(m->high) / 85.0f, 1.0f));
      // The order is keeper then field players, local side first, and miniMap() pairs it index by
      // index with its icons. A member that is not found is skipped, which leaves fewer than 22
      // entries and makes miniMap() draw nothing.
      playersObj.push_back(o);
    }
    return team;
  };
  // Dressing has to come before the swap below: on both phones keeper and players still mean the
  // GoalKeeper and PlayerTeam1 objects, so the first lineup goes to the same objects on each.
  dress(local, lineups[0], keeper, players);
  if (const league::Team* t = dress(visit, lineups[1], keeper_oponent, oponents))
    if (t->players.size() > 9 && !oponents.empty())
      if (auto* ps = oponents[0]->getComponent<Player_Script>()) {
        if (ps->textTilteAway) ps->textTilteAway->text = t->players[9].position;
        if (ps->textNameAway) ps->textNameAway->text = t->players[9].name;
      }

  if (!master) {
    // The other phone attacks towards -z: its camera looks from the other end, and the
    // controls, taken relative to the camera, turn with it.
    if (auto* follow = getComponent<match::Camera_Script>()) {
      follow->targetOffsetPos.z = -follow->targetOffsetPos.z;
      std::swap(follow->PlayerSide, follow->OponentSide);
    }
    // From here the Player_ names mean the local side on this phone as well. The tags on the
    // objects themselves do not change, so code that needs a fixed end of the pitch must compare
    // with the literal tag.
    Player_tag_name = "OponentTeam";
    Oponent_tag_name = "PlayerTeam1";
    Keeper_name = "GoalKeeper_Oponent";
    KeeperOponent_name = "GoalKeeper";
    Corner_Tag_Player = "Corner_Oponent";
    Corner_Tag_Oponent = "Corner_Player";
  }
  findSides();
  // The two kick-off players: passer starts with the ball and passed stands in front of him, see
  // casePrepareToKickOff().
  passer = players.size() > 8 ? scriptOf(players[8]) : nullptr;
  passed = players.size() > 9 ? scriptOf(players[9]) : nullptr;
  passer_oponent = oponents.size() > 8 ? scriptOf(oponents[8]) : nullptr;
  passed_oponent = oponents.size() > 9 ? scriptOf(oponents[9]) : nullptr;

  ownScripts_.clear();
  // Null entries are kept so that the indices match players; that is why the loops over
  // ownScripts_ test each pointer.
  for (GameObject* o : players) ownScripts_.push_back(scriptOf(o));
  for (Player_Script* ps : ownScripts_)
    if (ps) {
      ps->players = players;
      ps->oponents = oponents;
    }
  ownKeeper_ = keeper ? keeper->getComponent<players::GoalKeeper_Script>() : nullptr;
  if (ownKeeper_) ownKeeper_->sphere = ball_;
  if (auto* k = keeper_oponent ? keeper_oponent->getComponent<players::GoalKeeper_Script>() : nullptr)
    k->sphere = ball_;
  // Passed in the local view, own side first, so this has to follow the swap and the second
  // findSides().
  ball_->bindSides(players, oponents);
  // The goal-line volumes name the keeper of their end; the goals count for the other end.
  for (auto* c : scene().findObjectsOfType<players::Corner_Script>()) {
    // Compared with the literal tag because Corner_Tag_Player has been swapped on the other phone,
    // while the volume still lies at the same end.
    const bool playerEnd = c->gameObject().compareTag("Corner_Player");
    c->goalKeeper = scene().findWithTag(playerEnd ? "GoalKeeper" : "GoalKeeper_Oponent");
  }
  for (auto* g : scene().findObjectsOfType<players::Goal_Script>()) {
    const bool playerEnd = g->gameObject().name() == "Goal_Trigger";
    if (GameObject* k = scene().findWithTag(playerEnd ? "GoalKeeper" : "GoalKeeper_Oponent"))
      g->goalKeeper = k->getComponent<players::GoalKeeper_Script>();
  }
  // The bot's tags and aim must be in place before its start() is called here, and they are right
  // only after the swap.
  if (auto* bot = getComponent<players::UserBot>()) {
    bot->sideTag = Player_tag_name;
    bot->otherTag = Oponent_tag_name;
    bot->keeperTag = Keeper_name;
    bot->otherKeeperTag = KeeperOponent_name;
    bot->attackAim = master ? "Positions/goalPositionOpp" : "Positions/goalPosition";
    bot->start();
  }
  setUpDone_ = true;
  // Leaving WAITING is what lets update() begin to run the cases.
  state = InGameState::PREPARE_TO_KICK_OFF;
}

// ---------------------------------------------------------------------------------------
// Messages

void InGameState_Net::send(Target target, std::string_view name, Args args) {
  // Without a link or an identity the message is dropped silently, so the cases can call this
  // without checking for a network.
  if (link_ && identity_) link_->rpc(*identity_, target, name, std::move(args));
}

// Changes the state here and tells the other phone at once. Setting lastKnown_ as well keeps
// publishLocalChange() from sending the same change a second time.
void InGameState_Net::sendState(InGameState s) {
  state = s;
  lastKnown_ = s;
  send(Target::Others, "transGameState", {static_cast<std::int32_t>(s)});
}

// The scored argument is told from the master's view. With true, the master sets scoredbyPlayer
// and the other phone sets scoredbyOponent; with false it is the other way round. The two totals
// are not turned: home is the master's count on both phones.
void InGameState_Net::onScore(std::int32_t home, std::int32_t away, bool scored) {
  score_player = knownHome_ = home;
  score_visiting = knownAway_ = away;
  if (scored == isMaster()) {
    scoredbyPlayer = true;
    scoredbyOponent = false;
  } else {
    scoredbyPlayer = false;
    scoredbyOponent = true;
  }
}

void InGameState_Net::onTimeMatch(std::int32_t t) {
  if (scorerTime) scorerTime->timeMatch = static_cast<float>(t);
}

// The master's period end outranks what the other phone decided at the same moment: during
// the rest only the master's restart moves the other phone on, and nothing moves the master.
bool InGameState_Net::restHolds(InGameState incoming) const {
  if (state != InGameState::RESTING) return false;
  return isMaster() || incoming != InGameState::PREPARE_TO_KICK_OFF;
}

void InGameState_Net::onState(InGameState s) {
  if (ended_ || restHolds(s)) return;
  state = s;
  // A received state is marked as known, otherwise publishLocalChange() would send it back to the
  // phone it came from.
  lastKnown_ = s;
  if (s == InGameState::RESTING) {
    // The master's period end.
    setOwnState(Player_State::RESTING, true);
    if (ball_) ball_->owner = nullptr;
    timeToRest = 6.0f;
  }
}

void InGameState_Net::onGoal(std::int32_t home, std::int32_t away, bool masterScored,
                             const std::string& scorer, std::int32_t m) {
  if (ended_) return;
  // The totals are taken over as sent, not added to, so both phones show the same score after the
  // message.
  score_player = knownHome_ = home;
  score_visiting = knownAway_ = away;
  scoredbyPlayer = masterScored == isMaster();
  scoredbyOponent = !scoredbyPlayer;
  // The goal is listed before the rest check, so one that arrives just after the period end still
  // counts although the state does not change.
  goals.push_back({scorer, m, masterScored});
  if (restHolds(InGameState::GOAL)) return;  // counted; the period is over all the same
  if (ball_) ball_->owner = nullptr;
  // Marks all goal volumes as scored; casePrepareToKickOff() clears the mark again.
  for (auto* g : scene().findObjectsOfType<players::Goal_Script>()) g->scored = true;
  // update() runs no case until this falls below zero, so the goal stands for two seconds before
  // caseGoal() starts.
  timeToChangeState = 2.0f;
  state = lastKnown_ = InGameState::GOAL;
  players::showBanner(scene(), "GOAL!");
}

// Takes over a throw-in or corner judged by the other phone. The arguments follow
// publishLocalChange(): state, side position, name of the last toucher, index of the corner
// volume, and whether the upper corner is meant. A missing state reads as -1 and is refused.
void InGameState_Net::onSetPiece(const Args& a) {
  const auto s = static_cast<InGameState>(argInt(a, 0, -1));
  if (ended_ || (s != InGameState::THROW_IN && s != InGameState::CORNER) || restHolds(s)) return;
  // Objects travel by name, so the names must be the same on both phones; an empty name means that
  // nobody touched the ball.
  GameObject* toucher = argText(a, 2).empty() ? nullptr : scene().find(argText(a, 2));
  lastTouched = toucher;
  if (ball_) ball_->owner = nullptr;
  timeToChangeState = 2.0f;
  if (s == InGameState::THROW_IN) {
    positionSide = argVec3(a, 1, positionSide);
    players::showBanner(scene(), "THROW IN");
  } else if (s == InGameState::CORNER) {
    const auto volumes = scene().findObjectsOfType<players::Corner_Script>();
    // The volume travels as its index in findObjectsOfType(), which works only while both phones
    // list the volumes in the same order. An index out of range leaves the state as it was.
    const std::int32_t k = argInt(a, 3, -1);
    if (k < 0 || k >= static_cast<std::int32_t>(volumes.size())) return;
    players::Corner_Script* c = volumes[static_cast<std::size_t>(k)];
    areaCorner = c->area;
    goal_kick = c->point_goalkick;
    goalKeeper = c->goalKeeper;
    cornerTrigger = &c->gameObject();
    cornerSource = argBool(a, 4) ? c->upPosition : c->downPosition;
  } else {
    return;  // no other state is a set piece's decision
  }
  state = lastKnown_ = s;
}

void InGameState_Net::onEndMatch() {
  // Only the master ends the match; the same call arriving at the master is not the master's.
  if (!isMaster()) endMatch("the master ended the match");
}

// Notices a state that was set directly, without sendState(), by comparing it with lastKnown_, and
// sends it once. Goals and set pieces need more than the state number, so they have messages of
// their own.
void InGameState_Net::publishLocalChange() {
  // WAITING is not sent, since each phone leaves it through its own set-up.
  if (state == lastKnown_ || state == WAITING || ended_) return;
  const InGameState s = state;
  lastKnown_ = s;
  auto nameOf = [](GameObject* o) { return o ? o->name() : std::string(); };
  // knownHome_ still holds the score before this goal, which shows who scored. From 1-0, a change
  // to 2-0 means the master's side did; a change to 1-1 leaves home at 1, so it was the other
  // side. The known totals may move up only after this comparison.
  if (s == InGameState::GOAL) {
    // Only the phone judging the ball gets here (see OnlineTriggers.h).
    const bool masterScored = score_player > knownHome_;
    const std::string scorer =
        lastTouched ? players::MatchStats::scorerName(*lastTouched, masterScored) : std::string();
    const std::int32_t home = score_player, away = score_visiting;
    send(Target::Others, "transGoal", {home, away, masterScored, scorer, minute()});
    knownHome_ = home;
    knownAway_ = away;
    // The message goes to the other phone only, so the flags and the goal list that onGoal() fills
    // there are filled here by hand.
    scoredbyPlayer = masterScored == isMaster();
    scoredbyOponent = !scoredbyPlayer;
    goals.push_back({scorer, minute(), masterScored});
    return;
  }
  if (s == InGameState::THROW_IN || s == InGameState::CORNER) {
    // Index and corner matter for a corner only. A throw-in sends them too, but onSetPiece() then
    // reads just the position.
    std::int32_t index = -1;
    bool up = false;
    const auto volumes = scene().findObjectsOfType<players::Corner_Script>();
    for (std::size_t k = 0; k < volumes.size(); ++k)
      if (&volumes[k]->gameObject() == cornerTrigger) {
        index = static_cast<std::int32_t>(k);
        up = cornerSource == volumes[k]->upPosition;
      }
    send(Target::Others, "transSetPiece",
         {static_cast<std::int32_t>(s), positionSide, nameOf(lastTouched), index, up});
    return;
  }
  send(Target::Others, "transGameState", {static_cast<std::int32_t>(s)});
}

void InGameState_Net::lateUpdate() { publishLocalChange(); }

// A set piece whose acting phone lost a step (its taker gone, a call that came too late)
// would hold both phones for ever: the master restarts play after a while, on both phones.
void InGameState_Net::referee() {
  // The time runs per state: every change sets it back to zero, so a set piece that keeps moving
  // through its steps is not cut short unless a single step reaches kSetPieceLimit.
  if (state != refereeState_) {
    refereeState_ = state;
    refereeTime_ = 0.0f;
    return;
  }
  // Everything outside these four states counts as a set piece, the throw-in, corner and goal-kick
  // steps among them. WAITING does not get this far, because update() returns before calling
  // referee().
  const bool setPiece = state != InGameState::PLAYING && state != InGameState::RESTING &&
                        state != InGameState::GOAL && state != InGameState::PREPARE_TO_KICK_OFF;
  refereeTime_ += time().deltaTime;
  if (!isMaster() || !setPiece || refereeTime_ < kSetPieceLimit) return;
  platform::os::log("set piece " + std::to_string(static_cast<int>(state)) + " stalled: play restarts");
  if (ball_) {
    ballKinematic(false);
    ballTrigger(false);
    ball_->announceOwner(nullptr, true);
  }
  // An empty name stands for no taker, as at the end of a throw-in or a corner.
  send(Target::All, "transCandidateToThrowIn", {std::string()});
  for (Player_Script* ps : ownScripts_)
    if (ps) {
      if (auto* b = ps->body()) b->setKinematic(true);
      ps->state = Player_State::MOVE_AUTOMATIC;
    }
  sendState(InGameState::PLAYING);
}

void InGameState_Net::otherLeft() {
  if (leaving_ || ended_) return;
  // Set before disconnecting, so that a further call during the shutdown stops at the check above.
  leaving_ = true;
  platform::os::log("the other user left the room");
  if (link_ && link_->client) link_->client->disconnect();
  // After this frame: the scene that runs this call must outlive it.
  scene().engine().loadScene(match::scenes::Setting_Team);
}

void InGameState_Net::showPause() {
  if (dialogPause) dialogPause->setActive(true);
}
void InGameState_Net::rePlay() {
  if (dialogPause) dialogPause->setActive(false);
}
void InGameState_Net::toMainMenu() {
  // Set first so that otherLeft(), if it is called while the room closes, returns at once and does
  // not load the team screen in place of the menu.
  leaving_ = true;
  if (link_ && link_->client) {
    link_->client->leaveRoom();
    link_->client->disconnect();
  }
  if (IniAds) IniAds->FullBanner();
  scene().engine().loadScene(match::scenes::Menu);  // after this frame
}

// ---------------------------------------------------------------------------------------
// Per frame

void InGameState_Net::fixedUpdate() {
  if (isMaster()) ran = random().range(0, 10);
}

// Draws only with a full set of 22 players; a null icon or player is skipped.
void InGameState_Net::miniMap() {
  if (playersObj.size() != 22 || playersMap.size() < 22) return;
  for (std::size_t d = 0; d < 22; ++d) {
    if (!playersMap[d] || !playersObj[d]) continue;
    const Vec3 p = playersObj[d]->transform().position();
    // The map lies on its side: the pitch's z becomes the map's x, and the pitch's x runs down the
    // map. A player at x = -37.5 lands at -52, and one at x = 0 lands 37.5 * yTransform below
    // that.
    playersMap[d]->transform().setLocalPosition(
        Vec3(p.z * xTransform, -52.0f - yTransform * (p.x + 37.5f), 0.0f));
  }
}

int InGameState_Net::minute() const { return scorerTime ? scorerTime->minutes : 0; }

// Touches the local side only; the opponents on this phone are moved by the other one.
void InGameState_Net::setOwnState(Player_State s, bool restClip) {
  for (Player_Script* ps : ownScripts_) {
    if (!ps) continue;
    ps->state = s;
    if (restClip && ps->animation) ps->animation->play("rest");
  }
}

void InGameState_Net::update() {
  miniMap();
  if (state == WAITING || ended_) return;
  // Has to come before runState(). If a trigger set THROW_IN since the last check, caseThrowIn()
  // could go straight to THROW_IN_CHASING by sendState(), and the set piece with its position
  // would never be sent.
  publishLocalChange();
  referee();
  timeToChangeState -= time().deltaTime;
  if (isShootPen) {
    const float v = inputNet_ ? inputNet_->getAxis("Vertical") : 0.0f;
    const float h = inputNet_ ? inputNet_->getAxis("Horizontal") : 0.0f;
    fVertical = v + (joystick ? joystick->vertical() : 0.0f);
    fHorizontal = h + (joystick ? joystick->horizontal() : 0.0f);
  }
  // The delay holds back the cases only; publishing and the referee's clock carry on. Exactly zero
  // still waits.
  if (!(timeToChangeState < 0.0f)) return;
  runState();
}

// ---------------------------------------------------------------------------------------
// Kick-off, periods, goals

void InGameState_Net::casePrepareToKickOff() {
  for (auto* g : scene().findObjectsOfType<players::Goal_Script>()) g->scored = false;
  if (!ball_ || !center) return;
  auto& bt = ball_->transform();
  bt.setPosition(center->position());
  if (auto* b = ball_->body()) {
    b->setKinematic(false);
    b->setVelocity(Vec3(0.0f));
  }
  if (auto* c = ball_->collider()) c->setTrigger(false);
  const Vec3 bp = bt.position();
  for (Player_Script* ps : ownScripts_) {
    if (!ps) continue;
    // The two kick-off players go to their reset positions only when this side scored and the
    // other one kicks off. When this side conceded they are left out here, because the block below
    // places them at the ball.
    if ((ps != passed && ps != passer) || scoredbyPlayer) ps->transform().setPosition(ps->resetPosition);
    faceFlat(ps->transform(), bp);
  }
  if (scoredbyOponent && passer) {
    auto& kt = passer->transform();
    // The passer stands one unit from the ball and faces it, and passed stands five units ahead of
    // him. With the ball at x = 0 they end up at x = -1 and x = 4.
    kt.setPosition(bp + Vec3(-1.0f, 0.0f, 0.0f));
    faceFlat(kt, bp);
    if (passed) passed->transform().setPosition(kt.position() + kt.forward() * 5.0f);
    passer->state = Player_State::KICK_OFFER;
    platform::os::log("set owner");
    ball_->announceOwner(&passer->gameObject(), true);
  }
  // Both flags are used up here, so if this step runs again it hands the ball to nobody.
  scoredbyPlayer = false;
  scoredbyOponent = false;
}

void InGameState_Net::endOfPeriod(int m) {
  if (!source.empty() && source[0]) {
    source[0]->volume = 0.2f;
    source[0]->playOneShot(soundWhish);
  }
  setOwnState(Player_State::RESTING, true);
  if (ball_) ball_->announceOwner(nullptr, true);
  // The result is stored at the end of normal time, minute 91 with counter 2, and at the end of
  // extra time, minute 121 with counter 4, but not at the breaks between halves.
  if ((m >= 91 && bFirstHalf == 2) || (m >= 121 && bFirstHalf == 4)) {
    if (storeNet_) {
      storeNet_->setInt(league::keys::ScoreLocal, score_player);
      storeNet_->setInt(league::keys::ScoreVisit, score_visiting);
    }
  }
  if (IniAds) IniAds->FullBanner();
  // Set directly and not by sendState(), so publishLocalChange() sends it afterwards. The clock
  // message below therefore leaves first, and onState() then puts the other phone's side to rest.
  state = InGameState::RESTING;
  if (scorerTime) send(Target::Others, "transTimeMatch", {static_cast<std::int32_t>(scorerTime->timeMatch)});
}

void InGameState_Net::casePlaying() {
  // The master's clock ends the periods; the other phone follows its messages, and takes the
  // master's clock every few seconds so that the minutes of its goals agree.
  if (!scorerTime || !isMaster()) return;
  clockWait_ -= time().deltaTime;
  if (clockWait_ < 0.0f) {
    clockWait_ = 3.0f;
    send(Target::Others, "transTimeMatch", {static_cast<std::int32_t>(scorerTime->timeMatch)});
  }
  // Each limit is tied to a counter value. At minute 46 with counter 1 the first half ends;
  // caseResting() then sets 2, and the same minute 46 now falls out at the test for 91, so the
  // second half can run.
  const int m = scorerTime->minutes;
  if (m < 45) return;
  if (bFirstHalf == 0) {
    send(Target::Others, "transTimeMatch", {static_cast<std::int32_t>(scorerTime->timeMatch)});
    bFirstHalf = 1;
  }
  if (m < 46) return;
  if (bFirstHalf == 1) return endOfPeriod(m);
  if (m < 91) return;
  if (bFirstHalf == 2) return endOfPeriod(m);
  if (m < 106) return;
  if (bFirstHalf == 3) return endOfPeriod(m);
  if (m < 121 || bFirstHalf != 4) return;
  endOfPeriod(m);
}

void InGameState_Net::caseGoal() {
  setOwnState(Player_State::RESTING, true);
  if (ownKeeper_) ownKeeper_->state = GoalKeeper_State::RESTING;
  // The conceding phone takes the kick-off, so it alone counts the wait down and sends the next
  // state, while the scoring phone waits for that message. A goal with neither flag set is treated
  // as conceded.
  const bool conceded = scoredbyOponent || (!scoredbyOponent && !scoredbyPlayer);
  if (conceded) {
    timeToKickOff -= time().deltaTime;
    if (timeToKickOff < 0.0f) {
      timeToKickOff = 4.0f;
      if (!scoredbyOponent && !scoredbyPlayer) scoredbyOponent = true;
      sendState(InGameState::PREPARE_TO_KICK_OFF);
    }
    ballTrigger(false);
  }
  if (ownKeeper_) ownKeeper_->state = GoalKeeper_State::GO_ORIGIN;
}

void InGameState_Net::caseResting() {
  if (ball_) {
    ball_->pressiPhoneShootButton = false;
    ball_->bShootButtonFinished = false;
  }
  if (!isMaster()) return;
  timeToRest -= time().deltaTime;
  if (!(timeToRest < 0.0f)) return;
  const int m = minute();
  const bool master = isMaster();
  // Starts the next period, with the side that kicks off treated as the one that conceded. For the
  // second half masterKicksOff is false: the master gets scoredbyPlayer, the message carries true,
  // and onScore() on the other phone turns that into scoredbyOponent, which gives it the ball.
  auto restart = [&](int half, bool masterKicksOff) {
    if (IniAds) IniAds->RequestInterstitial();
    timeToRest = 6.0f;
    bFirstHalf = half;
    if (center) ballAt(center->position());
    if (masterKicksOff == master) {
      scoredbyOponent = true;
      scoredbyPlayer = false;
    } else {
      scoredbyPlayer = true;
      scoredbyOponent = false;
    }
    send(Target::All, "transScore", {score_player, score_visiting, !masterKicksOff});
    // The state goes out later through publishLocalChange(), after the score message, so the other
    // phone has its flags before it prepares the kick-off.
    state = InGameState::PREPARE_TO_KICK_OFF;
  };
  if (m < 91) return restart(2, false);
  const bool level = score_player == score_visiting;
  // With isExtra set, 1-1 at minute 91 starts the first extra half and minute 106 the second. At
  // minute 121 a level score goes to PENALTY and any other score ends the match. A side that leads
  // at minute 91 skips this block and the match ends below.
  if (isExtra && (m > 104 || level)) {
    if (level && m < 105) return restart(3, true);
    if (m >= 106 && m < 121) return restart(4, false);
    if (m == 105) return;
    if (level) {
      timeToRest = 6.0f;
      state = InGameState::PENALTY;
      return;
    }
    return endMatch("calculateDataAfterRound: 450");
  }
  endMatch("calculateDataAfterRound: 434");
}

void InGameState_Net::endMatch(const char* line) {
  if (ended_) return;
  // Only the master announces the end, and it must do so before leaving the room further down.
  if (isMaster()) send(Target::Others, "transEndMatch", {score_player, score_visiting});
  // Set before the callback and the leave call, so that anything they trigger finds the match
  // ended and cannot run this twice.
  ended_ = true;
  leaving_ = true;
  platform::os::log(line);
  if (storeNet_) {
    storeNet_->setInt(league::keys::ScoreLocal, score_player);
    storeNet_->setInt(league::keys::ScoreVisit, score_visiting);
  }
  if (onEnded) onEnded();
  // Leaving is ordered after the last call, so the other phone still gets the end.
  if (link_ && link_->client && link_->connected()) link_->client->leaveRoom();
  // After this frame: this is often called from a message handler of the scene it replaces.
  scene().engine().loadScene(match::scenes::Menu);
}

void InGameState_Net::casePenalty() {
  // The online scene plays no extra time, so no shoot-out is reached; a state that gets here
  // by a message ends the match as a draw rather than hanging.
  endMatch("calculateDataAfterRound: 450");
}

// ---------------------------------------------------------------------------------------
// Ball helpers: the change here, the same on the other phone by a message.

bool InGameState_Net::ownSide(const GameObject* o) const {
  // A null object belongs to neither side, so a false result here does not mean that otherSide()
  // is true.
  return o && (o->compareTag(Player_tag_name) || o->compareTag(Keeper_name));
}
bool InGameState_Net::otherSide(const GameObject* o) const {
  return o && (o->compareTag(Oponent_tag_name) || o->compareTag(KeeperOponent_name));
}

void InGameState_Net::ballAt(const Vec3& p) {
  if (!ball_) return;
  ball_->transform().setPosition(p);
  send(Target::Others, "transBallPositon", {p});
}
void InGameState_Net::ballKinematic(bool k) {
  if (!ball_) return;
  if (auto* b = ball_->body()) b->setKinematic(k);
  send(Target::Others, "transBallKinematic", {k});
}
void InGameState_Net::ballTrigger(bool t) {
  if (!ball_) return;
  if (auto* c = ball_->collider()) c->setTrigger(t);
  send(Target::Others, "transBallTrigger", {t});
}
// Sent to the taker's own identity and not the controller's, because the body to change is the
// player's.
void InGameState_Net::takerKinematic(GameObject* taker, bool k) {
  if (!taker) return;
  if (auto* b = taker->getComponent<platform::physics::Rigidbody>()) b->setKinematic(k);
  if (auto* id = taker->getComponent<NetIdentity>(); id && link_)
    link_->rpc(*id, Target::Others, "transKinematic", {k});
}
void InGameState_Net::holdOnHand(GameObject& taker) {
  auto* ps = scriptOf(&taker);
  Vec3 p;
  if (ps && ps->hand_bone) {
    // The ball follows the hand bone when the player has one; otherwise it sits 2.1 units up and
    // 0.2 ahead of the player's origin, roughly above the head.
    p = ps->hand_bone->position();
  } else {
    const auto& t = taker.transform();
    p = t.position() + t.up() * 2.1f + t.forward() * 0.2f;
  }
  ballAt(p);
}

// Picks among own field players that are not defenders; one without a script still qualifies. It
// returns null when nobody is left, and callers must expect that. The index relies on range()
// leaving out its upper bound.
GameObject* InGameState_Net::randomOwnReceiver(const GameObject* exclude) {
  std::vector<GameObject*> eligible;
  for (GameObject* o : players) {
    if (!o || o == exclude) continue;
    auto* ps = scriptOf(o);
    if (ps && ps->type == match::TypePlayer::DEFENDER) continue;
    eligible.push_back(o);
  }
  if (eligible.empty()) return nullptr;
  return eligible[static_cast<std::size_t>(random().range(0, static_cast<int>(eligible.size())))];
}

// ---------------------------------------------------------------------------------------
// Throw-in: taken by the phone whose side did not touch the ball last.

void InGameState_Net::caseThrowIn() {
  whoLastTouched = lastTouched;
  setOwnState(Player_State::MOVE_AUTOMATIC, false);
  if (ball_) ball_->announceOwner(nullptr, true);
  // Both phones come this far, but only the one whose opponents touched the ball last goes on as
  // taker. If nobody is known to have touched it, neither phone does, and referee() restarts play
  // in the end.
  if (!otherSide(whoLastTouched) || !ball_) return;
  GameObject* taker = SearchPlayerNearBall(players);
  if (!taker && !players.empty()) taker = players[0];
  if (!taker) return;
  // The name goes to both phones, since the later steps find the taker in candidateToThrowIn and
  // use its side to tell which phone acts.
  send(Target::All, "transCandidateToThrowIn", {taker->name()});
  ball_->ChangeOwnerNet();
  auto& t = taker->transform();
  t.setPosition(Vec3(positionSide.x, t.position().y, positionSide.z));
  if (center) faceFlat(t, center->position());
  t.rotate(core::vec3::up, ball_->fHorizontal * 10.0f, core::Space::World);
  if (auto* ps = scriptOf(taker)) ps->state = Player_State::THROW_IN;
  ballKinematic(true);
  takerKinematic(taker, true);
  holdOnHand(*taker);
  // The aim starts one unit in front of the taker; the chasing step shifts it and turns the taker
  // towards it.
  target_throw_in = t.position() + t.forward();
  if (auto* a = match::controller::animOf(taker)) {
    a->play("saque_banda");
    if (auto* s = a->state("saque_banda")) {
      // Freezes the clip just after its start, so the taker holds the pose until
      // caseThrowInDoing() sets the speed back to 1. The message below shows the same frozen pose
      // on the other phone.
      s->time = 0.1f;
      s->speed = 0.0f;
    }
  }
  if (auto* id = taker->getComponent<NetIdentity>(); id && link_)
    link_->rpc(*id, Target::Others, "transAnimationWithSpeed", {std::string("saque_banda"), 0.0f});
  sendState(InGameState::THROW_IN_CHASING);
}

void InGameState_Net::caseThrowInChasing() {
  GameObject* taker = candidateToThrowIn;
  if (!taker || !ownSide(taker) || !ball_) return;
  auto& t = taker->transform();
  // Position, hold and kinematic body are renewed on every pass, so nothing can push taker or ball
  // away while the user aims.
  t.setPosition(Vec3(positionSide.x, t.position().y, positionSide.z));
  faceFlat(t, target_throw_in);
  if (auto* ps = scriptOf(taker)) ps->state = Player_State::THROW_IN;
  ballKinematic(true);
  takerKinematic(taker, true);
  holdOnHand(*taker);
  // The aim slides along z, the direction of the touchline: a fHorizontal of 1 moves it 0.1 on
  // each pass.
  target_throw_in += Vec3(0.0f, 0.0f, ball_->fHorizontal / 10.0f);
  if (!ball_->bPassButton) return;
  ball_->pressiPhonePassButton = false;  // the press is the throw
  if (auto* ps = scriptOf(taker)) ps->state = Player_State::THROW_IN;
  play(taker, "saque_banda");
  sendState(InGameState::THROW_IN_DOING);
}

void InGameState_Net::caseThrowInDoing() {
  GameObject* taker = candidateToThrowIn;
  if (!taker || !ownSide(taker) || !ball_) return;
  if (auto* a = match::controller::animOf(taker))
    if (auto* s = a->state("saque_banda")) s->speed = 1.0f;
  auto* body = ball_->body();
  const bool kinematic = body && body->isKinematic();
  const float n = nt(taker, "saque_banda");
  const bool isPlaying = playing(taker, "saque_banda");
  if (n < 0.5f && kinematic && isPlaying) holdOnHand(*taker);
  // The ball leaves the hand halfway through the clip, or at once if the clip is no longer
  // playing. The kinematic flag doubles as the mark that it has not left yet, so the release
  // happens once.
  if ((n >= 0.5f || !isPlaying) && kinematic) {
    ballKinematic(false);
    const auto& cam = transform();
    GameObject* receiver = nullptr;
    float best = 1000.0f;
    for (GameObject* o : players) {
      if (!o || o == taker) continue;
      const Vec3 l = cam.inverseTransformPoint(o->transform().position());
      // The receiver is the team mate closest to the middle of the view: within 25 units and with
      // the smallest sideways distance in camera space. One at x = -2 is preferred to one at x =
      // 5, even if he is farther away.
      if (core::length(l) < 25.0f && std::abs(l.x) < best) {
        best = std::abs(l.x);
        receiver = o;
      }
    }
    if (receiver) {
      faceFlat(taker->transform(), receiver->transform().position());
      // Sent to both phones, this phone included, so no speed is set on the ball here. The plain
      // push below goes only to the other phone and is therefore also applied locally.
      send(Target::All, "transBallisticVelocityVector", {receiver->transform().position(), 1.45f});
      ball_->inputPlayer = receiver;
    } else {
      const Vec3 f = taker->transform().forward() * 4000.0f + Vec3(0.0f, 1300.0f, 0.0f);
      if (body) body->addForce(f, platform::physics::ForceMode::Force);
      send(Target::Others, "transAddForce", {f});
    }
  }
  // The state waits for the clip to end, so the arm movement finishes after the ball has gone.
  if (!isPlaying) sendState(InGameState::THROW_IN_DONE);
}

void InGameState_Net::caseThrowInDone() {
  GameObject* taker = candidateToThrowIn;
  if (!taker || !ownSide(taker)) return;
  ballKinematic(false);
  takerKinematic(taker, false);
  if (auto* ps = scriptOf(taker)) ps->state = Player_State::MOVE_AUTOMATIC;
  send(Target::All, "transCandidateToThrowIn", {std::string()});
  sendState(InGameState::PLAYING);
}

// ---------------------------------------------------------------------------------------
// Corner or goal kick

void InGameState_Net::caseCorner() {
  if (ownKeeper_) {
    ownKeeper_->transform().setPosition(ownKeeper_->initial_Position);
    ownKeeper_->state = GoalKeeper_State::RESTING;
  }
  if (!source.empty() && source[0]) {
    source[0]->volume = 0.2f;
    source[0]->playOneShot(soundWhish);
  }
  whoLastTouched = lastTouched;
  const bool otherLine = cornerTrigger && cornerTrigger->compareTag(Corner_Tag_Oponent);
  // The attacking side touched it last, so this is a goal kick: the ball crossed the own line off
  // an opponent, or the other line off an own player. Sides and corner tags are both swapped on
  // the other phone, so it reaches the same answer.
  if ((!otherLine && otherSide(whoLastTouched)) || (otherLine && ownSide(whoLastTouched))) {
    sendState(InGameState::GOAL_KICK);
    return;
  }
  setOwnState(Player_State::RESTING, false);
  if (ball_) ball_->announceOwner(nullptr, true);
  // This side gave the corner away: it fills the area with defenders and midfielders and stays in
  // this state until the taker's phone sends the next one.
  if (ownSide(whoLastTouched)) {
    PutPlayersInCornerArea(players, match::TypePlayer::DEFENDER);
    PutPlayersInCornerArea(players, match::TypePlayer::MIDDLER);
    return;
  }
  if (!ball_) return;
  // The taking side sends attackers and midfielders forward, and only then is the taker chosen, by
  // his distance to the ball.
  PutPlayersInCornerArea(players, match::TypePlayer::ATTACKER);
  PutPlayersInCornerArea(players, match::TypePlayer::MIDDLER);
  GameObject* taker = SearchPlayerNearBall(players);
  if (!taker && !players.empty()) taker = players[0];
  if (!taker) return;
  send(Target::All, "transCandidateToThrowIn", {taker->name()});
  ball_->ChangeOwnerNet();
  takerKinematic(taker, true);
  auto& t = taker->transform();
  if (cornerSource)
    t.setPosition(Vec3(cornerSource->position().x, t.position().y, cornerSource->position().z));
  if (center) faceFlat(t, center->position());
  t.rotate(core::vec3::up, ball_->fHorizontal * 10.0f, core::Space::World);
  if (auto* ps = scriptOf(taker)) ps->state = Player_State::CORNER_KICK;
  ballKinematic(true);
  if (cornerSource) ballAt(cornerSource->position());
  target_throw_in = t.position() + t.forward();
  play(taker, "rest");
  sendState(InGameState::CORNER_CHASING);
}

void InGameState_Net::caseCornerChasing() {
  GameObject* taker = candidateToThrowIn;
  if (!taker || !ownSide(taker) || !ball_) return;
  if (cornerSource) ballAt(cornerSource->position());
  faceFlat(taker->transform(), target_throw_in);
  if (auto* ps = scriptOf(taker)) ps->state = Player_State::CORNER_KICK;
  // The aim moves along the controller's right and not along a fixed axis, so the stick matches
  // what the user sees from either end of the pitch.
  target_throw_in += transform().right() * (ball_->fHorizontal / 10.0f);
  if (!ball_->bPassButton) return;
  ball_->pressiPhonePassButton = false;  // the press is the kick
  play(taker, "backwards");
  sendState(InGameState::CORNER_DOING);
}

void InGameState_Net::caseCornerDoing() {
  GameObject* taker = candidateToThrowIn;
  if (!taker || !ownSide(taker)) return;
  auto& t = taker->transform();
  // The run-up: the taker steps back at one unit per second for as long as the clip plays, so the
  // clip's length sets the distance.
  t.setPosition(t.position() - t.forward() * time().deltaTime);
  if (!playing(taker, "backwards")) {
    play(taker, "saque_esquina");
    sendState(InGameState::CORNER_DOING_2);
  }
}

void InGameState_Net::caseCornerDoing2() {
  GameObject* taker = candidateToThrowIn;
  if (!taker || !ownSide(taker) || !ball_) return;
  auto* body = ball_->body();
  const bool isPlaying = playing(taker, "saque_esquina");
  // As in the throw-in, a kinematic ball means that it has not been kicked yet; it is released
  // once, halfway through the kick clip or when that clip is over.
  if (body && body->isKinematic() && (nt(taker, "saque_esquina") >= 0.5f || !isPlaying)) {
    ballKinematic(false);
    ballTrigger(false);
    GameObject* receiver = randomOwnReceiver(taker);
    if (receiver) {
      send(Target::All, "transBallisticVelocityVector", {receiver->transform().position(), 1.45f});
      ball_->inputPlayer = receiver;
      if (auto* rs = scriptOf(receiver)) {
        // The receiver is sent on the attack at once and kept from being selected for a while.
        rs->state = Player_State::GO_TO_ATTACKING;
        rs->timeToBeSelectable = 2.0f;
        rs->temporallyUnselectable = true;
      }
    } else {
      const Vec3 f = taker->transform().forward() * 7000.0f + Vec3(0.0f, 3300.0f, 0.0f);
      body->addForce(f, platform::physics::ForceMode::Force);
      send(Target::Others, "transAddForce", {f});
    }
  }
  if (!isPlaying) {
    ballKinematic(false);
    ballTrigger(false);
    sendState(InGameState::CORNER_DONE);
  }
}

void InGameState_Net::caseCornerDone() {
  GameObject* taker = candidateToThrowIn;
  if (!taker || !ownSide(taker)) return;
  ballKinematic(false);
  ballTrigger(false);
  takerKinematic(taker, true);
  if (auto* ps = scriptOf(taker)) ps->state = Player_State::MOVE_AUTOMATIC;
  send(Target::All, "transCandidateToThrowIn", {std::string()});
  sendState(InGameState::PLAYING);
}

void InGameState_Net::caseGoalKick() {
  setOwnState(Player_State::GO_ORIGIN, false);
  if (ball_) ball_->announceOwner(nullptr, true);
  // Only the phone whose own keeper guards this end goes on; the other has placed its side and
  // waits for the messages.
  if (!ball_ || !goalKeeper || !goalKeeper->compareTag(Keeper_name)) return;
  ball_->ChangeOwnerNet();
  if (goal_kick) ballAt(goal_kick->position());
  ballKinematic(true);
  auto& k = goalKeeper->transform();
  if (goal_kick) {
    // The rotation has to be set before the position, because the keeper is placed one unit behind
    // the ball along his new forward direction.
    k.setRotation(goal_kick->rotation());
    const Vec3 spot(goal_kick->position().x, k.position().y, goal_kick->position().z);
    k.setPosition(spot - k.forward() * 1.0f);
  }
  if (ownKeeper_) ownKeeper_->state = GoalKeeper_State::GOAL_KICK;
  play(goalKeeper, "backwards");
  sendState(InGameState::GOAL_KICK_RUNNING);
}

void InGameState_Net::caseGoalKickRunning() {
  if (!goalKeeper || !goalKeeper->compareTag(Keeper_name)) return;
  // The ball is held on its spot while the keeper backs away at one unit per second.
  if (goal_kick) ballAt(goal_kick->position());
  auto& k = goalKeeper->transform();
  k.setPosition(k.position() - k.forward() * time().deltaTime);
  if (!playing(goalKeeper, "backwards")) {
    play(goalKeeper, "saque_esquina");
    sendState(InGameState::GOAL_KICK_KICKING);
  }
}

void InGameState_Net::caseGoalKickKicking() {
  if (!goalKeeper || !goalKeeper->compareTag(Keeper_name) || !ball_) return;
  auto& k = goalKeeper->transform();
  // Brings the keeper forward again at the speed with which he stepped back.
  k.setPosition(k.position() + k.forward() * time().deltaTime);
  auto* body = ball_->body();
  const bool isPlaying = playing(goalKeeper, "saque_esquina");
  if (body && body->isKinematic() && (nt(goalKeeper, "saque_esquina") >= 0.5f || !isPlaying)) {
    ballKinematic(false);
    // Nobody has to be excluded, as the keeper carries a tag of his own and is not in players.
    // Without a receiver the ball is released but gets no speed.
    if (GameObject* receiver = randomOwnReceiver(nullptr))
      send(Target::All, "transBallisticVelocityVector", {receiver->transform().position(), 1.45f});
  }
  // No taker was named for a goal kick, so there is none to clear and play resumes without a
  // separate closing step.
  if (!isPlaying) {
    if (ownKeeper_) ownKeeper_->state = GoalKeeper_State::GO_ORIGIN;
    sendState(InGameState::PLAYING);
  }
}

}  // namespace online
