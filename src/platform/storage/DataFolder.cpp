#include "platform/storage/DataFolder.h"

#include "platform/storage/Errors.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

namespace platform::storage {
namespace {

std::mutex folderMutex;
std::filesystem::path overrideFolder;

}  // namespace

std::filesystem::path defaultDataFolder(const char* xdgDataHome, const char* home) {
  // XDG says a relative XDG_DATA_HOME is invalid and must be ignored.
  if (xdgDataHome && *xdgDataHome && std::filesystem::path(xdgDataHome).is_absolute())
    return std::filesystem::path(xdgDataHome) / "eleven";
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "eleven";
  return {};
}

void setDataFolder(const std::filesystem::path& folder) {
  std::lock_guard lock(folderMutex);
  overrideFolder = folder;
}

std::filesystem::path dataFolder() {
  std::filesystem::path folder;
  {
    std::lock_guard lock(folderMutex);
    folder = overrideFolder;
  }
  if (folder.empty()) folder = defaultDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (folder.empty()) throw IoError("no data folder: neither XDG_DATA_HOME nor HOME is set (use --data-dir)");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder))
    throw IoError("cannot create the data folder " + folder.string() + ": " +
                  (ec ? ec.message() : std::string("not a folder")));
  return folder;
}

std::string dataFolderPath() { return dataFolder().string(); }

}  // namespace platform::storage
