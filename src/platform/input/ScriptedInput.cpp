/*
 * Builds per-frame input states from a list of timed events, written in code or parsed from text.
 * Every builder goes through add, which keeps the list sorted by frame, and apply turns one event
 * into a change of a DeviceFrame. frame(n) replays from the start and so works in any order, while
 * next keeps a live frame and applies just the events that have come due. Both drop fingers lifted
 * in an earlier frame before applying new events, so the two ways give the same frames.
 */
#include "platform/input/ScriptedInput.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace platform::input {

namespace {
// A whole token as a decimal float: true only when every character is part of the number.
bool parseFloat(const std::string& tok, float& v) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
  // This libc++ (the browser build's) has no floating-point from_chars. strtof reads the same
  // decimal forms in the "C" locale the game runs in; the forms from_chars refuses (a sign
  // '+', leading blanks, hexadecimal) are refused first.
  if (tok.empty() || !(std::isdigit(static_cast<unsigned char>(tok[0])) || tok[0] == '-' || tok[0] == '.') ||
      tok.find_first_of("xX") != std::string::npos)
    return false;
  // strtof stops at the first character it cannot use, so comparing end with the token's end
  // rejects input such as "1.5x".
  char* end = nullptr;
  v = std::strtof(tok.c_str(), &end);
  return end == tok.c_str() + tok.size();
#else
  auto [p, ec] = std::from_chars(tok.data(), tok.data() + tok.size(), v);
  return ec == std::errc() && p == tok.data() + tok.size();
#endif
}
}  // namespace

// Rejects negative frames, since playback starts at 0. upper_bound places the event after those
// already at its frame, so events of one frame apply in the order they were added. Setting dirty_
// makes the next call of next() rebuild its state, because the insertion may shift nextEvent_ or
// change a frame already played.
ScriptedInput& ScriptedInput::add(Event e) {
  if (e.frame < 0) throw std::invalid_argument("scripted input: negative frame");
  auto at = std::upper_bound(events_.begin(), events_.end(), e.frame,
                             [](int f, const Event& x) { return f < x.frame; });
  events_.insert(at, e);
  dirty_ = true;
  return *this;
}

ScriptedInput& ScriptedInput::keyDown(int frame, Key k) { return add({frame, Kind::KeyDown, k}); }
ScriptedInput& ScriptedInput::keyUp(int frame, Key k) { return add({frame, Kind::KeyUp, k}); }
// The key is held for `frames` frames: tap(5, k, 3) presses at 5 and releases at 8, so frames 5, 6
// and 7 see it down. Counts below 1 become 1, which keeps the release out of the frame of the
// press.
ScriptedInput& ScriptedInput::tap(int frame, Key k, int frames) {
  keyDown(frame, k);
  return keyUp(frame + std::max(frames, 1), k);
}
ScriptedInput& ScriptedInput::stick(int frame, float x, float y) {
  // Key::Space and id 0 only fill the fields before the value; apply does not read them for a
  // stick event.
  return add({frame, Kind::Stick, Key::Space, 0, Vec2(x, y)});
}
ScriptedInput& ScriptedInput::fingerDown(int frame, int id, Vec2 p) {
  return add({frame, Kind::FingerDown, Key::Space, id, p});
}
ScriptedInput& ScriptedInput::fingerMove(int frame, int id, Vec2 p) {
  return add({frame, Kind::FingerMove, Key::Space, id, p});
}
ScriptedInput& ScriptedInput::fingerUp(int frame, int id) {
  return add({frame, Kind::FingerUp, Key::Space, id});
}
// drag(10, id, (0,0), (100,0), 4) goes down at frame 10, is at x = 25, 50, 75 and 100 in frames 11
// to 14 and lifts at 15. The last step has the factor 1, so the finger reaches `to` before the
// lift.
ScriptedInput& ScriptedInput::drag(int frame, int id, Vec2 from, Vec2 to, int frames) {
  frames = std::max(frames, 1);
  fingerDown(frame, id, from);
  for (int i = 1; i <= frames; ++i)
    fingerMove(frame + i, id, from + (to - from) * (float(i) / float(frames)));
  return fingerUp(frame + frames + 1, id);
}

// The list is sorted, so its last event has the highest frame.
int ScriptedInput::length() const { return events_.empty() ? 0 : events_.back().frame + 1; }

void ScriptedInput::apply(DeviceFrame& f, const Event& e) {
  auto finger = std::find_if(f.fingers.begin(), f.fingers.end(), [&](const auto& x) { return x.id == e.id; });
  switch (e.kind) {
    case Kind::KeyDown:
      f.setKey(e.key, true);
      break;
    case Kind::KeyUp:
      f.setKey(e.key, false);
      break;
    case Kind::Stick:
      f.stickX = e.value.x;
      f.stickY = e.value.y;
      break;
    case Kind::FingerDown:
      // A down for an id already in the list overwrites that entry in place, so an id appears once
      // and keeps its position in the order.
      if (finger == f.fingers.end())
        f.fingers.push_back({e.id, e.value, true});
      else
        *finger = {e.id, e.value, true};
      break;
    case Kind::FingerMove:
      // Moves of a finger that is not down are ignored.
      if (finger != f.fingers.end() && finger->down) finger->position = e.value;
      break;
    case Kind::FingerUp:
      if (finger != f.fingers.end()) finger->down = false;  // reported once, in this frame
      break;
  }
}

