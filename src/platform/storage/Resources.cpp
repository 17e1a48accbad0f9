/*
 * Turns a resource name into a file under one assets folder and reads it whole. The folder is
 * chosen once, when the object is built, and the lookups here don't change it. Each load goes
 * through find, which checks the name before touching the disk, then tries a fixed list of
 * extensions. A text load is a binary load copied into a string, so both share the same lookup and
 * failure results.
 */
#include "platform/storage/Resources.h"

#include "platform/os/Log.h"
#include "platform/storage/Files.h"

#include <cstdlib>
#include <system_error>

namespace platform::storage {

Resources::Resources(std::filesystem::path assetsFolder) : folder_(std::move(assetsFolder)) {}

std::filesystem::path Resources::installedBeside(const std::filesystem::path& executableFolder) {
  // lexically_normal folds the ".." by text alone: "/opt/app/bin" gives
  // "/opt/app/share/eleven/assets", whether or not it exists.
  return (executableFolder / ".." / "share" / "eleven" / "assets").lexically_normal();
}

std::filesystem::path Resources::sourceAssets() { return ELEVEN_SOURCE_ASSETS; }

std::filesystem::path Resources::findAssetsFolder(const char* envAssets,
                                                  const std::filesystem::path& executableFolder,
                                                  const std::filesystem::path& sourceAssets) {
  // A non-empty variable wins without a check that the folder exists, so a wrong value shows up
  // later as resources not found.
  if (envAssets && *envAssets) return std::filesystem::path(envAssets);
  if (!executableFolder.empty()) {
    std::filesystem::path beside = installedBeside(executableFolder);
    std::error_code ec;
    if (std::filesystem::is_directory(beside, ec)) return beside;
  }
  return sourceAssets;
}

Resources Resources::fromEnvironment() {
  std::error_code exeError;
  // If the link cannot be read, an empty folder is passed on, which skips the installed-layout
  // step.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", exeError);
  return Resources(findAssetsFolder(std::getenv(kEnvironmentVariable),
                                    exeError ? std::filesystem::path() : exe.parent_path(), sourceAssets()));
}

bool Resources::isValidName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return false;
  std::filesystem::path path{std::string(name)};
  if (path.is_absolute() || path.has_root_name()) return false;
  // Compares whole path parts, so "a/../b" is refused while "a..b" passes.
  for (const auto& part : path)
    if (part == "..") return false;
  return true;
}

std::optional<std::filesystem::path> Resources::find(std::string_view name) const {
  if (!isValidName(name)) {
    platform::os::log("resources: rejected the name '" + std::string(name) + "'");
    return std::nullopt;
  }
  for (const char* extension : {"", ".json", ".txt", ".png", ".bin"}) {
    // Joining with an absolute path would discard folder_, which is why the name is checked first.
    std::filesystem::path candidate = folder_ / (std::string(name) + extension);
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> Resources::loadBinary(std::string_view name) const {
  std::optional<std::filesystem::path> file = find(name);
  if (!file) return std::nullopt;
  FileRead read = readFile(*file);
  if (!read.ok()) {
    // Logged because the file was found but could not be read; a name that matches no file returns
    // nullopt silently.
    platform::os::log("resources: cannot load '" + std::string(name) + "': " + read.error);
    return std::nullopt;
  }
  return std::move(read.bytes);
}

std::optional<std::string> Resources::loadText(std::string_view name) const {
  std::optional<std::vector<std::uint8_t>> bytes = loadBinary(name);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace platform::storage
