/*
 * Runs the settings store against real SQLite files in a temporary folder, and checks the rules
 * for the data folder that holds such a file. Tests write through one store object and read back
 * through it or through a second one on the same path; others damage the file or kill a writing
 * process first. The log is shared by the whole process, so the fixture empties it before each
 * test.
 */
#include "TempFolder.h"
#include "platform/os/Log.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Errors.h"
#include "platform/storage/Files.h"
#include "platform/storage/KeyValueStore.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <fstream>

using platform::os::Log;
using platform::storage::KeyValueStore;

namespace {

class KeyValueStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::setEcho(false);
    Log::clear();
  }
  testutil::TempFolder dir;
  // Built from dir, so it must stay declared after it: members are initialised in declaration
  // order.
  std::filesystem::path file = dir / "settings.sqlite";
};

}  // namespace

TEST_F(KeyValueStoreTest, AbsentKeysReadAsTheCallersDefault) {
  KeyValueStore store(file);
  EXPECT_EQ(store.getInt("Multi"), 0);
  EXPECT_EQ(store.getInt("Round", 1), 1);
  EXPECT_EQ(store.getFloat("7X"), 0.0f);
  EXPECT_EQ(store.getFloat("7X", -2.5f), -2.5f);
  EXPECT_EQ(store.getString("Local"), "");
  EXPECT_EQ(store.getString("Local", "Viet Nam"), "Viet Nam");
  EXPECT_FALSE(store.hasKey("Local"));
}

TEST_F(KeyValueStoreTest, TypedValuesSurviveReopening) {
  {
    // The inner scope closes this store before the second one opens the file, so the values below
    // come from disk and not from the first object's memory.
    KeyValueStore store(file);
    store.setInt("Round", 11);
    store.setInt("min", INT32_MIN);
    store.setFloat("7X", 123.456f);
    store.setString("Local", "Saudi Arabia");
    store.setString("utf8", "Vi\xe1\xbb\x87t Nam");
    store.setString("empty", "");
    store.setInt("Round", 12);  // overwrite
  }
  KeyValueStore store(file);
  EXPECT_EQ(store.getInt("Round"), 12);
  EXPECT_EQ(store.getInt("min"), INT32_MIN);
  EXPECT_EQ(store.getFloat("7X"), 123.456f);  // exact: floats are stored without loss
  EXPECT_EQ(store.getString("Local"), "Saudi Arabia");
  EXPECT_EQ(store.getString("utf8"), "Vi\xe1\xbb\x87t Nam");
  // A stored empty string counts as a value, so the default "x" is not used.
  EXPECT_TRUE(store.hasKey("empty"));
  EXPECT_EQ(store.getString("empty", "x"), "");
}

TEST_F(KeyValueStoreTest, KeysAreCaseSensitiveAndTakenLiterally) {
  KeyValueStore store(file);
  store.setString("Local", "Japan");
  store.setString("local", "Oman");
  store.setString("x' OR '1'='1", "quoted");  // keys never become SQL
  store.setString("12&&0", "card");
  EXPECT_EQ(store.getString("Local"), "Japan");
  EXPECT_EQ(store.getString("local"), "Oman");
  EXPECT_EQ(store.getString("x' OR '1'='1"), "quoted");
  EXPECT_FALSE(store.hasKey("LOCAL"));
  EXPECT_EQ(store.getString("12&&0"), "card");
}

TEST_F(KeyValueStoreTest, ReadingAKeyAsAnotherTypeYieldsTheDefault) {
  KeyValueStore store(file);
  store.setString("Information", "4-4-2");
  store.setInt("Round", 3);
  store.setFloat("7X", 1.5f);
  // The stored type must match, with no conversion: the integer 3 read as a float gives 9, not 3,
  // and 1.5 read as text gives "none".
  EXPECT_EQ(store.getInt("Information", -1), -1);
  EXPECT_EQ(store.getFloat("Round", 9.0f), 9.0f);
  EXPECT_EQ(store.getString("7X", "none"), "none");
  EXPECT_TRUE(Log::contains("'Information' holds a text, read as an integer"));
  // Writing another type replaces the value and its type.
  store.setInt("Information", 5);
  EXPECT_EQ(store.getInt("Information"), 5);
  EXPECT_EQ(store.getString("Information", "d"), "d");
}

TEST_F(KeyValueStoreTest, DeleteKeyAndDeleteAll) {
  KeyValueStore store(file);
  store.setInt("a", 1);
  store.setInt("b", 2);
  store.deleteKey("a");
  store.deleteKey("never-there");
  EXPECT_FALSE(store.hasKey("a"));
  EXPECT_TRUE(store.hasKey("b"));
  store.deleteAll();
  EXPECT_FALSE(store.hasKey("b"));
}

