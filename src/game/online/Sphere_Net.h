#pragma once
// The online ball: the offline ball's per-frame work for this phone's side, plus the ball's
// network ownership. Possession, kicks and launches travel to both phones; the phone that owns
// the ball's networked object streams its pose, and its record names the holder.
#include <string>

#include "game/match/Sphere.h"
#include "game/online/NetLink.h"

namespace online {

class InGameState_Net;
using platform::core::Vec3;

class Sphere_Net : public match::Sphere, public NetObserved {
 public:
  std::string Player_tag_name = "PlayerTeam1";
  std::string Oponent_tag_name = "OponentTeam";
  std::int32_t clientID = 0;

  void start() override;
  void update() override;
  void fixedUpdate() override;
  void onCollisionStay(const platform::physics::Collision& c) override;
  void onCollisionExit(const platform::physics::Collision& c) override;

  void setOwner(GameObject* o) override;
  void releaseBall() override;
  void kick(const Vec3& velocity) override;
  void calcBallisticVelocityVector(const Vec3& target, float force) override;

  // The holder as this phone decides it, told to the other phone. `forced` (a set piece, a
  // period's end) is taken as it is; otherwise the other phone applies the claim rules.
  void announceOwner(GameObject* o, bool forced);
  // transOwner from the other phone.
  void onOwnerMessage(GameObject* o, bool forced);
  // True for the other phone's players and keeper (copies here).
  bool isCopy(const GameObject* o) const;
  // Asks for the ball's networked object for this phone.
  void ChangeOwnerNet();
  // The launch itself, on the phone that runs it (40 to 45 degrees, no chaser).
  void launch(const Vec3& target, float force);
  // The controller's sides once both exist.
  void bindSides(const std::vector<GameObject*>& own, const std::vector<GameObject*>& other);
  bool ballIsMine() const;

  bool onRpc(std::string_view name, const Args& args) override;
  void writeRecord(Args& out) override;
  void readRecord(const Args& in, std::size_t& at, double timestamp) override;

 protected:
  void possessionDuty() override;

 private:
  InGameState_Net* game();
  NetLink* link();
  InGameState_Net* game_ = nullptr;
  NetLink* link_ = nullptr;
  float claimWait_ = 0.0f;
  double claimedAt_ = -1e9;  // when this phone last claimed the ball
};

}  // namespace online
