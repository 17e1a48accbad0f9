#pragma once
#include <string_view>

#include "platform/os/Log.h"

namespace players {
// Debug lines of the player behaviours ("uncontroll ball", "volley", ...).
inline void playerLog(std::string_view line) { platform::os::log(line); }
}  // namespace players
