#pragma once
// The offline match controller: set-up from the chosen teams and formation, the match state
// machine with its periods, set pieces and shoot-out, and the result recording at the end.
// It sits on the main camera (tag "MainCamera"); every offline script reaches it there.
#include <cstdint>
#include <string>
#include <vector>

#include "game/match/Vocabulary.h"
#include "platform/core/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Material.h"
#include "platform/core/Math.h"

namespace platform::input {
class VirtualJoystick;
class Input;
}  // namespace platform::input
namespace platform::ui {
class Image;
}
namespace platform::storage {
class DataFolder;
class KeyValueStore;
}  // namespace platform::storage
namespace players {
class Player_Script;
class GoalKeeper_Script;
class Goal_Script;
}  // namespace players
namespace menus {
class AdmobInGame;
}
namespace league {
struct team;
struct Team;
}  // namespace league

namespace match {

using platform::core::GameObject;

// Completes a lineup (entry 0 the keeper, 1..10 the slots) to eleven numbers with the
// squad's members in shirt-number order, skipping numbers it already holds. A squad with
// fewer members leaves it shorter.
void completeLineup(std::vector<std::int32_t>& nums, const league::Team& squad);
using platform::core::Transform;
using platform::core::Vec2;
using platform::core::Vec3;

class Sphere;
class ScorerTimeHUD;
class MatchEvents;

class InGameState_Script : public platform::core::Behaviour {
 public:
  InGameState_Script();

  menus::AdmobInGame* IniAds = nullptr;
  players::Player_Script* passer = nullptr;
  players::Player_Script* passed = nullptr;
  players::Player_Script* passer_oponent = nullptr;
  players::Player_Script* passed_oponent = nullptr;
  bool scoredbyPlayer = false;
  bool scoredbyOponent = true;
  InGameState state = InGameState::PREPARE_TO_KICK_OFF;
  std::vector<GameObject*> players;   // the user's ten field players, lineup slots 1..10
  std::vector<GameObject*> oponents;  // found at start by tag "OponentTeam"
  GameObject* keeper = nullptr;
  GameObject* keeper_oponent = nullptr;
  GameObject* lastTouched = nullptr;
  float timeToChangeState = 0.0f;
  Vec3 positionSide{0.0f};
  Sphere* sphere = nullptr;
  Transform* center = nullptr;
  Vec3 target_throw_in{0.0f};
  GameObject* whoLastTouched = nullptr;
  // `lastTouched` as it was when the ball crossed a touch or goal line (set by the line
  // volumes); the restart that follows is decided by it.
  GameObject* touchedBeforeOut = nullptr;
  GameObject* candidateToThrowIn = nullptr;
  float timeToSaqueOponent = 3.0f;
  Transform* cornerSource = nullptr;
  GameObject* areaCorner = nullptr;
  Transform* goal_kick = nullptr;
  GameObject* goalKeeper = nullptr;
  GameObject* cornerTrigger = nullptr;
  float timeToKickOff = 4.0f;
  float timeToRest = 6.0f;
  std::int32_t score_player = 0;
  std::int32_t score_visiting = 0;
  ScorerTimeHUD* scorerTime = nullptr;
  std::int32_t bFirstHalf = 0;
  platform::core::Material* glassMaterial = nullptr;
  platform::core::Material* localMaterial = nullptr;
  platform::core::Material* visitMaterial = nullptr;
  std::string soundWhish = "whistle";
  std::vector<platform::core::AudioSource*> source;
  Transform* penaltyPlayerSide = nullptr;
  Transform* penaltyOpponentSide = nullptr;
  Transform* ballPenPlayerSide = nullptr;
  Transform* ballPenOpponentSide = nullptr;
  std::string markNotScored = "ui/mark_missed";
  players::Goal_Script* goal1 = nullptr;
  players::Goal_Script* goal2 = nullptr;
  std::int32_t penaltyTurns = 0;
  // The shoot-out kick just taken may still score: set when it is kicked, cleared when it is
  // judged (a goal, or the ball dead).
  bool penaltyKickLive = false;
  bool isShootPen = false;
  platform::input::VirtualJoystick* joystick = nullptr;
  GameObject* map = nullptr;
  float fVertical = 0.0f;
  float fHorizontal = 0.0f;
  bool isExtra = false;
  std::vector<platform::ui::Image*> shoot_marks;  // ten
  GameObject* penalty_Board = nullptr;
  std::int32_t barPosition = 0;
  std::string awayTeam;
  // The quick match of the shield picker (stored "QuickMatch" = 1 when the scene starts): the
  // user plays `userTeam` (the stored "Local") against "Visit", nothing is recorded and the
  // match ends at "Menu". Otherwise the user is Viet Nam of the campaign.
  bool quickMatch = false;
  std::string userTeam{kUserNation};
  platform::core::Ref<GameObject> sceneLoad;
  std::vector<Vec2> infor_442, infor_352, infor_451, infor_541;
  // Listener for the match's events (kicks, goals, balls out, restarts), or none.
  MatchEvents* events = nullptr;
  void note(std::string_view type, std::string_view what, const GameObject* by,
            const Vec3* at = nullptr) const;

