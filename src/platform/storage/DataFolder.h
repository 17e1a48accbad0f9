#pragma once
// The persistent data folder: where the settings store and the save files live.
// $XDG_DATA_HOME/eleven, else ~/.local/share/eleven, unless set with --data-dir.
#include <filesystem>
#include <string>

namespace platform::storage {

// The folder in use, created (with its parents) on first use. Throws IoError if it
// cannot be created.
std::filesystem::path dataFolder();

// The folder as text, for the game's `path + "/lineUp.bin"` style joins.
std::string dataFolderPath();

// Overrides the folder for the rest of the process (the --data-dir option, tests).
// An empty path returns to the default rule.
void setDataFolder(const std::filesystem::path& folder);

// The default rule, given the two environment values (either may be null or empty).
// Returns an empty path when neither is usable.
std::filesystem::path defaultDataFolder(const char* xdgDataHome, const char* home);

}  // namespace platform::storage
