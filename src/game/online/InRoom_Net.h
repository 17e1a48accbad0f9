#pragma once
// The room set-up of the online match scene: when the scene starts, each phone creates its
// own side through the service's networked creation (the master also the ball), laid out in
// its own stored formation; the other phone's side stands mirrored along the pitch.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform::core {
class GameObject;
}

namespace online {

class InRoom_Net : public platform::core::Behaviour {
 public:
  using Table = std::vector<platform::core::Vec2>;  // 11 (x, z) pairs: 0 the goalkeeper

  // Template names: entry 0 the goalkeeper, 1..10 the field players.
  std::vector<std::string> players;   // the master's side
  std::vector<std::string> oponents;  // the other phone's side
  // The height each template stands at (its own y), by template name; 0 when not listed.
  std::function<float(const std::string&)> templateHeight;
  std::string ballTemplate = "Ball_Net";

  Table infor_442, infor_352, infor_451, infor_541;

  // Called for each created field player (i >= 1) with its kick-off and return positions:
  // the online field player keeps them as `resetPosition` and `initialPosition`.
  std::function<void(platform::core::GameObject&, platform::core::Vec3 resetPosition,
                     platform::core::Vec3 initialPosition)>
      setPlayerPositions;
  // On the other phone: the ball found in the scene (none when the master's has not arrived),
  // handed to the online match controller.
  std::function<void(platform::core::GameObject* ball)> giveBall;

  // What this phone created, in creation order (the ball first on the master).
  std::vector<platform::core::GameObject*> created;

  InRoom_Net();
  void start() override;

  // The table for a formation name; null for any other text.
  const Table* tableFor(const std::string& formation) const;
};

}  // namespace online