  // Engine steps.
  void awake() override;   // applies the stored formation (before any object's start)
  void start() override;   // squads, kits, grass, state
  void update() override;  // the dispatch
  void onApplicationPause(bool paused) override;

  // Kit loader: user kit always red; CPU kit by nation. In a quick match both kits follow the
  // nations, the away side changing when both would wear the same.
  void LoadTeams();
  // Nearest member of the list to the ball, skipping unselectable players (distance < 1000).
  GameObject* SearchPlayerNearBall(const std::vector<GameObject*>& arrayPlayers);
  // Scatters the members of the given type over the box of `areaCorner`.
  void PutPlayersInCornerArea(const std::vector<GameObject*>& arrayPlayers, TypePlayer type);

  // Records the finished match in the standings, simulates the round's other two fixtures
  // and advances "Round". Runs at most once per match.
  void calculateDataAfterRound();
  // Simulates one fixture between two other nations and records it.
  void updateMatchData(league::team& home, league::team& away);

  // The controller of a scene (on the object tagged "MainCamera"), or null.
  static InGameState_Script* of(platform::core::Scene& scene);

  // Side helpers for the set pieces.
  static bool isUserSide(const GameObject* o);  // "PlayerTeam1" or "GoalKeeper"
  static bool isCpuSide(const GameObject* o);   // "OponentTeam" or "GoalKeeper_Oponent"
  bool resultsRecorded() const { return resultsRecorded_; }
  // The role of a formation slot by how far up the user's half (z < 0) it stands.
  static TypePlayer roleOfSlot(float z);

 protected:
  // One step of the state machine: the current state's case, once its wait is over.
  void runState();

 private:
  void applyFormation();
  void loadSquads();
  // The quick match (InGameState_QuickMatch.cpp): reads and clears the stored flag; the kits
  // of the two picks; the end that records nothing and leads to nextScene().
  void readQuickMatch();
  void dressQuickMatchKits();
  void endQuickMatch();
  // The scene after the match: "Menu" for a quick match, else "Select_Team".
  std::string_view nextScene() const;
  void finalWhistle();
  void endOfMatch(const char* debugLine);
  void showBanner(std::string_view text);
  void playWhistle();

  // The states' steps, run by runState(). The online controller replaces the ones that differ.
  virtual void casePrepareToKickOff();
  virtual void casePlaying();
  virtual void caseGoal();
  virtual void caseResting();
  virtual void caseThrowIn();
  virtual void caseThrowInChasing();
  virtual void caseThrowInDoing();
  virtual void caseThrowInDone();
  virtual void caseCorner();
  virtual void caseCornerChasing();
  virtual void caseCornerDoing();
  virtual void caseCornerDoing2();
  virtual void caseCornerDone();
  virtual void caseGoalKick();
  virtual void caseGoalKickRunning();
  virtual void caseGoalKickKicking();
  virtual void casePenalty();
  virtual void casePenaltyChasing();
  virtual void casePenaltyDoing();
  virtual void casePenaltyDoing2();
  virtual void casePenaltyDone();
  virtual void casePenaltyEnd();

  void takerFacing(GameObject& taker);
  GameObject* randomReceiver(const std::vector<GameObject*>& side, const GameObject* exclude);
  void ballOnHand(GameObject& taker);
  GameObject* throwInReceiver(const std::vector<GameObject*>& side, const GameObject& taker);
  void launchFrom(GameObject& taker, std::string_view what);

  platform::input::Input* input_ = nullptr;
  platform::storage::KeyValueStore* store_ = nullptr;
  const platform::storage::DataFolder* data_ = nullptr;  // where the lineups and standings live
  std::vector<players::Player_Script*> playerScripts_;
  std::vector<players::Player_Script*> oponentScripts_;
  players::GoalKeeper_Script* keeperScript_ = nullptr;
  players::GoalKeeper_Script* keeperOponentScript_ = nullptr;
  // The standings being updated by calculateDataAfterRound: the whole round is applied in
  // memory and written once.
  std::vector<league::team>* working_ = nullptr;
  bool resultsRecorded_ = false;
  float penaltyKickTime_ = 0.0f;
  bool sceneRequested_ = false;
};

}  // namespace match
