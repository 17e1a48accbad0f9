/*
 * Checks how resource names turn into files under an assets folder, and how that folder is chosen.
 * The fixture builds a small tree in a temporary folder with one file placed outside assets, so
 * the tests can tell a missing name from one that tries to leave the folder. The last test needs
 * no fixture and passes its own candidate folders to the lookup.
 */
#include "TempFolder.h"
#include "platform/os/Log.h"
#include "platform/storage/Files.h"
#include "platform/storage/Resources.h"

#include <gtest/gtest.h>

using platform::storage::Resources;

namespace {

// Members are built before the constructor body runs, so resources gets its path before the folder
// exists. dir must stay declared above resources, whose initializer uses it.
struct AssetsFixture : ::testing::Test {
  AssetsFixture() {
    platform::os::Log::setEcho(false);
    std::filesystem::create_directories(dir / "assets" / "Textures");
    platform::storage::replaceFile(dir / "assets" / "PlayerData.json", std::string(R"({"NationTeams":[]})"));
    platform::storage::replaceFile(dir / "assets" / "Textures" / "Japan.png", std::string("PNG"));
    platform::storage::replaceFile(dir / "assets" / "notes", std::string("plain"));
    // Sits one level above assets, so "../secret" would reach a real file if the name check let it
    // through.
    platform::storage::replaceFile(dir / "secret.txt", std::string("outside"));
  }
  testutil::TempFolder dir;
  Resources resources{dir / "assets"};
};

}  // namespace

TEST_F(AssetsFixture, LoadsByNameWithOrWithoutExtension) {
  EXPECT_EQ(resources.loadText("PlayerData"), R"({"NationTeams":[]})");
  EXPECT_EQ(resources.loadText("PlayerData.json"), R"({"NationTeams":[]})");
  EXPECT_EQ(resources.loadText("notes"), "plain");
  auto flag = resources.loadBinary("Textures/Japan");
  ASSERT_TRUE(flag);
  EXPECT_EQ(flag->size(), 3u);
  EXPECT_EQ(resources.find("Textures/Japan"), dir / "assets" / "Textures" / "Japan.png");
}

TEST_F(AssetsFixture, MissingNamesFindNothing) {
  EXPECT_FALSE(resources.loadText("Nothing"));
  EXPECT_FALSE(resources.loadText("Textures/Atlantis"));
  EXPECT_FALSE(resources.loadText("Textures"));  // a folder is not a resource
}

TEST_F(AssetsFixture, NamesThatLeaveTheFolderAreRejected) {
  // Names can come from a peer ("Textures/" + a received nation), so they never escape assets/.
  for (const char* name : {"../secret", "../secret.txt", "Textures/../../secret", "/etc/passwd", "..",
                           "Textures\\..\\..\\secret", ""}) {
    EXPECT_FALSE(Resources::isValidName(name)) << name;
    EXPECT_FALSE(resources.loadText(name)) << name;
  }
  // The length of 15 keeps the NUL and the "../x" after it (10 + 1 + 4). Without it the string
  // would end at "PlayerData", which is a valid name.
  EXPECT_FALSE(resources.loadText(std::string("PlayerData\0../x", 15)));
  EXPECT_TRUE(Resources::isValidName("Textures/Nations/Viet Nam"));
  // Two dots inside a longer segment are ordinary characters; only a segment that is exactly ".."
  // climbs.
  EXPECT_TRUE(Resources::isValidName("a..b"));
}

TEST(ResourcesFolder, LookupRule) {
  // $ELEVEN_ASSETS, else the installed layout beside the executable, else the source tree's.
  testutil::TempFolder dir;
  std::filesystem::create_directories(dir / "prefix" / "bin");
  std::filesystem::create_directories(dir / "prefix" / "share" / "eleven" / "assets");
  std::filesystem::create_directories(dir / "build" / "bin");
  const auto installed = dir / "prefix" / "bin";
  const auto built = dir / "build" / "bin";
  const auto source = dir / "src" / "assets";

  EXPECT_EQ(Resources::findAssetsFolder("/opt/game/assets", installed, source),
            std::filesystem::path("/opt/game/assets"));
  EXPECT_EQ(Resources::findAssetsFolder("", installed, source),
            dir / "prefix" / "share" / "eleven" / "assets");
  EXPECT_EQ(Resources::findAssetsFolder(nullptr, installed, source),
            dir / "prefix" / "share" / "eleven" / "assets");
  // No share/eleven/assets was made beside build/bin, so the source folder is returned, although
  // this test never creates that one either.
  EXPECT_EQ(Resources::findAssetsFolder(nullptr, built, source), source);
  EXPECT_EQ(Resources::findAssetsFolder(nullptr, {}, source), source);
  // A build of this tree falls back to the assets it was built from, wherever it is started.
  EXPECT_TRUE(std::filesystem::is_regular_file(Resources::sourceAssets() / "PlayerData.json"));
}
