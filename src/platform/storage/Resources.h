#pragma once
// Resources loaded by name from the assets folder: load("PlayerData") reads
// assets/PlayerData.json. A name is a relative path without extension; the first
// existing file among name, name.json, name.txt, name.png, name.bin wins.
// Names that could leave the folder (absolute, "..", backslashes, NUL) find nothing.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::storage {

class Resources {
 public:
  explicit Resources(std::filesystem::path assetsFolder);

  // The folder from the environment: $ELEVEN_ASSETS when set and non-empty; else
  // <executable folder>/../../assets when it exists (build/bin -> the source tree's
  // assets/); else ./assets.
  static Resources fromEnvironment();
  // The same rule with its inputs given (testable). `executableFolder` may be empty.
  static std::filesystem::path findAssetsFolder(const char* envAssets,
                                                const std::filesystem::path& executableFolder,
                                                const std::filesystem::path& workingFolder);

  // The file a name resolves to, or nullopt (not found or a rejected name).
  std::optional<std::filesystem::path> find(std::string_view name) const;
  std::optional<std::string> loadText(std::string_view name) const;
  std::optional<std::vector<std::uint8_t>> loadBinary(std::string_view name) const;

  // True when `name` is a safe relative resource name.
  static bool isValidName(std::string_view name);

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace platform::storage
