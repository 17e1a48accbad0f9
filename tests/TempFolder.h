#pragma once
// A fresh folder under the system's temporary folder, removed with the object.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testutil {

class TempFolder {
 public:
  TempFolder() {
    std::string t = (std::filesystem::temp_directory_path() / "eleven-test-XXXXXX").string();
    // An empty path would send a test's files to the working folder or the real data folder.
    if (!mkdtemp(t.data())) throw std::runtime_error("cannot make a temporary folder from " + t);
    path_ = t;
  }
  ~TempFolder() {
    std::error_code ec;
    // A test may have taken the owner's rights away to provoke an error.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace testutil
