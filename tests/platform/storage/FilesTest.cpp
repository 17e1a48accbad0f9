#include "platform/storage/Errors.h"
#include "platform/storage/Files.h"
#include "platform/storage/TempDir.h"

#include <gtest/gtest.h>

using namespace platform::storage;

TEST(Files, ReplaceThenReadBack) {
    TempDir dir;
    auto file = dir / "data.bin";
    replaceFile(file, std::string("first"));
    replaceFile(file, std::string("second, longer"));
    FileRead read = readFile(file);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), "second, longer");
    // No temporary file is left behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(Files, EmptyContentIsAValidFile) {
    TempDir dir;
    replaceFile(dir / "empty", std::string());
    FileRead read = readFile(dir / "empty");
    EXPECT_TRUE(read.ok());
    EXPECT_TRUE(read.bytes.empty());
}

TEST(Files, MissingIsDistinctFromUnreadable) {
    TempDir dir;
    EXPECT_TRUE(readFile(dir / "absent.bin").missing());
    EXPECT_TRUE(readFile(dir / "absent-folder" / "x.bin").missing());

    FileRead folder = readFile(dir.path());
    EXPECT_EQ(folder.status, FileRead::Status::IoError);
    EXPECT_NE(folder.error.find("not a regular file"), std::string::npos);
}

TEST(Files, AFailedReplaceLeavesTheOldFile) {
    TempDir dir;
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