TEST_F(KeyValueStoreTest, ACorruptFileIsMovedAsideNotLost) {
  const std::string garbage(4096, 'Z');
  platform::storage::replaceFile(file, garbage);
  KeyValueStore store(file);
  EXPECT_TRUE(Log::contains("is not a readable settings store"));
  store.setInt("Round", 2);
  EXPECT_EQ(store.getInt("Round"), 2);

  int moved = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    std::string name = entry.path().filename().string();
    // The suffix is added after the old name, so the match must be at position 0. Names with -wal
    // or -shm are SQLite's side files, left out to count the database file alone.
    if (name.rfind("settings.sqlite.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos &&
        name.find("-shm") == std::string::npos) {
      ++moved;
      auto read = platform::storage::readFile(entry.path());
      ASSERT_TRUE(read.ok());
      EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), garbage);
    }
  }
  EXPECT_EQ(moved, 1);
}

TEST_F(KeyValueStoreTest, AForeignSqliteDatabaseIsMovedAsideToo) {
  {
    KeyValueStore store(file);
    store.setInt("x", 1);
  }
  // Damage the header page so the file is no longer a database.
  {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(0);
    // An SQLite file begins with a fixed 16-byte signature. This text is exactly 16 characters
    // long, so it overwrites all of it and leaves the rest as it was.
    f.write("not a database!!", 16);
  }
  // A leftover write-ahead log could hold a good copy of the first page and hide the damage. If
  // there is none, remove just returns false.
  std::filesystem::remove(dir / "settings.sqlite-wal");
  KeyValueStore store(file);
  EXPECT_FALSE(store.hasKey("x"));
  EXPECT_TRUE(Log::contains("moved it to"));
}

TEST_F(KeyValueStoreTest, AnUnopenableLocationIsAClearError) {
  EXPECT_THROW(KeyValueStore(dir / "no-such-folder" / "settings.sqlite"), platform::storage::StoreError);
}

TEST_F(KeyValueStoreTest, EveryAcknowledgedSetSurvivesAKilledProcess) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  // Forked before this process opens a store, because an SQLite connection must not be carried
  // across a fork.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    KeyValueStore store(file);
    // The child reports i only after both sets have returned, so a number in the pipe stands for
    // two finished writes. _exit ends it without running the parent's remaining test code or exit
    // handlers.
    for (std::int32_t i = 1;; ++i) {
      store.setInt("counter", i);
      store.setString("text", "value " + std::to_string(i));
      if (write(pipeFds[1], &i, sizeof i) != sizeof i) _exit(1);
    }
  }
  // With the parent's write end closed, a child that dies early makes read return 0, which fails
  // the assertion instead of blocking forever.
  close(pipeFds[1]);
  std::int32_t acknowledged = 0;
  while (acknowledged < 40)
    ASSERT_EQ(read(pipeFds[0], &acknowledged, sizeof acknowledged),
              static_cast<ssize_t>(sizeof acknowledged));
  kill(child, SIGKILL);
  // Waits until the child is gone, so its file locks are released before the store is reopened.
  waitpid(child, nullptr, 0);
  close(pipeFds[0]);

  KeyValueStore store(file);
  // The child may run on after its fortieth report, so the counter can be higher than acknowledged
  // but not lower. If the kill falls between the two sets of round 57, the counter is 57 and the
  // text is still "value 56".
  std::int32_t counter = store.getInt("counter");
  EXPECT_GE(counter, acknowledged);
  std::string text = store.getString("text");
  // The text set follows the counter set; it is either for the same number or one before.
  EXPECT_TRUE(text == "value " + std::to_string(counter) || text == "value " + std::to_string(counter - 1))
      << text;
  EXPECT_FALSE(Log::contains("not a readable settings store"));
}

TEST(DataFolder, DefaultRule) {
  using platform::storage::defaultDataFolder;
  // The first argument wins if it is an absolute path; null, empty or relative, it is passed over
  // for the home folder. With neither, the result is an empty path, which DataFolder refuses in
  // the next test.
  EXPECT_EQ(defaultDataFolder("/x/data", "/home/u"), std::filesystem::path("/x/data/eleven"));
  EXPECT_EQ(defaultDataFolder("", "/home/u"), std::filesystem::path("/home/u/.local/share/eleven"));
  EXPECT_EQ(defaultDataFolder(nullptr, "/home/u"), std::filesystem::path("/home/u/.local/share/eleven"));
  EXPECT_EQ(defaultDataFolder("relative/dir", "/home/u"),
            std::filesystem::path("/home/u/.local/share/eleven"));
  EXPECT_EQ(defaultDataFolder(nullptr, nullptr), std::filesystem::path());
}

TEST(DataFolder, GivenFolderIsCreatedOrRefused) {
  testutil::TempFolder dir;
  auto folder = dir / "nested" / "data";
  platform::storage::DataFolder data(folder);
  EXPECT_EQ(data.path(), folder);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(data.pathText() + "/lineUp.bin", (folder / "lineUp.bin").string());
  EXPECT_EQ(KeyValueStore::fileIn(data), folder / "settings.sqlite");

  // A file where the folder should be, or no folder at all, is an error naming the cause.
  platform::storage::replaceFile(dir / "plain", std::string("x"));
  EXPECT_THROW(platform::storage::DataFolder(dir / "plain"), platform::storage::IoError);
  EXPECT_THROW(platform::storage::DataFolder{std::filesystem::path{}}, platform::storage::IoError);
}
