#include "TempFolder.h"
#include "platform/storage/Errors.h"
#include "platform/storage/Files.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <string>
#include <vector>

using namespace platform::storage;

TEST(Files, ReplaceThenReadBack) {
  testutil::TempFolder dir;
  auto file = dir / "data.bin";
  replaceFile(file, std::string("first"));
  replaceFile(file, std::string("second, longer"));
  FileRead read = readFile(file);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), "second, longer");
  // No temporary file is left behind.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(Files, EmptyContentIsAValidFile) {
  testutil::TempFolder dir;
  replaceFile(dir / "empty", std::string());
  FileRead read = readFile(dir / "empty");
  EXPECT_TRUE(read.ok());
  EXPECT_TRUE(read.bytes.empty());
}

TEST(Files, MissingIsDistinctFromUnreadable) {
  testutil::TempFolder dir;
  EXPECT_TRUE(readFile(dir / "absent.bin").missing());
  EXPECT_TRUE(readFile(dir / "absent-folder" / "x.bin").missing());

  FileRead folder = readFile(dir.path());
  EXPECT_EQ(folder.status, FileRead::Status::IoError);
  EXPECT_NE(folder.error.find("not a regular file"), std::string::npos);
}

TEST(Files, AFailedReplaceLeavesTheOldFile) {
  testutil::TempFolder dir;
  auto file = dir / "lineUp.bin";
  replaceFile(file, std::string("old"));
  // A file cannot be replaced by writing into a folder that is not there.
  EXPECT_THROW(replaceFile(dir / "missing" / "lineUp.bin", std::string("x")), IoError);
  // Replacing a folder with a file fails too, and the folder's content is intact.
  std::filesystem::create_directory(dir / "sub");
  replaceFile(dir / "sub" / "keep", std::string("kept"));
  EXPECT_THROW(replaceFile(dir / "sub", std::string("x")), IoError);
  EXPECT_TRUE(readFile(dir / "sub" / "keep").ok());
  FileRead read = readFile(file);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), "old");
}

namespace {
// Content number n: a header with n, then a body whose every byte depends on n, so a torn
// or mixed file is told apart from a whole one.
std::string versionContent(std::uint32_t n) {
  std::string s = "version " + std::to_string(n) + "\n";
  s.append(256 * 1024 + n % 97, static_cast<char>('a' + n % 26));
  return s;
}
}  // namespace

TEST(Files, AProcessKilledMidReplaceLeavesAWholeFile) {
  testutil::TempFolder dir;
  auto file = dir / "data.bin";
  replaceFile(file, versionContent(0));
  int acks[2];
  ASSERT_EQ(pipe(acks), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(acks[0]);
    for (std::uint32_t n = 1;; ++n) {
      replaceFile(file, versionContent(n));
      if (write(acks[1], &n, sizeof n) != sizeof n) _exit(1);
    }
  }
  close(acks[1]);
  std::uint32_t acknowledged = 0;
  while (acknowledged < 12)
    ASSERT_EQ(read(acks[0], &acknowledged, sizeof acknowledged), static_cast<ssize_t>(sizeof acknowledged));
  // The child is somewhere inside its next replacement now.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  // Acknowledgements the child sent before it died are still in the pipe.
  for (std::uint32_t n = 0; read(acks[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n);) acknowledged = n;
  close(acks[0]);

  FileRead read = readFile(file);
  ASSERT_TRUE(read.ok()) << read.error;
  std::string text(read.bytes.begin(), read.bytes.end());
  std::uint32_t found = static_cast<std::uint32_t>(std::stoul(text.substr(text.find(' ') + 1)));
  EXPECT_GE(found, acknowledged);
  EXPECT_LE(found, acknowledged + 1);
  EXPECT_EQ(text, versionContent(found));
  // The next replacement works and clears the temporary the killed writer left.
  replaceFile(file, std::string("after"));
  FileRead after = readFile(file);
  ASSERT_TRUE(after.ok());
  EXPECT_EQ(std::string(after.bytes.begin(), after.bytes.end()), "after");
  std::vector<std::string> entries;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    entries.push_back(e.path().filename().string());
  EXPECT_EQ(entries, std::vector<std::string>{"data.bin"});
}

TEST(Files, TemporariesOfLiveWritersAndOtherFilesAreKept) {
  testutil::TempFolder dir;
  // Our own process is alive, pid 1 always is; a foreign file's temporary is not ours.
  std::vector<std::string> kept = {".data.bin.tmp-" + std::to_string(::getpid()) + "-1", ".data.bin.tmp-1-2",
                                   ".other.bin.tmp-999999999-3", ".data.bin.tmp-x-4"};
  for (const auto& name : kept) replaceFile(dir / name, std::string("in use"));
  replaceFile(dir / "data.bin", std::string("new"));
  for (const auto& name : kept) EXPECT_TRUE(readFile(dir / name).ok()) << name;
}
