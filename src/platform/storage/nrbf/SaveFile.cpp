/*
 * Ties whole-file reading and replacing to the list codec, turning a path and a schema into
 * records or back.
 */
#include "platform/storage/nrbf/SaveFile.h"

#include "platform/os/Log.h"
#include "platform/storage/Files.h"

namespace platform::storage::nrbf {

std::vector<Record> readListFile(const std::filesystem::path& file, const ClassSchema& schema) {
  FileRead read = readFile(file);
  if (read.missing()) return {};
  if (!read.ok()) {
    platform::os::log("save file: " + read.error + "; reading it as an empty list");
    return {};
  }
  try {
    return readList(read.bytes, schema);
  } catch (const FormatError& e) {
    // readList is given bytes and no path, so the file's name is added here.
    throw FormatError(file.string() + ": " + e.what());
  }
}

void writeListFile(const std::filesystem::path& file, const ClassSchema& schema,
                   const std::vector<Record>& records) {
  // The list is encoded in full before replaceFile runs, so a FormatError comes before the disk is
  // touched.
  replaceFile(file, writeList(schema, records));
}

}  // namespace platform::storage::nrbf
