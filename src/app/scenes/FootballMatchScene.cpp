/*
 * Assembles the whole match scene in code: pitch, camera, interface, ball, goals, trigger volumes,
 * both sides and the pause panel. buildFootballMatch runs the part builders one after another, and
 * each leaves pointers in a shared MatchParts that the later ones read, so moving a builder ahead
 * of one it depends on makes it follow a null pointer. Objects that need each other both ways are
 * linked by the later builder. An online match uses the same path with online twins of some
 * behaviours, but skips keepers and field players, which buildNetPlayer makes one at a time.
 */
#include "app/scenes/FootballMatchScene.h"

#include <array>
#include <string>

#include "app/scenes/UiKit.h"
#include "game/league/SettingsKeys.h"
#include "game/match/Camera_Script.h"
#include "game/match/ControlHint.h"
#include "game/match/InGameState_Script.h"
#include "game/match/MiniMapDot.h"
#include "game/match/NetMesh.h"
#include "game/match/PitchGeometry.h"
#include "game/match/ScoreHUD.h"
#include "game/match/ScorerTimeHUD.h"
#include "game/match/Sphere.h"
#include "game/menus/AdmobInGame.h"
#include "game/menus/Celebrations.h"
#include "game/menus/PausePanel.h"
#include "game/online/GoalKeeper_Net.h"
#include "game/online/GoalkeeperNetwork.h"
#include "game/online/InGameState_Net.h"
#include "game/online/IngameNetwork.h"
#include "game/online/NetLink.h"
#include "game/online/NetworkCharacterSoccer.h"
#include "game/online/NetworkPhysic.h"
#include "game/online/OnlineTriggers.h"
#include "game/online/PersonNetwork.h"
#include "game/online/Player_Net.h"
#include "game/online/Sphere_Net.h"
#include "game/players/Area_Script.h"
#include "game/players/Banda_Script.h"
#include "game/players/Corner_Script.h"
#include "game/players/GoalKeeperJump.h"
#include "game/players/GoalKeeperJump_Down.h"
#include "game/players/GoalKeeper_Script.h"
#include "game/players/Goal_Script.h"
#include "game/players/LongPass_Script.h"
#include "game/players/OponentControllers.h"
#include "game/players/Pass_Script.h"
#include "game/players/Player_Script.h"
#include "game/players/Shoot_Script.h"
#include "game/players/Sprint_Script.h"
#include "platform/anim/Animation.h"
#include "platform/core/AudioSource.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/input/VirtualJoystick.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/steering/Context.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/Elements.h"
#include "platform/ui/HitTarget.h"
#include "platform/ui/KeyNavigation.h"

namespace app {

namespace core = platform::core;
namespace phys = platform::physics;
namespace ui = platform::ui;
namespace pitch = match::pitch;
using core::GameObject;
using core::Scene;
using core::Vec2;
using core::Vec3;
using match::TypePlayer;

namespace {

#if ELEVEN_ONLINE
constexpr bool kOnlineBuild = true;
#else
constexpr bool kOnlineBuild = false;  // the browser build: no network, no online twins
#endif

// The online match swaps a behaviour for its online twin; a build without the online mode
// only ever adds the offline one.
template <class OnlineTwin, class Offline>
Offline& addBehaviour(GameObject& o, bool online) {
  // OnlineTwin has to derive from Offline, as callers get it back as an Offline reference and fill
  // in the same fields. In a build without the online mode this branch is discarded and the twin
  // is never instantiated, whatever `online` says.
  if constexpr (kOnlineBuild) {
    if (online) return o.addComponent<OnlineTwin>();
  }
  return o.addComponent<Offline>();
}

}  // namespace

// Starts from the struct's defaults, so a null store gives a match without extra time and with the
// default half length. Whether the match is online is not read here.
MatchSceneOptions MatchSceneOptions::fromStore(const platform::storage::KeyValueStore* store) {
  MatchSceneOptions o;
  float half = league::keys::kMatchHalfSecondsDefault;
  if (store) {
    o.isExtra = store->getInt(league::keys::MatchExtraTime, 0) != 0;
    half = store->getFloat(league::keys::MatchHalfSeconds, half);
  }
  // Written as a negated comparison so that NaN is caught too. A stored 0, -5 or exactly 1 falls
  // back to the default, while 1.5 is kept.
  if (!(half > 1.0f)) half = league::keys::kMatchHalfSecondsDefault;
  o.transformTime = match::ScorerTimeHUD::transformTimeForHalf(half);
  return o;
}

namespace {

// The on-screen joystick's knob follows the stick value.
class JoystickKnob : public core::Behaviour {
 public:
  // Neither pointer is owned. Both are set by buildInterface, and with either one null the knob
  // stays where it is.
  platform::input::VirtualJoystick* stick = nullptr;
  ui::RectPlacement* rect = nullptr;
  void lateUpdate() override {
    // The knob is anchored at the centre of the joystick's base, so a zero stick value puts it
    // back in the middle. A value of (0.5, 0) with a radius of 100 moves it 50 pixels to the
    // right.
    if (stick && rect) rect->offset = stick->value() * stick->radius;
  }
};

// Here p goes through setPosition and not setLocalPosition. Callers that want an offset from a
// parent, such as the keepers' Head and Hand, set the local position afterwards.
GameObject& point(Scene& s, GameObject* parent, const char* name, Vec3 p, float yawDeg = 0.0f) {
  auto& o = s.createObject(name, parent);
  o.transform().setPosition(p);
  o.transform().setRotation(core::euler(0.0f, yawDeg, 0.0f));
  return o;
}

// A static box volume or solid whose world box spans [lo, hi] (axis-aligned in its parent).
GameObject& box(Scene& s, GameObject* parent, const char* name, Vec3 lo, Vec3 hi, bool trigger,
                std::string_view tag = {}) {
  auto& o = s.createObject(name, parent);
  // The object sits at the midpoint and the collider takes the extent. From z 2.0 to 2.1 that is a
  // centre at 2.05 and a thickness of 0.1. Taking the absolute size means lo and hi may be swapped
  // on an axis without harm.
  o.transform().setLocalPosition((lo + hi) * 0.5f);
  auto& c = o.addComponent<phys::BoxCollider>();
  c.setSize(glm::abs(hi - lo));
  c.setTrigger(trigger);
  if (!tag.empty()) o.setTag(std::string(tag));
  return o;
}

ui::RectPlacement& rect(GameObject& o, Vec2 anchor, Vec2 offset, Vec2 size, int order = 10,
                        Vec2 pivot = {0.5f, 0.5f}) {
  auto& r = o.addComponent<ui::RectPlacement>();
  r.anchor = anchor;
  r.offset = offset;
  r.size = size;
  r.pivot = pivot;
  r.sortOrder = order;
  return r;
}

// Texts made here share sort order 20; use the image or rect helper where another order matters.
ui::Text& text(Scene& s, GameObject* parent, const char* name, Vec2 anchor, Vec2 offset, Vec2 size,
               float font, std::string value = {}, ui::TextAlign align = ui::TextAlign::Center) {
  auto& o = s.createObject(name, parent);
  rect(o, anchor, offset, size, 20);
  auto& t = o.addComponent<ui::Text>();
  t.fontSize = font;
  t.text = std::move(value);
  t.align = align;
  return t;
}

ui::Image& image(Scene& s, GameObject* parent, const char* name, Vec2 anchor, Vec2 offset, Vec2 size,
                 std::string sprite, core::Vec4 color = {1, 1, 1, 1}, int order = 10) {
  auto& o = s.createObject(name, parent);
  rect(o, anchor, offset, size, order);
  auto& i = o.addComponent<ui::Image>();
  i.sprite = std::move(sprite);
  i.color = color;
  return i;
}

// A mini-map dot: its transform's local position is the map pixel the game writes.
ui::Image& mapDot(Scene& s, GameObject* map, const char* name, core::Vec4 color, float size) {
  auto& o = s.createObject(name, map);
  // Local origin of the dots: the map's top centre raised by kMapTop, in the map's pixels.
  const float mapH = pitch::kMapHeight;
  // An anchor is a fraction of the parent, so the raise in pixels is divided by the map's height:
  // a raise of 10 on a map 100 high would give an anchor of 1.1, just above the top edge.
  rect(o, {0.5f, 1.0f + pitch::kMapTop / mapH}, {0, 0}, {size, size}, 30);
  auto& i = o.addComponent<ui::Image>();
  i.color = color;
  i.circle = true;
  o.addComponent<match::MiniMapDot>();
  return i;
}

struct Slot {
  Vec2 pos;
  TypePlayer type;
};

// The scene's own line-up of both sides before any formation is applied (4-4-2 shape).
constexpr std::array<TypePlayer, 10> kTypes442{
    TypePlayer::DEFENDER, TypePlayer::DEFENDER, TypePlayer::DEFENDER, TypePlayer::DEFENDER,
    TypePlayer::MIDDLER,  TypePlayer::MIDDLER,  TypePlayer::MIDDLER,  TypePlayer::MIDDLER,
    TypePlayer::ATTACKER, TypePlayer::ATTACKER};
// CPU shirt numbers by slot (2..11; 1 is the goalkeeper).
constexpr std::array<int, 10> kCpuNumbers{2, 3, 4, 5, 6, 7, 8, 10, 9, 11};

// What the parts of the scene hand to the parts built after them.
struct MatchParts {
  // The pointers here own nothing: the objects belong to the scene, and the options belong to the
  // caller and are read during the build alone. "User" is the end at negative z and "Cpu" the end
  // at positive z.
  const MatchSceneOptions* options = nullptr;
  core::Material* grass = nullptr;
  core::Material* localKit = nullptr;
  core::Material* visitKit = nullptr;

