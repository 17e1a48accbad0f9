#pragma once
// Whole-file reads and crash-safe whole-file replacement for save files.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::storage {

struct FileRead {
  enum class Status { Ok, Missing, IoError };
  Status status = Status::Missing;
  std::vector<std::uint8_t> bytes;  // the content when Ok
  std::string error;                // what went wrong when IoError

  bool ok() const { return status == Status::Ok; }
  bool missing() const { return status == Status::Missing; }
};

// Reads a whole file. A missing file is Missing, any other failure IoError; never throws.
FileRead readFile(const std::filesystem::path& file);

// Replaces `file` with `bytes` so that a crash at any moment leaves either the old or the
// new content: write a temporary file in the same folder, fsync, rename over, fsync the
// folder. Throws IoError (and leaves the old file untouched) on failure.
void replaceFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);
void replaceFile(const std::filesystem::path& file, std::string_view text);

// Renames `from` over `to` (same folder) and makes the change durable (fsync of the folder).
// Throws IoError on failure, leaving both as they were.
void moveFile(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace platform::storage
