#pragma once
// The lineup store: "/lineUp.bin" in the data folder, one MS-NRBF list of lineUp records.
#include <filesystem>
#include <string>
#include <vector>

#include "game/league/lineUp.h"

namespace platform::storage {
class DataFolder;
}

namespace league {

class lineUps {
 public:
  // The store in a data folder.
  explicit lineUps(const platform::storage::DataFolder& folder);
  // The store in a given file (tests, tools).
  explicit lineUps(std::filesystem::path file) : file_(std::move(file)) {}

  // Replaces the file atomically with the list; errors propagate and leave the old file.
  void write(const std::vector<lineUp>& list) const;
  // The stored list; empty when the file is missing or cannot be read. Content that does not
  // decode as lineup records throws platform::storage::nrbf::FormatError.
  std::vector<lineUp> read() const;
  // Replaces the record at index, or appends it when index is not below the list's length.
  void addLineUp(const lineUp& record, int index) const;

  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
};

}  // namespace league
