#pragma once
// The online match controller: the offline match state machine for this phone's own side.
// A set piece is driven by the acting phone, which sends each step to the other; goals are
// counted on the scoring side's phone; each phone keeps its own clock, and the two agree at
// minute 45 and at every period end.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/match/InGameState_Script.h"
#include "game/online/NetLink.h"

namespace players {
class Player_Script;
class GoalKeeper_Script;
}  // namespace players

namespace online {

class Sphere_Net;
class ScorerTimeHUD_Net;

inline constexpr match::InGameState WAITING = static_cast<match::InGameState>(23);
// The controller object's id, the same on both phones (a room object of the master's; 1 is
// the lineup receiver's).
inline constexpr std::int32_t kControllerViewId = 2;
// The ball's id while the master holds it first (a room object).
inline constexpr std::int32_t kBallViewId = 3;

class InGameState_Net : public match::InGameState_Script {
 public:
  std::string Player_tag_name = "PlayerTeam1";
  std::string Oponent_tag_name = "OponentTeam";
  std::string Keeper_name = "GoalKeeper";
  std::string KeeperOponent_name = "GoalKeeper_Oponent";
  std::string Corner_Tag_Player = "Corner_Player";
  std::string Corner_Tag_Oponent = "Corner_Oponent";
  platform::ui::Image* homeIcon = nullptr;
  platform::ui::Image* AwayIcon = nullptr;
  GameObject* dialogPause = nullptr;
  std::string localTeam;
  std::int32_t ran = 0;
  std::vector<platform::ui::Image*> playersMap;
  std::vector<GameObject*> playersObj;
  float xTransform = 1.9454546f;
  float yTransform = 1.96f;
  ScorerTimeHUD_Net* scorerTimeNet = nullptr;

  void awake() override;
  void start() override;
  void update() override;
  void lateUpdate() override;
  void fixedUpdate() override;

  // The controller of a scene, or null.
  static InGameState_Net* Instance(platform::core::Scene& scene);

  bool isMaster() const;
  NetLink* link() const { return link_; }
  NetIdentity* identity() const { return identity_; }
  Sphere_Net* ball() const { return ball_; }
  bool setUpDone() const { return setUpDone_; }

  // A message on the controller object.
  void send(Target target, std::string_view name, Args args);
  // state <- s and transGameState(s) to Others.
  void sendState(match::InGameState s);

  // Pause dialog.
  void showPause();
  void rePlay();
  void toMainMenu();
  // The other user left: disconnect and open the online pre-match screen at once.
  void otherLeft();

  // Handlers of the controller object's messages (IngameNetwork).
  void onScore(std::int32_t home, std::int32_t away, bool scored);
  void onTimeMatch(std::int32_t t);
  // transGameState: the state the other phone moved to.
  void onState(match::InGameState s);
  // transGoal: the judging phone's goal (the score after it, the scoring side, who, when).
  void onGoal(std::int32_t home, std::int32_t away, bool masterScored, const std::string& scorer,
              std::int32_t minute);
  // transSetPiece: the judging phone's throw-in or goal-line decision.
  void onSetPiece(const Args& args);
  // transEndMatch: the master ended the match.
  void onEndMatch();

  // The own side's scripts, after the set-up.
  const std::vector<players::Player_Script*>& ownScripts() const { return ownScripts_; }
  players::GoalKeeper_Script* ownKeeper() const { return ownKeeper_; }
  bool ended() const { return ended_; }
  // Called once at full time, before the scene changes to "Menu" (the headless run reads the
  // result here).
  std::function<void()> onEnded;
  // The goals as this phone saw them counted (scorer name, minute, master's side).
  struct GoalRecord {
    std::string scorer;
    int minute;
    bool masterSide;
  };
  std::vector<GoalRecord> goals;

 private:
  bool trySetUp();
  // A state this phone's volumes or players changed on their own is told to the other phone.
  void publishLocalChange();
  bool restHolds(match::InGameState incoming) const;
  void referee();
  static constexpr float kSetPieceLimit = 20.0f;  // seconds a set piece may stand still
  match::InGameState refereeState_ = WAITING;
  float refereeTime_ = 0.0f;
  void setUpFromLineups();
  void findSides();
  void miniMap();
  void setOwnState(match::Player_State s, bool restClip);
  int minute() const;
  void endOfPeriod(int m);
  void endMatch(const char* line);

  void casePrepareToKickOff() override;
  void casePlaying() override;
  void caseGoal() override;
  void caseResting() override;
  void caseThrowIn() override;
  void caseThrowInChasing() override;
  void caseThrowInDoing() override;
  void caseThrowInDone() override;
  void caseCorner() override;
  void caseCornerChasing() override;
  void caseCornerDoing() override;
  void caseCornerDoing2() override;
  void caseCornerDone() override;
  void caseGoalKick() override;
  void caseGoalKickRunning() override;
  void caseGoalKickKicking() override;
  void casePenalty() override;
  // No shoot-out online: every step of one ends the match as a draw.
  void casePenaltyChasing() override { casePenalty(); }
  void casePenaltyDoing() override { casePenalty(); }
  void casePenaltyDoing2() override { casePenalty(); }
  void casePenaltyDone() override { casePenalty(); }
  void casePenaltyEnd() override { casePenalty(); }

  bool ownSide(const GameObject* o) const;
  bool otherSide(const GameObject* o) const;
  void ballAt(const platform::core::Vec3& p);
  void ballKinematic(bool k);
  void ballTrigger(bool t);
  void takerKinematic(GameObject* taker, bool k);
  void holdOnHand(GameObject& taker);
  GameObject* randomOwnReceiver(const GameObject* exclude);

  NetLink* link_ = nullptr;
  NetIdentity* identity_ = nullptr;
  Sphere_Net* ball_ = nullptr;
  platform::input::Input* inputNet_ = nullptr;
  platform::storage::KeyValueStore* storeNet_ = nullptr;
  std::vector<players::Player_Script*> ownScripts_;
  players::GoalKeeper_Script* ownKeeper_ = nullptr;
  bool setUpDone_ = false;
  bool ended_ = false;
  bool leaving_ = false;
  match::InGameState lastKnown_ = WAITING;
  int role_ = -1;
  float clockWait_ = 0.0f;  // 1 master, 0 the other phone, -1 before the set-up
  std::int32_t knownHome_ = 0, knownAway_ = 0;
};

}  // namespace online
