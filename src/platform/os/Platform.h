#pragma once
// What the platform the game was built for offers; the few places that differ between the
// desktop (or phone app) and the browser ask here instead of testing build macros.

#ifndef ELEVEN_ONLINE
#define ELEVEN_ONLINE 1
#endif

namespace platform::os {

// True in the browser build (WebAssembly + WebGL 2).
constexpr bool isBrowser() {
#ifdef __EMSCRIPTEN__
  return true;
#else
  return false;
#endif
}

// True where the online mode exists. Browsers send no UDP, so the browser build has no room
// client and no embedded server; the menu's online button says why instead of opening it.
constexpr bool onlineAvailable() { return ELEVEN_ONLINE != 0; }

// The line the online button shows where onlineAvailable() is false.
constexpr const char* onlineUnavailableText() { return "Online play is not available in the browser"; }

}  // namespace platform::os
