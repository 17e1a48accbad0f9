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

  // The one rule for every resource (squad data, clips, textures): $ELEVEN_ASSETS when set
  // and non-empty; else the assets installed beside the executable
  // (<executable folder>/../share/eleven/assets, as `cmake --install` lays them out); else
  // the source tree's assets/ the binary was built from. The working folder plays no part.
  static Resources fromEnvironment();
  // The same rule with its inputs given (testable). `executableFolder` may be empty.
  static std::filesystem::path findAssetsFolder(const char* envAssets,
                                                const std::filesystem::path& executableFolder,
                                                const std::filesystem::path& sourceAssets);
  // The installed layout's assets folder relative to the executable's folder.
  static std::filesystem::path installedBeside(const std::filesystem::path& executableFolder);
  // The source tree's assets folder, compiled in.
  static std::filesystem::path sourceAssets();
  // The environment variable that names the assets folder.
  static constexpr const char* kEnvironmentVariable = "ELEVEN_ASSETS";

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
