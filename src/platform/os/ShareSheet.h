#pragma once
// Sharing a short plain text with other apps. A phone build provides the system's share
// sheet; the desktop has none in SDL, so there the text goes to the clipboard.
#include <string>

namespace platform::os {

class ShareSheet {
 public:
  enum class Result {
    Shown,   // the system sheet took the text
    Copied,  // no sheet here: the text is on the clipboard
    Failed,
  };
  virtual ~ShareSheet() = default;
  virtual Result shareText(const std::string& text) = 0;
};

// SDL's clipboard; needs SDL's video subsystem (the game window) to be running.
class ClipboardShare : public ShareSheet {
 public:
  Result shareText(const std::string& text) override;
};

}  // namespace platform::os
