/*
 * Checks saving and loading record lists as whole files, against real files in a temporary folder.
 * Each test writes or plants a file, reads it back through a schema, and compares the records or
 * the error. A missing or unreadable file gives an empty list, while undecodable content throws
 * FormatError and leaves the file alone.
 */
#include "TempFolder.h"
#include "platform/os/Log.h"
#include "platform/storage/Files.h"
#include "platform/storage/nrbf/SaveFile.h"
#include "platform/storage/nrbf/SaveFormats.h"

#include <gtest/gtest.h>

using namespace platform::storage;
using namespace platform::storage::nrbf;

namespace {
// One record whose three fields match what lineUpSchema() accepts: an Int32 list, then two
// strings.
const std::vector<Record> kOffline = {{std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
                                       std::string("Viet Nam"), std::string("4-4-2")}};
}

TEST(NrbfSaveFile, MissingFileIsAnEmptyListAndWritingCreatesIt) {
  testutil::TempFolder dir;
  auto file = dir / "lineUp.bin";
  EXPECT_TRUE(readListFile(file, lineUpSchema()).empty());
  writeListFile(file, lineUpSchema(), kOffline);
  EXPECT_EQ(readListFile(file, lineUpSchema()), kOffline);
}

TEST(NrbfSaveFile, UndecodableContentThrowsAndStaysOnDisk) {
  testutil::TempFolder dir;
  auto file = dir / "data.bin";
  replaceFile(file, std::string("garbage"));
  try {
    readListFile(file, teamSchema());
    FAIL() << "no error";
  } catch (const FormatError& e) {
    // The message must name the file as well as the byte offset, so a log line is enough to find
    // the bad save.
    EXPECT_NE(std::string(e.what()).find("data.bin: nrbf: offset 0"), std::string::npos) << e.what();
  }
  FileRead still = readFile(file);
  ASSERT_TRUE(still.ok());
  EXPECT_EQ(std::string(still.bytes.begin(), still.bytes.end()), "garbage");
}

TEST(NrbfSaveFile, AFailedWriteKeepsTheOldList) {
  testutil::TempFolder dir;
  auto file = dir / "lineUp.bin";
  writeListFile(file, lineUpSchema(), kOffline);
  // The first field holds a string where the schema takes a list, so encoding fails and the
  // earlier file must survive.
  std::vector<Record> bad = {{std::string("not a list"), std::string("x"), std::string("y")}};
  EXPECT_THROW(writeListFile(file, lineUpSchema(), bad), FormatError);
  EXPECT_EQ(readListFile(file, lineUpSchema()), kOffline);
}

TEST(NrbfSaveFile, AnUnreadableFileReadsAsEmptyAndIsLogged) {
  testutil::TempFolder dir;
  auto file = dir / "lineUp.bin";
  std::filesystem::create_directory(file);  // exists, but cannot be read as a file
  platform::os::Log::setEcho(false);
  // Clearing first means the check below can only match a message logged by this read.
  platform::os::Log::clear();
  EXPECT_TRUE(readListFile(file, lineUpSchema()).empty());
  EXPECT_TRUE(platform::os::Log::contains("reading it as an empty list"));
}
