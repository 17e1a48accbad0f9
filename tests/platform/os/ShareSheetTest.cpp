#include "platform/os/ShareSheet.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/os/Log.h"

using platform::os::ClipboardShare;
using platform::os::ShareSheet;

// The desktop share: the text lands on SDL's clipboard, and without a video subsystem the
// share reports a failure rather than a success.
TEST(ClipboardShare, PutsTheTextOnTheClipboardAndFailsWithoutVideo) {
  platform::os::Log::setEcho(false);
  ClipboardShare share;
  ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  EXPECT_EQ(share.shareText("no window yet"), ShareSheet::Result::Failed);

  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  const std::string text = "Viet Nam Chiến thắng!!!. https://example.org/eleven";
  EXPECT_EQ(share.shareText(text), ShareSheet::Result::Copied);
  char* got = SDL_GetClipboardText();
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(std::string(got), text);
  SDL_free(got);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
