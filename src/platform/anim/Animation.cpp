/*
 * Plays clips on an object one at a time and passes on to queued clips without losing time. States
 * are made on first use and referred to by index: current_ is the playing one, last_ the one whose
 * pose remains when nothing plays. AnimationSystem calls advance on its players, and pose samples
 * the clip at the time advance left. Clips wait in queued_ only while another one plays, so each
 * path that ends the current clip has to start the next or clear the queue.
 */
#include "platform/anim/Animation.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace platform::anim {

const std::string& AnimationState::name() const {
  static const std::string empty;
  return clip ? clip->name : empty;
}

Animation::Animation(const ClipLibrary* library) : library_(library) {
  // States are only made for clips of the library, so this keeps their addresses stable.
  if (library_) states_.reserve(library_->clips().size());
  queued_.reserve(4);
}

// Finds the clip's state, or adds a fresh one if the library knows the name; on -1 states_ is
// unchanged.
int Animation::indexOf(std::string_view clip) {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].clip->name == clip) return static_cast<int>(i);
  const Clip* c = library_->find(clip);
  if (!c) return -1;
  AnimationState s;
  s.clip = c;
  states_.push_back(s);
  return static_cast<int>(states_.size()) - 1;
}

AnimationState* Animation::state(std::string_view clip) {
  int i = indexOf(clip);
  return i < 0 ? nullptr : &states_[static_cast<size_t>(i)];
}

// The speed is left alone, so one set through state() before playing holds. The clip being
// replaced keeps its time and only loses enabled.
void Animation::start(int index, float time) {
  if (current_ >= 0 && current_ != index) states_[static_cast<size_t>(current_)].enabled = false;
  current_ = index;
  last_ = index;
  AnimationState& s = states_[static_cast<size_t>(index)];
  s.enabled = true;
  s.time = time;
}

bool Animation::play(std::string_view clip, bool restart) {
  int i = indexOf(clip);
  if (i < 0) return false;
  queued_.clear();
  if (!restart && current_ == i && states_[static_cast<size_t>(i)].enabled) return true;
  start(i, 0.0f);
  return true;
}

bool Animation::queue(std::string_view clip) {
  int i = indexOf(clip);
  if (i < 0) return false;
  if (current_ < 0) {
    start(i, 0.0f);
  } else {
    queued_.push_back(i);
  }
  return true;
}

bool Animation::isPlaying() const { return current_ >= 0; }

bool Animation::isPlaying(std::string_view clip) const {
  return current_ >= 0 && states_[static_cast<size_t>(current_)].clip->name == clip;
}

void Animation::stop() {
  for (auto& s : states_) {
    s.enabled = false;
    s.time = 0.0f;
  }
  // last_ stays, so pose() now gives the last clip at time 0.
  current_ = -1;
  queued_.clear();
}

void Animation::stop(std::string_view clip) {
  for (size_t i = 0; i < states_.size(); ++i) {
    AnimationState& s = states_[i];
    if (s.clip->name != clip) continue;
    s.enabled = false;
    s.time = 0.0f;
    if (current_ == static_cast<int>(i)) current_ = -1;
    // Removes every queued entry of this clip, so the one started below is a different clip.
    std::erase(queued_, static_cast<int>(i));
    // Whatever was queued behind the stopped clip starts now.
    if (current_ < 0 && !queued_.empty()) {
      int next = queued_.front();
      queued_.erase(queued_.begin());
      start(next, 0.0f);
    }
    return;
  }
}

const AnimationState* Animation::current() const {
  return current_ >= 0 ? &states_[static_cast<size_t>(current_)] : nullptr;
}

void Animation::advance(float dt) {
  if (current_ < 0 || dt <= 0.0f) return;
  AnimationState& s = states_[static_cast<size_t>(current_)];
  const float length = s.clip->length;
  const float before = s.time;
  s.time += dt * s.speed;
  // A frozen or backward clip never reaches an end here, so its queue keeps waiting while the
  // speed stays at or below 0.
  if (s.speed <= 0.0f) {
    if (!s.clip->loop) s.time = std::max(s.time, 0.0f);  // played backwards, it rests at its start
    return;
  }
  if (s.clip->loop) {
    if (queued_.empty()) return;
    // The queue waits for the end of the cycle the loop is in.
    float cycleEnd = (std::floor(before / length) + 1.0f) * length;
    if (s.time < cycleEnd) return;
    // Clip time past the end, turned back into seconds: length 2 at speed 2, going from 3.5 to
    // 4.5, has its cycle end at 4 and leaves 0.25 s, which the next clip then plays at its own
    // speed.
    float leftover = (s.time - cycleEnd) / s.speed;
    s.time = cycleEnd;
    s.enabled = false;
    current_ = -1;
    int next = queued_.front();
    queued_.erase(queued_.begin());
    start(next, 0.0f);
    AnimationState& n = states_[static_cast<size_t>(next)];
    n.time = std::min(leftover * n.speed, n.clip->length);
    return;
  }
  if (s.time < length) return;
  float leftover = (s.time - length) / s.speed;
  s.time = length;  // held at the end: normalizedTime() reads 1 after the clip stopped
  s.enabled = false;
  current_ = -1;
  if (!queued_.empty()) {
    int next = queued_.front();
    queued_.erase(queued_.begin());
    start(next, 0.0f);
    AnimationState& n = states_[static_cast<size_t>(next)];
    // A leftover longer than the next clip is cut to its length, so one call moves on by one clip
    // at most.
    n.time = std::min(leftover * n.speed, n.clip->length);
  }
}

Pose Animation::pose() const {
  int i = current_ >= 0 ? current_ : last_;
  if (i < 0) return {};
  const AnimationState& s = states_[static_cast<size_t>(i)];
  return s.clip->sample(s.time);
}

void AnimationSystem::install(core::Engine& engine) {
  engine.addSystemFactory([](core::Scene& scene) { return std::make_unique<AnimationSystem>(scene); });
}

void Animation::attached() {
  if (!library_) {
    library_ = scene().engine().service<ClipLibrary>();
    if (!library_) throw std::runtime_error("animation: the engine has no clip library");
    states_.reserve(library_->clips().size());
  }
  if (auto* sys = scene().system<AnimationSystem>()) sys->add(*this);
}

void AnimationSystem::frameStep(float dt) {
  // Players are independent of each other, so the order they advance in does not matter.
  for (Animation* a : players_) {
    core::GameObject& obj = a->gameObject();
    if (!a->destroyed() && !obj.destroyed() && obj.activeInHierarchy()) a->advance(dt);
  }
}

// The system holds bare pointers, so a player has to leave the list when its component is
// destroyed.
void AnimationSystem::componentDestroyed(core::Component& c) {
  if (auto* a = dynamic_cast<Animation*>(&c)) std::erase(players_, a);
}

}  // namespace platform::anim