  // Points.
  GameObject* centre = nullptr;
  GameObject* spotUser = nullptr;
  GameObject* spotCpu = nullptr;
  // The aim points are named by the end they stand at, not by who shoots there: aimUser lies in
  // the user's goal and is what the CPU side attacks.
  GameObject* aimUser = nullptr;
  GameObject* aimCpu = nullptr;
  GameObject* cornerUserDown = nullptr;
  GameObject* cornerUserUp = nullptr;
  GameObject* cornerCpuDown = nullptr;
  GameObject* cornerCpuUp = nullptr;
  GameObject* kickUser = nullptr;
  GameObject* kickCpu = nullptr;
  GameObject* takerUserSide = nullptr;
  GameObject* takerCpuSide = nullptr;
  GameObject* endUser = nullptr;
  GameObject* endCpu = nullptr;

  // Camera and match controller.
  GameObject* cam = nullptr;
  match::InGameState_Script* game = nullptr;
  match::Camera_Script* follow = nullptr;

  // Interface.
  GameObject* canvas = nullptr;
  GameObject* map = nullptr;
  ui::Image* ballDot = nullptr;
  ui::Image* keeperDot = nullptr;
  ui::Image* keeperOppDot = nullptr;
  ui::Text* homeName = nullptr;
  ui::Text* homeTitle = nullptr;
  ui::Text* awayName = nullptr;
  ui::Text* awayTitle = nullptr;
  ui::Image* homeStamina = nullptr;
  ui::Image* awayStamina = nullptr;
  platform::input::VirtualJoystick* stick = nullptr;

