#pragma once
// The game's clip library for tests that build an engine by hand: loaded once per test
// binary by the same resource rule as the game.
#include "platform/anim/Clip.h"
#include "platform/storage/Resources.h"

namespace testutil {

inline const platform::anim::ClipLibrary& gameClips() {
  static const platform::anim::ClipLibrary lib =
      platform::anim::ClipLibrary::load(platform::storage::Resources::fromEnvironment());
  return lib;
}

}  // namespace testutil