void ScriptedInput::dropLifted(DeviceFrame& f) {
  std::erase_if(f.fingers, [](const DeviceFrame::Finger& x) { return !x.down; });
}

DeviceFrame ScriptedInput::frame(int n) const {
  DeviceFrame f;
  // at is the frame whose events were applied last; -1 stands for none yet.
  int at = -1;
  for (const Event& e : events_) {
    if (e.frame > n) break;
    // On reaching a new event frame, fingers lifted in the previous one have been reported and
    // must go. Doing this per frame, not per event, keeps a lift visible beside other events of
    // its own frame.
    if (e.frame != at) {
      dropLifted(f);
      at = e.frame;
    }
    apply(f, e);
  }
  // A finger lifted at frame 5 shows as down = false in frame(5); for frame(6) at is still 5, so
  // it is dropped here.
  if (at < n) dropLifted(f);
  return f;
}

DeviceFrame ScriptedInput::next() {
  // A full replay is needed at the start, after rewind and after an added event. It also sets
  // nextEvent_ to the first event past the cursor, where the incremental branch picks up.
  if (dirty_ || cursor_ == 0) {
    live_ = frame(cursor_);
    nextEvent_ = static_cast<size_t>(std::upper_bound(events_.begin(), events_.end(), cursor_,
                                                      [](int f, const Event& x) { return f < x.frame; }) -
                                     events_.begin());
    dirty_ = false;
  } else {
    dropLifted(live_);
    while (nextEvent_ < events_.size() && events_[nextEvent_].frame <= cursor_)
      apply(live_, events_[nextEvent_++]);
  }
  ++cursor_;
  return live_;
}

ScriptedInput ScriptedInput::parse(std::string_view text) {
  ScriptedInput s;
  std::istringstream in{std::string(text)};
  std::string line;
  int lineNo = 0;
  // Captures lineNo by reference, so the message names the line being read, with blank and comment
  // lines counted.
  auto fail = [&](const std::string& why) {
    throw std::runtime_error("scripted input line " + std::to_string(lineNo) + ": " + why);
  };
  auto number = [&](std::istringstream& ls, const char* what) {
    std::string tok;
    if (!(ls >> tok)) fail(std::string("missing ") + what);
    float v = 0;
    // from_chars and strtof both accept "inf" and "nan", so those are refused separately.
    if (!parseFloat(tok, v) || !std::isfinite(v)) fail(std::string("bad ") + what + " \"" + tok + "\"");
    return v;
  };
  auto integer = [&](std::istringstream& ls, const char* what) {
    std::string tok;
    if (!(ls >> tok)) fail(std::string("missing ") + what);
    int v = 0;
    auto [p, ec] = std::from_chars(tok.data(), tok.data() + tok.size(), v);
    if (ec != std::errc() || p != tok.data() + tok.size() || v < 0)
      fail(std::string("bad ") + what + " \"" + tok + "\"");
    return v;
  };
  auto key = [&](std::istringstream& ls) {
    std::string name;
    Key k{};  // fail() throws, but the compiler cannot tell
    if (!(ls >> name) || !keyFromName(name, k)) fail("unknown key \"" + name + "\"");
    return k;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream ls(line);
    std::string first;
    if (!(ls >> first)) continue;
    // The frame number is the first token, already taken from ls to detect blank lines; a stream
    // of its own lets integer() check it.
    std::istringstream fs(first);
    int frame = integer(fs, "frame");
    std::string verb;
    ls >> verb;
    if (verb == "key") {
      Key k = key(ls);
      std::string how;
      ls >> how;
      if (how == "down")
        s.keyDown(frame, k);
      else if (how == "up")
        s.keyUp(frame, k);
      else
        fail("key needs down or up");
    } else if (verb == "tap") {
      Key k = key(ls);
      int frames = 1;
      std::string tok;
      if (ls >> tok) {
        std::istringstream ts(tok);
        frames = integer(ts, "frames");
      }
      s.tap(frame, k, frames);
    } else if (verb == "stick") {
      float x = number(ls, "x");
      float y = number(ls, "y");
      s.stick(frame, x, y);
    } else if (verb == "finger") {
      int id = integer(ls, "finger id");
      std::string how;
      ls >> how;
      if (how == "up") {
        s.fingerUp(frame, id);
      } else if (how == "down" || how == "move") {
        float x = number(ls, "x");
        float y = number(ls, "y");
        how == "down" ? s.fingerDown(frame, id, {x, y}) : s.fingerMove(frame, id, {x, y});
      } else {
        fail("finger needs down, move or up");
      }
    } else {
      fail("unknown event \"" + verb + "\"");
    }
    // Leftover words are an error, so "5 key Space down up" fails instead of being half read.
    std::string extra;
    if (ls >> extra) fail("unexpected \"" + extra + "\"");
  }
  return s;
}

}  // namespace platform::input
