#pragma once
// A save file holding one serialised list (lineUp.bin, data.bin).
//
//   auto records = readListFile(dataFolder() / "lineUp.bin", lineUpSchema());
//   writeListFile(dataFolder() / "lineUp.bin", lineUpSchema(), records);
#include "platform/storage/nrbf/Nrbf.h"

#include <filesystem>

namespace platform::storage::nrbf {

// A file that is missing or cannot be read is an empty list (a read failure other than a
// missing file is logged). Content that does not decode as `schema` records throws
// FormatError (naming the file) and the file is left untouched.
std::vector<Record> readListFile(const std::filesystem::path& file, const ClassSchema& schema);

// Replaces the file atomically: on any failure (FormatError for records that do not fit,
// IoError for the disk) the old file stays as it was.
void writeListFile(const std::filesystem::path& file, const ClassSchema& schema,
                   const std::vector<Record>& records);

}  // namespace platform::storage::nrbf
