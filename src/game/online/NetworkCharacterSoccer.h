#pragma once
// A field player's or keeper's pose stream: the owner writes position, rotation and the
// replicated state; the copy plays the records back 0.15 s behind network time through a
// buffer of the last 20, and hands the state to PlayerOnline_Script.
#include <array>
#include <cstdint>

#include "game/online/NetLink.h"
#include "game/online/Vocabulary.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace online {

class PlayerOnline_Script;

struct State {
  double timestamp = 0.0;
  platform::core::Vec3 pos{0.0f};
  platform::core::Quat rot{0.0f, 0.0f, 0.0f, 0.0f};
};

// The delayed interpolation through a 20-record buffer, shared by players, keepers and the ball.
class StateBuffer {
 public:
  static constexpr int kSize = 20;
  std::array<State, kSize> m_BufferedState{};
  std::int32_t m_TimestampCount = 0;

  // Newest first; returns the number of out-of-order pairs now in the buffer.
  int push(double timestamp, const platform::core::Vec3& p, const platform::core::Quat& q);
  // The pose at network time T = now - back: true with an interpolated pose, false when the
  // newest record is older than T (then `pos`/`rot` are the newest record's).
  bool sample(double T, platform::core::Vec3& pos, platform::core::Quat& rot) const;
};

class NetworkCharacterSoccer : public platform::core::Behaviour, public NetObserved {
 public:
  double interpolationBackTime = 0.15;
  PlayerOnline_Script* playerOnline = nullptr;
  StateBuffer buffer;
  // How far behind the owner's phone the copy shows its pose now (network time), seconds.
  double displayDelay = 0.0;

  void start() override;
  void update() override;

  void writeRecord(Args& out) override;
  void readRecord(const Args& in, std::size_t& at, double timestamp) override;

 protected:
  // The simulated behaviour's state in the online numbering, and whether "rest" plays.
  virtual Player_State simulatedState() const;
  bool restPlaying() const;
};

}  // namespace online
