/*
 * Picks the data folder from two environment values and makes sure it exists before a DataFolder
 * does: fromEnvironment() passes them to defaultDataFolder(), whose empty result the constructor
 * turns into an IoError.
 */
#include "platform/storage/DataFolder.h"

#include "platform/storage/Errors.h"

#include <cstdlib>
#include <system_error>

namespace platform::storage {

std::filesystem::path defaultDataFolder(const char* xdgDataHome, const char* home) {
  // XDG says a relative XDG_DATA_HOME is invalid and must be ignored.
  if (xdgDataHome && *xdgDataHome && std::filesystem::path(xdgDataHome).is_absolute())
    return std::filesystem::path(xdgDataHome) / "eleven";
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "eleven";
  return {};
}

DataFolder::DataFolder(std::filesystem::path folder) : path_(std::move(folder)) {
  if (path_.empty()) throw IoError("no data folder: neither XDG_DATA_HOME nor HOME is set (use --data-dir)");
  std::error_code ec;
  // An existing folder is no error here, so later starts pass. Failure comes back in ec and is
  // rethrown as IoError with the path.
  std::filesystem::create_directories(path_, ec);
  if (ec || !std::filesystem::is_directory(path_))
    throw IoError("cannot create the data folder " + path_.string() + ": " +
                  (ec ? ec.message() : std::string("not a folder")));
}

DataFolder DataFolder::fromEnvironment() {
  return DataFolder(defaultDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
}

}  // namespace platform::storage
