/*
 * Streams a character's pose and state from its owner to the copy on the other phone.
 * writeRecord() appends three values and readRecord() takes the same three: the state goes to the
 * online script at once, while the pose waits in the StateBuffer until update() samples it at a
 * delayed time. The delay usually leaves a record on either side of the wanted moment, so the copy
 * moves between known poses.
 */
#include "game/online/NetworkCharacterSoccer.h"

#include "game/online/PlayerOnline_Script.h"
#include "game/online/StateMapping.h"
#include "game/players/Player_Script.h"
#include "platform/anim/Animation.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/os/Log.h"

namespace online {

namespace core = platform::core;

int StateBuffer::push(double timestamp, const core::Vec3& p, const core::Quat& q) {
  // Copies from the back so that no record is overwritten before it has moved; in a full buffer
  // the oldest drops out. Records are not sorted, and a pair out of order is counted on each push
  // while it remains.
  for (int i = kSize - 1; i >= 1; --i) m_BufferedState[i] = m_BufferedState[i - 1];
  m_BufferedState[0] = State{timestamp, p, q};
  m_TimestampCount = std::min(m_TimestampCount + 1, kSize);
  int inconsistent = 0;
  for (int i = 0; i < m_TimestampCount - 1; ++i)
    if (m_BufferedState[i].timestamp < m_BufferedState[i + 1].timestamp) {
      platform::os::log("State inconsistent");
      ++inconsistent;
    }
  return inconsistent;
}

// Finds the newest record not later than T and blends toward the one after it. With records at
// 10.2, 10.1 and 10.0 and T = 10.125, it blends from 10.1 to 10.2 with t = 0.25. If T lies before
// them all, t clamps to 0 and the oldest pose is held.
bool StateBuffer::sample(double T, core::Vec3& pos, core::Quat& rot) const {
  const State& newest = m_BufferedState[0];
  if (m_TimestampCount > 0 && newest.timestamp > T) {
    int i = 0;
    for (; i < m_TimestampCount; ++i)
      if (m_BufferedState[i].timestamp <= T || i == m_TimestampCount - 1) break;
    const State& lhs = m_BufferedState[i];
    const State& rhs = m_BufferedState[std::max(i - 1, 0)];
    const double L = rhs.timestamp - lhs.timestamp;
    float t = L > 0.0001 ? static_cast<float>((T - lhs.timestamp) / L) : 0.0f;
    t = core::clamp(t, 0.0f, 1.0f);
    pos = core::lerp(lhs.pos, rhs.pos, t);
    rot = glm::slerp(lhs.rot, rhs.rot, t);
    return true;
  }
  pos = newest.pos;
  rot = newest.rot;
  return false;
}

void NetworkCharacterSoccer::start() {
  // On the owner's phone only the write step runs.
  if (auto* id = getComponent<NetIdentity>(); !id || id->isMine()) enabled = false;
}

bool NetworkCharacterSoccer::restPlaying() const {
  auto* a = getComponent<platform::anim::Animation>();
  return a && a->isPlaying("rest");
}

Player_State NetworkCharacterSoccer::simulatedState() const {
  auto* p = getComponent<players::Player_Script>();
  return p ? toOnline(p->state) : Player_State::RESTING;
}

void NetworkCharacterSoccer::writeRecord(Args& out) {
  auto& t = transform();
  out.push_back(t.localPosition());
  out.push_back(t.localRotation());
  out.push_back(recordState(simulatedState(), restPlaying()));
}

void NetworkCharacterSoccer::readRecord(const Args& in, std::size_t& at, double timestamp) {
  const core::Vec3 p = argVec3(in, at, core::Vec3(0.0f));
  const core::Quat q = argQuat(in, at + 1);
  const std::int32_t s = argInt(in, at + 2, 0);
  // Advances by three even if a value was missing or mistyped, so the next component reads from
  // its own start.
  at += 3;
  if (!playerOnline) playerOnline = getComponent<PlayerOnline_Script>();
  if (playerOnline) {
    playerOnline->_state = static_cast<Player_State>(s);
    playerOnline->serializedPos = p;
  }
  buffer.push(timestamp, p, q);
}

void NetworkCharacterSoccer::update() {
  // Before the first record the copy stays where it was created.
  if (buffer.m_TimestampCount == 0) return;
  auto* link = NetLink::of(scene());
  const double now = link ? link->networkTime() : 0.0;
  core::Vec3 pos;
  core::Quat rot;
  auto& t = transform();
  if (buffer.sample(now - interpolationBackTime, pos, rot)) {
    displayDelay = interpolationBackTime;
    t.setLocalPosition(pos);
    t.setLocalRotation(rot);
  } else {
    displayDelay = now - buffer.m_BufferedState[0].timestamp;
    // With no record recent enough, the copy eases toward the last known position: a third of the
    // way per frame at 60 frames a second. The cap stops a long frame from overshooting.
    const float k = std::min(1.0f, 20.0f * time().deltaTime);
    t.setLocalPosition(core::lerp(t.localPosition(), pos, k));
    t.setLocalRotation(rot);
  }
}

}  // namespace online
