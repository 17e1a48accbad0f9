/*
 * Puts the shared text on SDL's clipboard, or logs a line and returns Failed when the clipboard
 * cannot be used.
 */
#include "platform/os/ShareSheet.h"

#include <SDL.h>

#include "platform/os/Log.h"

namespace platform::os {

ShareSheet::Result ClipboardShare::shareText(const std::string& text) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_SetClipboardText(text.c_str()) != 0) {
    log(std::string("share: the clipboard is not available: ") + SDL_GetError());
    return Result::Failed;
  }
  return Result::Copied;
}

}  // namespace platform::os