  // Ball, goals, keepers.
  GameObject* ball = nullptr;
  match::Sphere* sphere = nullptr;
  struct GoalEnd {
    GameObject* goal = nullptr;  // the goal volume; its parent is the goal's root
    GameObject* area = nullptr;
  };
  // Filled in two steps: buildGoals sets the goal volumes, then buildFieldTriggers adds the areas.
  GoalEnd userEnd, cpuEnd;
  // Both keepers stay null in an online match, so code that uses them has to allow for that.
  players::GoalKeeper_Script* keeper = nullptr;
  players::GoalKeeper_Script* keeperOpp = nullptr;
};

// Touch lines and goal lines: the ball is out once it is wholly over the line.
constexpr float kOut = 2 * pitch::kBallRadius;

// The materials, the ground and the named points of the pitch.
void buildPitch(Scene& s, MatchParts& m) {
  m.grass = &s.material("Grass");
  m.grass->texture = "Textures/Grass_GrassInside_01";
  m.localKit = &s.material("LocalKit");
  m.localKit->texture = "Textures/player_Red_texture";
  m.visitKit = &s.material("VisitKit");
  m.visitKit->texture = "Textures/player_Nau_texture";

  const float W = pitch::kHalfWidth, L = pitch::kHalfLength, r = pitch::kBallRadius;
  auto& ground = s.createObject("Pitch");
  // The box is 1 high and centred at -0.5, which puts its top face, the grass, at y = 0. The
  // heights of the ball, the players and the goals are measured from there.
  ground.transform().setPosition({0, -0.5f, 0});
  auto& gc = ground.addComponent<phys::BoxCollider>();
  // Reaches 15 beyond the lines on each side, so there is still ground under the out-of-play
  // volumes, which end 12 beyond them.
  gc.setSize({2 * W + 30, 1.0f, 2 * L + 30});
  gc.setMaterial({0.6f, 0.3f, 0.2f});

  auto& positions = s.createObject("Positions");
  // Raised by the ball's radius so that a ball placed here rests on the grass instead of sinking
  // into it. The corner and goal-kick points use the same height.
  m.centre = &point(s, &positions, "Center_Field", {0, r, 0});
  m.spotUser = &point(s, &positions, "11meter_playerSide", pitch::penaltySpot(-1));
  m.spotCpu = &point(s, &positions, "11meter_opponentSide", pitch::penaltySpot(+1));
  m.aimUser = &point(s, &positions, "goalPosition", {0, 1.0f, -L});
  m.aimCpu = &point(s, &positions, "goalPositionOpp", {0, 1.0f, L});
  // Corner points lie 0.35 inside both lines, clear of the out-of-play volumes, so a ball set down
  // for a corner does not count as out again. "Down" is negative x and "Up" is positive x at both
  // ends.
  const float cx = W - 0.35f, cz = L - 0.35f;
  m.cornerUserDown = &point(s, &positions, "Corner_PlayerDown", {-cx, r, -cz});
  m.cornerUserUp = &point(s, &positions, "Corner_PlayerUp", {cx, r, -cz});
  m.cornerCpuDown = &point(s, &positions, "Corner_OponentDown", {-cx, r, cz});
  m.cornerCpuUp = &point(s, &positions, "Corner_OponentUp", {cx, r, cz});
  // The two goal-kick points are the same spot turned half round the centre: the side and the
  // depth both change sign, and each point faces the far goal.
  m.kickUser =
      &point(s, &positions, "GoalKick_Player", {pitch::kGoalKickSide, r, -L + pitch::kGoalKickDepth}, 0.0f);
  m.kickCpu = &point(s, &positions, "GoalKick_Oponent", {-pitch::kGoalKickSide, r, L - pitch::kGoalKickDepth},
                     180.0f);
  // Distance of the penalty spots from the centre line. With L 50, a spot distance of 11 and a
  // run-up of 2, the spots lie at z -39 and +39 and the takers stand at -37 and +37, on the
  // centre's side of the ball and facing the goal.
  const float spotZ = L - pitch::kPenaltySpotDistance;
  m.takerUserSide =
      &point(s, &positions, "PenaltyTaker_playerSide", {0, 0.05f, -spotZ + pitch::kPenaltyTakerBack}, 180.0f);
  m.takerCpuSide =
      &point(s, &positions, "PenaltyTaker_opponentSide", {0, 0.05f, spotZ - pitch::kPenaltyTakerBack}, 0.0f);
  m.endUser = &point(s, &positions, "PlayerSide", {0, 0, -L});
  m.endCpu = &point(s, &positions, "OponentSide", {0, 0, L});
}

// The main camera, which carries the match controller and the camera follow, and the adverts.
void buildCamera(Scene& s, MatchParts& m) {
  auto& cam = s.createObject("Main Camera");
  m.cam = &cam;
  cam.setTag("MainCamera");
  cam.addComponent<core::Camera>().fieldOfView = 50.0f;
  auto& whistle = cam.addComponent<core::AudioSource>();
  whistle.clip = "whistle";
  const bool online = m.options->online;
  // Added before the camera follow, so the controller comes first among the match behaviours on
  // this object. Later builders reach it through m.game, as the offline type even when it is the
  // online twin.
  auto& game = addBehaviour<online::InGameState_Net, match::InGameState_Script>(cam, online);
#if ELEVEN_ONLINE
  if (online) {
    cam.addComponent<online::IngameNetwork>();
    // The view gets a fixed id from a constant, unlike the player objects of buildNetPlayer, which
    // are handed their names at run time.
    cam.addComponent<platform::net::NetView>().viewId = online::kControllerViewId;
  }
#endif
  auto& follow = cam.addComponent<match::Camera_Script>();
  m.game = &game;
  m.follow = &follow;
  game.isExtra = m.options->isExtra;
  game.glassMaterial = m.grass;
  game.localMaterial = m.localKit;
  game.visitMaterial = m.visitKit;
  // These transforms come from buildPitch, which must have run. The penalty fields come in pairs:
  // penalty...Side is where the taker stands, ballPen...Side is where the ball goes.
  game.center = &m.centre->transform();
  game.penaltyPlayerSide = &m.takerUserSide->transform();
  game.penaltyOpponentSide = &m.takerCpuSide->transform();
  game.ballPenPlayerSide = &m.spotUser->transform();
  game.ballPenOpponentSide = &m.spotCpu->transform();
  auto& cameraBox = s.createObject("CameraBox");
  // The follow's target is still unset here because the ball does not exist yet; buildBall fills
  // it in.
  follow.box = &cameraBox;
  follow.PlayerSide = &m.endUser->transform();
  follow.OponentSide = &m.endCpu->transform();
  // Puts the camera 16 above and 19 behind the ball, towards the user's own goal, looking down at
  // about 40 degrees (atan 16/19). buildFootballMatch uses the same offset for the opening view,
  // so play starts without a jump.
  follow.targetOffsetPos = {0.0f, 16.0f, -19.0f};

  auto& ads = s.createObject("Ads");
  game.IniAds = &ads.addComponent<menus::AdmobInGame>();
}

// The interface over the match: mini-map, both sides' names and stamina, score, clock,
// shoot-out board and the joystick (the action buttons come last, see buildButtons).
void buildInterface(Scene& s, MatchParts& m) {
  match::InGameState_Script& game = *m.game;
  auto& gameplays = s.createObject("GamePlays");
  auto& canvas = s.createObject("Canvas", &gameplays);
  m.canvas = &canvas;
  // The canvas takes the screen size as it is at build time; nothing in this builder follows a
  // later change of size.
  rect(canvas, {0.5f, 0.5f}, {0, 0}, {float(s.engine().screen().width), float(s.engine().screen().height)},
       0);
  auto& mapObj = s.createObject("Map", &canvas);
  m.map = &mapObj;
  // With the pivot at the top centre, the offset puts the map's upper edge 8 pixels below the top
  // of the canvas, whatever the map's height.
  rect(mapObj, {0.5f, 1.0f}, {0, -8}, {pitch::kMapWidth, pitch::kMapHeight}, 5, {0.5f, 1.0f});
  mapObj.addComponent<ui::Image>().sprite = "ui/minimap";
  game.map = &mapObj;
  // The ball and keeper dots are made here because the map exists now and their owners do not.
  // buildBall and buildKeepers pass them on, while field players get their dots in buildTeams.
  m.ballDot = &mapDot(s, &mapObj, "Ball", {1, 1, 1, 1}, 6);
  m.keeperDot = &mapDot(s, &mapObj, "PlayerGoal", {1, 0.6f, 0.6f, 1}, 6);
  m.keeperOppDot = &mapDot(s, &mapObj, "OponentGoal", {0.6f, 0.8f, 1, 1}, 6);

  // Fills the MatchParts fields through references to pointers, so one body serves both sides. An
  // x of 0 hangs the block under the map's lower left corner, and 1 under its lower right.
  auto hudSide = [&](const char* name, float x, ui::Text*& nameText, ui::Text*& titleText,
                     ui::Image*& stamina) {
    auto& side = s.createObject(name, &mapObj);
    rect(side, {x, 0.0f}, {0, -16}, {200, 30}, 20);
    nameText = &text(s, &side, "Name", {0.5f, 0.5f}, {0, 0}, {200, 18}, 16);
    auto& tilte = s.createObject("Tilte", &side);
    rect(tilte, {0.5f, 0.5f}, {0, -16}, {200, 14}, 20);
    titleText = &text(s, &tilte, "Name", {0.5f, 0.5f}, {0, 0}, {200, 14}, 12);
    stamina = &image(s, &side, "stamina", {0.5f, 0.5f}, {0, -30}, {120, 6}, "", {0.2f, 0.9f, 0.3f, 1}, 21);
  };
  hudSide("Home", 0.0f, m.homeName, m.homeTitle, m.homeStamina);
  hudSide("Away", 1.0f, m.awayName, m.awayTitle, m.awayStamina);

  auto& scoreText = text(s, &canvas, "Score", {0.15f, 0.95f}, {0, 0}, {200, 40}, 34, "0 - 0");
  auto& clockText = text(s, &canvas, "Time", {0.85f, 0.95f}, {0, 0}, {200, 40}, 30, "00:00");
  auto& hud = s.createObject("HUD", &canvas);
  auto& scoreHud = hud.addComponent<match::ScoreHUD>();
  scoreHud.score = &scoreText;
  // The HUD scripts and the controller know each other: both read the match from the controller,
  // and the controller keeps the clock in scorerTime.
  scoreHud.inGame = &game;
  auto& clock = hud.addComponent<match::ScorerTimeHUD>();
  clock.timer = &clockText;
  clock.inGame = &game;
  clock.TRANSFORM_TIME = m.options->transformTime;
  game.scorerTime = &clock;

  // Shoot-out board and its ten marks.
  auto& board = s.createObject("PenaltyBoard", &canvas);
  rect(board, {0.5f, 0.88f}, {0, 0}, {420, 60}, 40);
  board.addComponent<ui::Image>().sprite = "ui/penalty_board";
  // Marks run from left to right, and their place in shoot_marks is the order of k. The offsets go
  // from -180 to -180 + 40 * 9 = 180, so the row is centred on the board, and with a mark width of
  // 30 it ends 15 short of each edge.
  for (int k = 0; k < 10; ++k) {
    const std::string name = "Mark_" + std::to_string(k);
    auto& mark = image(s, &board, name.c_str(), {0.5f, 0.5f}, {-180.0f + 40.0f * float(k), 0}, {30, 30},
                       game.markNotScored, {1, 1, 1, 1}, 41);
    // Hidden here, since the board is built with every match and most of play needs no marks.
    mark.visible = false;
    game.shoot_marks.push_back(&mark);
  }
  game.penalty_Board = &board;

  // Joystick, bottom left.
  auto& stickObj = s.createObject("Joystick", &canvas);
  stickObj.setTag("joystick");
  auto& stick = stickObj.addComponent<platform::input::VirtualJoystick>();
  m.stick = &stick;
  // Position and size are read from the joystick component, so the drawn base covers the circle
  // the stick itself uses. Change the stick's centre or radius and the picture follows.
  rect(stickObj, {0, 0}, stick.centre, {2 * stick.radius, 2 * stick.radius}, 50);
  auto& stickImg = stickObj.addComponent<ui::Image>();
  stickImg.sprite = "ui/joystick_base";
  stickImg.circle = true;
  auto& knobObj = s.createObject("Knob", &stickObj);
  auto& knobRect = rect(knobObj, {0.5f, 0.5f}, {0, 0}, {90, 90}, 51);
  auto& knobImg = knobObj.addComponent<ui::Image>();
  knobImg.sprite = "ui/joystick_knob";
  knobImg.circle = true;
  auto& knob = knobObj.addComponent<JoystickKnob>();
  knob.stick = &stick;
  knob.rect = &knobRect;
  game.joystick = &stick;
}

// The ball with its shadow, and the marker under the selected player.
void buildBall(Scene& s, MatchParts& m) {
  auto& ball = s.createObject("Ball");
  m.ball = &ball;
  ball.setTag("Ball");
  // Starts on the centre point, already at resting height.
  ball.transform().setPosition(m.centre->transform().position());
  auto& ballBody = ball.addComponent<phys::Rigidbody>();
  // Heavy enough that the plain forces of the set pieces' fall-backs and of a lost turn give
  // football speeds; every kick that sets a velocity or uses an impulse scaled by the mass
  // does not depend on it.
  ballBody.setMass(pitch::kBallMass);
  ballBody.setDrag(0.25f);
  ballBody.setAngularDrag(0.8f);
  auto& ballCol = ball.addComponent<phys::SphereCollider>();
  ballCol.setRadius(pitch::kBallRadius);
  ballCol.setMaterial({0.5f, 0.55f, 0.05f});
  // The script is the hub of play: goals, touch lines, keepers, players and action buttons are all
  // given this pointer, so the builders of those must run after this one.
  auto& sphere = addBehaviour<online::Sphere_Net, match::Sphere>(ball, m.options->online);
#if ELEVEN_ONLINE
  if (m.options->online) {
    // A room object: the master's until a holder on the other phone asks for it.
    ball.addComponent<platform::net::NetView>().viewId = online::kBallViewId;
    ball.addComponent<online::NetworkPhysic>();
  }
#endif
  m.sphere = &sphere;
  sphere.playerMap = m.ballDot;
  auto& shadow = s.createObject("ShadowBall");
  shadow.setTag("ShadowBall");
  // The shadow and the marker below are plain tagged objects; the builder gives them no image,
  // collider or script.
  sphere.shadowBall = &shadow;
  auto& marker = s.createObject("PlayerSelected");
  // Drawn flat on the grass, turned along its forward (the steering direction).
  marker.setTag("PlayerSelected");
  // Closes the links left open by buildCamera, which ran before there was a ball.
  m.game->sphere = &sphere;
  m.follow->target = &ball.transform();
}

// Both goals: posts, crossbar, the solid net boxes, the net mesh and the goal volume.
void buildGoals(Scene& s, MatchParts& m) {
  const float r = pitch::kBallRadius;
  // A sign of -1 builds the user's goal and +1 the CPU's. The parts are described once in the
  // goal's own space, and the half turn below makes them fit either end.
  auto buildGoal = [&](const char* name, float sign) {
    MatchParts::GoalEnd end;
    auto& g = s.createObject(name);
    g.transform().setPosition(pitch::goalCentre(sign));
    // Local +z points out of the pitch at both ends.
    g.transform().setRotation(core::euler(0.0f, sign > 0 ? 0.0f : 180.0f, 0.0f));
    const float hw = pitch::kGoalHalfWidth, h = pitch::kGoalHeight, d = pitch::kGoalDepth,
                p = pitch::kPostRadius;
    // Posts are 2p wide and stand outside the opening, so the clear width is exactly 2 * hw and
    // the clear height exactly h. The crossbar spans both posts.
    box(s, &g, "PostLeft", {-hw - 2 * p, 0, -p}, {-hw, h, p}, false);
    box(s, &g, "PostRight", {hw, 0, -p}, {hw + 2 * p, h, p}, false);
    box(s, &g, "Crossbar", {-hw - 2 * p, h, -p}, {hw + 2 * p, h + 2 * p, p}, false);
    // The net is four solid boxes 0.1 thick that stop the ball. Roof and sides start at z = p,
    // behind the frame, so they do not overlap the posts.
    box(s, &g, "NetBack", {-hw, 0, d}, {hw, h, d + 0.1f}, false);
    box(s, &g, "NetRoof", {-hw, h, p}, {hw, h + 0.1f, d}, false);
    box(s, &g, "NetLeft", {-hw - 0.1f, 0, p}, {-hw, h, d}, false);
    box(s, &g, "NetRight", {hw, 0, p}, {hw + 0.1f, h, d}, false);
    auto& net = s.createObject("Net", &g);
    // Takes the same width, height and depth as the solid boxes, so the visible net and what stops
    // the ball agree.
    net.addComponent<match::NetMesh>().buildBox(2 * hw, h, d, 12, 6);
    // Set back by the ball's radius plus 0.01, so the ball first touches the volume when its
    // centre is 0.01 past the goal's plane. It is a child of the goal root, which
    // buildGoalTriggers relies on.
    auto& vol = box(s, &g, "GoalVolume", {-hw, 0, r + 0.01f}, {hw, h, d}, true);
    vol.addComponent<core::AudioSource>().clip = "goal";
    end.goal = &vol;
    return end;
  };
  m.userEnd = buildGoal("Goal_Player", -1.0f);
  m.cpuEnd = buildGoal("Goal_Oponent", +1.0f);
}

// The volumes that need no goalkeeper: the penalty areas (also the boxes over which a
// corner scatters the players) and the touch lines.
void buildFieldTriggers(Scene& s, MatchParts& m) {
  const float W = pitch::kHalfWidth, L = pitch::kHalfLength;
  const float aw = pitch::kPenaltyAreaHalfWidth, ad = pitch::kPenaltyAreaDepth;
  // Created without a parent, so the bounds are world coordinates. Each area reaches from the goal
  // line into the pitch by the area's depth and is 3 high.
  m.userEnd.area = &box(s, nullptr, "Area_Player", {-aw, 0, -L}, {aw, 3.0f, -L + ad}, true);
  m.cpuEnd.area = &box(s, nullptr, "Area_Oponent", {-aw, 0, L - ad}, {aw, 3.0f, L}, true);
  m.userEnd.area->addComponent<players::Area_Script>();
  m.cpuEnd.area->addComponent<players::Area_Script>();

  // The volume starts two radii outside the line, so a ball touches it when its centre is one
  // radius out, just as its inner edge clears the line. With a radius of 0.11 the box begins 0.22
  // out and triggers at 0.11.
  auto& bandL = box(s, nullptr, "Banda_Left", {-W - 12, -1, -L}, {-W - kOut, 12, L}, true);
  auto& bandR = box(s, nullptr, "Banda_Right", {W + kOut, -1, -L}, {W + 12, 12, L}, true);
  auto banda = [&](GameObject& o) -> players::Banda_Script& {
    return addBehaviour<online::Banda_Net, players::Banda_Script>(o, m.options->online);
  };
  // Needs the ball's script, which is why the touch lines come after buildBall.
  banda(bandL).sphere = m.sphere;
  banda(bandR).sphere = m.sphere;
}

// Both goalkeepers.
void buildKeepers(Scene& s, MatchParts& m) {
  if (m.options->online) return;  // each phone creates its own keeper
  const float L = pitch::kHalfLength;
  auto buildKeeper = [&](const char* name, const char* tag, float sign, ui::Image& dot) {
    auto& k = s.createObject(name);
    k.setTag(tag);
    // Each keeper stands 1.5 in front of its own goal line, a little above the grass, and is
    // turned to face the pitch.
    k.transform().setPosition({0, 0.05f, sign * (L - 1.5f)});
    k.transform().setRotation(core::euler(0.0f, sign > 0 ? 180.0f : 0.0f, 0.0f));
    // Stretches the 0.85 capsule to the height of the figure: 0.85 * 185 / 85 = 1.85. The radius
    // is unaffected because x and z stay 1. The capsule's centre at half its height keeps the feet
    // at the object's origin.
    k.transform().setLocalScale({1, 185.0f / 85.0f, 1});
    auto& b = k.addComponent<phys::Rigidbody>();
    // Kinematic bodies are moved by their scripts and do not respond to forces, so a hard shot
    // cannot push the keeper over.
    b.setKinematic(true);
    auto& cap = k.addComponent<phys::CapsuleCollider>();
    cap.setRadius(0.32f);
    cap.setHeight(0.85f);
    cap.setCenter({0, 0.425f, 0});
    k.addComponent<platform::anim::Animation>();
    auto& head = point(s, &k, "Head", {0, 0, 0});
    // Local offsets are stretched by the same scale: 0.8 becomes about 1.74 above the feet, and
    // the hand's 0.5 about 1.09.
    head.transform().setLocalPosition({0, 0.8f, 0});
    auto& hand = point(s, &k, "Hand", {0, 0, 0});
    hand.transform().setLocalPosition({0.0f, 0.5f, 0.35f});
    auto& gk = k.addComponent<players::GoalKeeper_Script>();
    gk.headTransform = &head.transform();
    gk.hand_bone = &hand.transform();
    gk.centro_campo = &m.centre->transform();
    gk.sphere = m.sphere;
    gk.inGame = m.game;
    gk.capsuleCollider = &cap;
    gk.playerMap = &dot;
    gk.joystick = m.stick;
    gk.Name = sign < 0 ? "Keeper" : "Keeper CPU";
    return &gk;
  };
  // The object name doubles as the tag. The keepers are stored for buildGoalTriggers, which hands
  // them to the goal rules, goal lines and dive volumes.
  m.keeper = buildKeeper("GoalKeeper", "GoalKeeper", -1.0f, *m.keeperDot);
  m.keeperOpp = buildKeeper("GoalKeeper_Oponent", "GoalKeeper_Oponent", +1.0f, *m.keeperOppDot);
}

// The volumes that know a goalkeeper: the goal volumes' goal rule, the goal lines (beside
// the goal on both sides and above the crossbar) and the dive volumes in front of each goal.
void buildGoalTriggers(Scene& s, MatchParts& m) {
  const float W = pitch::kHalfWidth, L = pitch::kHalfLength;
  auto goalRule = [&](MatchParts::GoalEnd& end, players::GoalKeeper_Script* keeper) -> players::Goal_Script& {
    // Put on the existing goal volume rather than on a new object, since the rule reacts to the
    // ball entering it. The keeper passed in is null in an online match.
    auto& g = addBehaviour<online::Goal_Net, players::Goal_Script>(*end.goal, m.options->online);
    g.sphere = m.sphere;
    g.goalKeeper = keeper;
    g.ingame = m.game;
    // Climbs from the volume to the goal root and looks for its child by name. The result is used
    // unchecked, so the name has to stay the same as in buildGoals.
    g.red = end.goal->transform().parent()->find("Net")->gameObject().getComponent<match::NetMesh>();
    return g;
  };
  m.game->goal1 = &goalRule(m.userEnd, m.keeper);
  m.game->goal2 = &goalRule(m.cpuEnd, m.keeperOpp);

  auto buildGoalLine = [&](float sign, const char* tag, MatchParts::GoalEnd& end, core::Transform& down,
                           core::Transform& up, core::Transform& kick, GameObject* keeperObj) {
    const float z0 = sign * (L + kOut), z1 = sign * (L + 12);
    // At the user's end the signs reverse the order: with L 50 and kOut 0.22, z0 is -50.22 and z1
    // is -62. Sorting them lets the same three boxes be written for both ends.
    const float zlo = std::min(z0, z1), zhi = std::max(z0, z1);
    const float gx = pitch::kGoalHalfWidth + 2 * pitch::kPostRadius;
    // The three boxes frame the goal from the outer faces of the posts and from the top of the
    // crossbar, leaving the mouth free. A shot on target therefore meets the goal volume and not a
    // goal line.
    GameObject* parts[3] = {
        &box(s, nullptr, "Corner_LineLeft", {-W - 12, -1, zlo}, {-gx, 12, zhi}, true, tag),
        &box(s, nullptr, "Corner_LineRight", {gx, -1, zlo}, {W + 12, 12, zhi}, true, tag),
        &box(s, nullptr, "Corner_LineAbove", {-gx, pitch::kGoalHeight + 2 * pitch::kPostRadius, zlo},
             {gx, 12, zhi}, true, tag)};
    // All three parts behave as one line and get the same targets: two corner points, the penalty
    // area, the goal-kick point and the defending keeper's object, null when that keeper was not
    // built.
    for (GameObject* o : parts) {
      auto& c = addBehaviour<online::Corner_Net, players::Corner_Script>(*o, m.options->online);
      c.downPosition = &down;
      c.upPosition = &up;
      c.area = end.area;
      c.point_goalkick = &kick;
      c.goalKeeper = keeperObj;
      c.sphere = m.sphere;
    }
  };
  buildGoalLine(-1.0f, "Corner_Player", m.userEnd, m.cornerUserDown->transform(), m.cornerUserUp->transform(),
                m.kickUser->transform(), m.keeper ? &m.keeper->gameObject() : nullptr);
  buildGoalLine(+1.0f, "Corner_Oponent", m.cpuEnd, m.cornerCpuDown->transform(), m.cornerCpuUp->transform(),
                m.kickCpu->transform(), m.keeperOpp ? &m.keeperOpp->gameObject() : nullptr);

  // The keeper's right is the goal's local -x at both ends.
  auto buildDives = [&](GameObject& goalRoot, players::GoalKeeper_Script* k) {
    // Given in the goal's own space, where negative z lies in the pitch. The volumes reach from
    // 2.5 to 0.3 in front of the goal. Leaving x between -0.4 and 0.4 uncovered means a ball
    // straight at the middle starts no dive.
    const float zf = -2.5f, zn = -0.3f, xs = 4.8f, xi = 0.4f, low = 1.1f, top = 2.9f;
    struct V {
      const char* name;
      const char* tag;
      float x0, x1;
      bool high;
    };
    // Four volumes, left and right by high and low. The tag carries the side alone, so the high
    // and the low volume of one side share it, and the script type tells the height.
    const V vols[] = {{"Jump_LeftUp", "GoalKeeper_Jump_Left", xi, xs, true},
                      {"Jump_RightUp", "GoalKeeper_Jump_Right", -xs, -xi, true},
                      {"Jump_LeftDown", "GoalKeeper_Jump_Left", xi, xs, false},
                      {"Jump_RightDown", "GoalKeeper_Jump_Right", -xs, -xi, false}};
    for (const V& v : vols) {
      // High and low meet at 1.1 without a gap: low covers 0 to 1.1, high 1.1 to 2.9.
      auto& o = box(s, &goalRoot, v.name, {v.x0, v.high ? low : 0.0f, zf}, {v.x1, v.high ? top : low, zn},
                    true, v.tag);
      if (v.high)
        o.addComponent<players::GoalKeeperJump>().goalKeeper = k;
      else
        o.addComponent<players::GoalKeeperJump_Down>().goalKeeper = k;
    }
  };
  // The volumes hang from the goal root, reached as the goal volume's parent, so that the half
  // turn of the user's goal applies to them as well.
  buildDives(m.userEnd.goal->transform().parent()->gameObject(), m.keeper);
  buildDives(m.cpuEnd.goal->transform().parent()->gameObject(), m.keeperOpp);
}

// Both sides' field players, the CPU's steering station and the kick-off pairs.
void buildTeams(Scene& s, MatchParts& m) {
  if (m.options->online) return;  // each phone creates its own side
  match::InGameState_Script& game = *m.game;
  auto& aiStation = s.createObject("AIStation");
  auto& context = aiStation.addComponent<platform::steering::Context>();
  // The CPU side steers towards the goal at the user's end and treats objects tagged as the user's
  // players as obstacles. The tag must match the one set in buildPlayer.
  context.target = m.aimUser;
  context.obstacleTag = "PlayerTeam1";
  auto& controllers = aiStation.addComponent<players::OponentControllers>();
  controllers.AimContext = &context;

  auto buildPlayer = [&](bool user, int slot) -> players::Player_Script& {
    const std::string name = std::string(user ? "Player_" : "Oponent_") + std::to_string(slot + 1);
    auto& o = s.createObject(name);
    o.setTag(user ? "PlayerTeam1" : "OponentTeam");
    // The positions come from the controller's own 4-4-2 table, where a slot's x is across the
    // pitch and its y is along it. It needs at least ten entries.
    const Vec2 f = game.infor_442[static_cast<std::size_t>(slot)];
    // The CPU side mirrors the user's shape into the other half.
    const Vec3 pos = user ? Vec3(f.x, 0.05f, f.y) : Vec3(-f.x, 0.05f, -f.y);
    o.transform().setPosition(pos);
    o.transform().setRotation(core::euler(0.0f, user ? 0.0f : 180.0f, 0.0f));
    // As with the keepers, the scale turns the 0.85 capsule into the figure's height, here 1.75.
    o.transform().setLocalScale({1, 175.0f / 85.0f, 1});
    auto& b = o.addComponent<phys::Rigidbody>();
    b.setKinematic(true);
    auto& cap = o.addComponent<phys::CapsuleCollider>();
    cap.setRadius(0.3f);
    cap.setHeight(0.85f);
    cap.setCenter({0, 0.425f, 0});
    o.addComponent<platform::anim::Animation>();
    auto& head = s.createObject("Head", &o);
    head.transform().setLocalPosition({0, 0.8f, 0});
    auto& hand = s.createObject("Hand", &o);
    hand.transform().setLocalPosition({0.0f, 1.0f, 0.12f});
    auto& ps = o.addComponent<players::Player_Script>();
    // Slots count from 0 and shirt 1 is the keeper's, so the user's side wears slot + 2. The CPU's
    // table differs in two places: slot 7 wears 10 instead of 9, and slot 8 wears 9 instead of 10.
    ps.Number = user ? slot + 2 : kCpuNumbers[static_cast<std::size_t>(slot)];
    ps.type = kTypes442[static_cast<std::size_t>(slot)];
    ps.Name = name;
    ps.sphere = m.sphere;
    ps.inGame = &game;
    ps.headTransform = &head.transform();
    ps.hand_bone = &hand.transform();
    // Each side is given the far end: the penalty spot in front of the goal it attacks, and the
    // aim point in that goal.
    ps.goalPosition = user ? &m.spotCpu->transform() : &m.spotUser->transform();
    ps.goalAtt = user ? &m.aimCpu->transform() : &m.aimUser->transform();
    // Every field player gets the HUD fields of both sides, whichever side it belongs to.
    ps.staminaHome = m.homeStamina;
    ps.staminaAway = m.awayStamina;
    ps.textNameHome = m.homeName;
    ps.textTilteHome = m.homeTitle;
    ps.textNameAway = m.awayName;
    ps.textTilteAway = m.awayTitle;
    // Kept in a local so that the characters passed by pointer stay valid for the whole call.
    const std::string dotName = "Dot_" + name;
    ps.playerMap = &mapDot(s, m.map, dotName.c_str(),
                           user ? core::Vec4{0.9f, 0.15f, 0.15f, 1} : core::Vec4{0.2f, 0.4f, 1, 1}, 5);
    // The user's players are left without a station; it serves the CPU side.
    if (!user) ps.AIStation = &controllers;
    return ps;
  };
  std::vector<players::Player_Script*> userSide, cpuSide;
  // The user's ten are created before the CPU's, which fixes their place in the scene's object
  // order. Slot order is kept in the vectors, and the kick-off pairs below index into them.
  for (int i = 0; i < 10; ++i) userSide.push_back(&buildPlayer(true, i));
  for (int i = 0; i < 10; ++i) cpuSide.push_back(&buildPlayer(false, i));
  // The controller's list holds the user's field players alone, in slot order and without the
  // keeper.
  for (auto* p : userSide) game.players.push_back(&p->gameObject());
  // Kick-off pairs: the two forwards.
  game.passer = userSide[9];
  // Slots 8 and 9 are the two ATTACKER entries of the line-up table; a table with its forwards
  // elsewhere would need other indices here.
  game.passed = userSide[8];
  game.passer_oponent = cpuSide[9];
  game.passed_oponent = cpuSide[8];
}

// The action buttons, bottom right of the interface.
void buildButtons(Scene& s, MatchParts& m) {
  auto button = [&](const char* name, Vec2 offset, const char* sprite) -> GameObject& {
    auto& o = s.createObject(name, m.canvas);
    // Anchored to the lower right corner of the canvas, so x offsets are negative and the buttons
    // keep their distance from that corner on any screen width.
    rect(o, {1, 0}, offset, {120, 120}, 50);
    auto& i = o.addComponent<ui::Image>();
    i.sprite = sprite;
    i.circle = true;
    return o;
  };
  // The action scripts are given the ball's script and no player, since the player in control
  // changes during the match.
  button("Button_Pass", {-230, 110}, "ui/button_pass").addComponent<players::Pass_Script>().sphere = m.sphere;
  button("Button_LongPass", {-100, 230}, "ui/button_longpass")
      .addComponent<players::LongPass_Script>()
      .sphere = m.sphere;
  button("Button_Shoot", {-100, 100}, "ui/button_shoot").addComponent<players::Shoot_Script>().sphere =
      m.sphere;
  button("Button_Sprint", {-360, 90}, "ui/button_sprint").addComponent<players::Sprint_Script>().sphere =
      m.sphere;
}

// The pause button and its panel, and the hint of the control play waits for.
void buildPauseAndHints(Scene& s, MatchParts& m) {
  kit::Kit k(s);
  auto& hintBack = k.image("ControlHintBack", m.canvas, {0.5f, 0.30f}, {0, 0}, {340, 56}, 60, "ui/pill",
                           {0.03f, 0.06f, 0.12f, 0.72f});
  auto& hintText =
      k.text("ControlHint", &hintBack.gameObject(), {0.5f, 0.5f}, {0, 0}, {340, 56}, 61, "", 28, kit::kGold);
  // The hint script gets both the label and its background because each has its own visible flag;
  // both start hidden.
  auto& hint = hintBack.gameObject().addComponent<match::ControlHint>();
  hint.game = m.game;
  hint.label = &hintText;
  hint.back = &hintBack;
  hintText.visible = hintBack.visible = false;

  auto& pauseObj = s.createObject("Pause");
  auto& pause = pauseObj.addComponent<menus::PausePanel>();
  // Asked when a pause is wanted, not now. It looks the controller up in the scene, and refuses
  // the pause when there is none or once the results are recorded.
  pause.canPause = [](Scene& sc) {
    auto* g = match::InGameState_Script::of(sc);
    return g && !g->resultsRecorded();
  };
  k.button(
      "PauseButton", m.canvas, {1.0f, 1.0f}, {-44, -40}, {64, 56}, 70, "II", kit::kSlate,
      [&pause] { pause.open(); }, 26);

  // Order 5000 puts the panel far above the match interface, whose highest order is the pause
  // button's 70. The shade, card and contents then follow as 5000, 5001 and 5002.
  auto& panel = k.screenPanel("PausePanel", nullptr, 5000);
  auto& shade =
      k.image("Shade", &panel, {0.5f, 0.5f}, {0, 0}, k.screen, 5000, "", {0.02f, 0.04f, 0.08f, 0.7f});
  shade.gameObject().addComponent<platform::ui::HitTarget>();  // the match's controls take no touch meanwhile
  menus::addPauseDrift(s, panel, 5000);                        // keeps drifting while the match stands still
  k.image("Card", &panel, {0.5f, 0.5f}, {0, 0}, {460, 330}, 5001, "ui/panel", kit::kPanel);
  k.text("Title", &panel, {0.5f, 0.5f}, {0, 110}, {400, 60}, 5002, "PAUSED", 44, kit::kGold);
  auto& resume = k.button(
      "Resume", &panel, {0.5f, 0.5f}, {0, 10}, {320, 76}, 5002, "RESUME", kit::kGreen,
      [&pause] { pause.resume(); }, 30);
  auto& quit = k.button(
      "Quit", &panel, {0.5f, 0.5f}, {0, -90}, {320, 64}, 5002, "QUIT TO MENU", kit::kRed,
      [&pause] { pause.quitToMenu(); }, 24);
  // Both buttons are marked modal, unlike the pause button behind the panel.
  for (GameObject* b : {&resume, &quit}) b->getComponent<platform::ui::HitTarget>()->modal = true;
  // Arrows and Return (a controller's D-pad and A) reach the panel's buttons; Escape (Start)
  // is the pause's own toggle.
  auto& nav = panel.addComponent<platform::ui::KeyNavigation>();
  // Deliberately empty, so that one press of Escape is not acted on by both the navigation and the
  // pause toggle.
  nav.onBack = [] {};
  // The keys start from RESUME, so a stray Return continues the match and does not quit it.
  nav.first = resume.getComponent<platform::ui::HitTarget>();
  pause.panel = &panel;
}

}  // namespace

// The options are kept by pointer during the build, so they need to live until this returns and no
// longer.
void buildFootballMatch(Scene& s, const MatchSceneOptions& options) {
  // The parts run in this order because it is the scene's object order, which is the order
  // behaviours start and step in.
  MatchParts m;
  m.options = &options;
  buildPitch(s, m);
  buildCamera(s, m);
  buildInterface(s, m);
  buildBall(s, m);
  buildGoals(s, m);
  buildFieldTriggers(s, m);
  buildKeepers(s, m);
  buildGoalTriggers(s, m);
  buildTeams(s, m);
  buildButtons(s, m);
  buildPauseAndHints(s, m);

  // The camera starts behind the ball.
  m.cam->transform().setPosition(m.ball->transform().position() + m.follow->targetOffsetPos);
  // Turned after it has been moved, because the direction to the ball depends on where the camera
  // stands.
  m.cam->transform().lookAt(m.ball->transform().position());
}

#if ELEVEN_ONLINE
// Makes one figure for an online match. Slot 0 is the keeper and 1 to 10 are field players; a
// higher slot would read past the line-up table. Position, ball, HUD and map dot are not set here.
GameObject& buildNetPlayer(Scene& s, const std::string& name, bool masterSide, int slot) {
  auto& o = s.createObject(name);
  const bool keeper = slot == 0;
  o.setTag(keeper ? (masterSide ? "GoalKeeper" : "GoalKeeper_Oponent")
                  : (masterSide ? "PlayerTeam1" : "OponentTeam"));
  o.transform().setRotation(core::euler(0.0f, masterSide ? 0.0f : 180.0f, 0.0f));
  // Same proportions as the offline figures: 1.85 for a keeper and 1.75 for a field player once
  // the 0.85 capsule is stretched.
  o.transform().setLocalScale({1, (keeper ? 185.0f : 175.0f) / 85.0f, 1});
  auto& b = o.addComponent<phys::Rigidbody>();
  b.setKinematic(true);
  auto& cap = o.addComponent<phys::CapsuleCollider>();
  cap.setRadius(keeper ? 0.32f : 0.3f);
  cap.setHeight(0.85f);
  cap.setCenter({0, 0.425f, 0});
  o.addComponent<platform::anim::Animation>();
  auto& head = s.createObject("Head", &o);
  head.transform().setLocalPosition({0, 0.8f, 0});
  auto& hand = s.createObject("Hand", &o);
  hand.transform().setLocalPosition(keeper ? Vec3(0.0f, 0.5f, 0.35f) : Vec3(0.0f, 1.0f, 0.12f));
  // The identity comes first so that calls arriving with the object find their handlers.
  auto& view = o.addComponent<platform::net::NetView>();
  // Without a link in the scene the view is still added, but is not bridged.
  if (auto* link = online::NetLink::of(s)) link->bridge(view);
  if (keeper) {
    auto& gk = o.addComponent<online::GoalKeeper_Net>();
    gk.headTransform = &head.transform();
    gk.hand_bone = &hand.transform();
    gk.capsuleCollider = &cap;
    gk.Name = name;
    // Found by path, so it depends on the names given in buildPitch. When the point is absent the
    // field is left as it was.
    if (GameObject* c = s.find("Positions/Center_Field")) gk.centro_campo = &c->transform();
    o.addComponent<online::GoalkeeperNetwork>();
  } else {
    auto& ps = o.addComponent<online::Player_Net>();
    // Slots here count from 1, so slot + 1 gives shirts 2 to 11, and slot - 1 below finds the
    // role: slot 10 wears 11 and takes the last entry, an attacker.
    ps.Number = slot + 1;
    ps.type = kTypes442[static_cast<std::size_t>(slot - 1)];
    ps.Name = name;
    ps.headTransform = &head.transform();
    ps.hand_bone = &hand.transform();
    o.addComponent<online::NetworkCharacterSoccer>();
    o.addComponent<online::PersonNetwork>();
  }
  return o;
}
#endif

}  // namespace app
