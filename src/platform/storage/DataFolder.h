#pragma once
// The persistent data folder of one engine: where its settings store and save files live.
// $XDG_DATA_HOME/eleven, else ~/.local/share/eleven, unless given (--data-dir, tests). Each
// engine is handed its own, so two engines in one process keep their saves apart.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform::storage {

class DataFolder {
 public:
  // The given folder, created with its parents; throws IoError if it cannot be created.
  explicit DataFolder(std::filesystem::path folder);
  // The folder of the default rule for this process's environment; throws IoError when
  // neither XDG_DATA_HOME nor HOME gives one or it cannot be created.
  static DataFolder fromEnvironment();

  const std::filesystem::path& path() const { return path_; }
  // A file of the folder ("lineUp.bin").
  std::filesystem::path file(std::string_view name) const { return path_ / name; }
  // The folder as text, for the game's `path + "/lineUp.bin"` style joins.
  std::string pathText() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// The default rule, given the two environment values (either may be null or empty).
// Returns an empty path when neither is usable.
std::filesystem::path defaultDataFolder(const char* xdgDataHome, const char* home);

}  // namespace platform::storage
