/*
 * Paints flags, kits, grass and sprites and checks their pixels and colours, then checks UTF-8
 * decoding, atlas glyphs and command line parsing. Painted canvases are compared through their raw
 * bytes, so a picture counts as unique when its bytes are not yet in a set. Sprite tests first
 * build an Atlas from the font that findUiFont returns, because paintSprite takes the atlas's font
 * data. Two tests read environment variables and skip themselves when these are unset.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>

#include <stb/stb_image_write.h>
#include <nlohmann/json.hpp>
#include <string>

#include "app/GameWindow.h"
#include "platform/render/Art.h"
#include "platform/render/Atlas.h"
#include "platform/render/Canvas.h"

using namespace platform::render;

namespace {

// Copies the pixel bytes, four per pixel, so that canvases can be compared and kept in a set. It
// is the whole picture and no hash, so a match is never a chance collision. The explicit length is
// needed because pixel bytes may be zero, which would end a plain C string early.
std::string digest(const Canvas& c) {
  return std::string(reinterpret_cast<const char*>(c.pixels()), size_t(c.width() * c.height() * 4));
}

// Share of pixels with alpha above 0.5, from 0 to 1. A canvas without pixels would give 0/0, a
// NaN, and fail a greater-than check.
float opaqueShare(const Canvas& c) {
  int n = 0;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) n += c.at(x, y).a > 0.5f;
  return float(n) / float(c.width() * c.height());
}

}  // namespace

TEST(Art, EveryNationHasItsOwnFlag) {
  std::set<std::string> seen;
  // insert reports false in second when the digest is already there, so of two equal flags the
  // later one is named in the failure.
  for (const std::string& n : builtInNations()) EXPECT_TRUE(seen.insert(digest(paintFlag(n))).second) << n;
  // A nation nobody drew still gets the same flag every time, different from the others.
  EXPECT_EQ(digest(paintFlag("Atlantis")), digest(paintFlag("Atlantis")));
  EXPECT_FALSE(seen.count(digest(paintFlag("Atlantis"))));
}

TEST(Art, EveryNationOfTheSquadDataHasADesignedFlag) {
  const char* assets = std::getenv("ELEVEN_ASSETS");
  if (!assets) GTEST_SKIP() << "ELEVEN_ASSETS is not set";
  std::ifstream in(std::string(assets) + "/PlayerData.json");
  // Stops here if the file did not open, so the parser never runs on a failed stream.
  ASSERT_TRUE(in) << "assets/PlayerData.json";
  auto data = nlohmann::json::parse(in);
  const auto& known = builtInNations();
  for (const auto& team : data.at("NationTeams")) {
    std::string nation = team.at("nation").get<std::string>();
    // The names must match exactly, including case and spaces, since this is a plain string
    // search.
    EXPECT_NE(std::find(known.begin(), known.end(), nation), known.end())
        << nation << " has only a generated flag";
  }
}

// ELEVEN_DUMP_ART=folder writes a sheet of every flag and sprite, to look at the art.
TEST(Art, DumpSheetWhenAsked) {
  const char* dir = std::getenv("ELEVEN_DUMP_ART");
  if (!dir) GTEST_SKIP() << "set ELEVEN_DUMP_ART to a folder to get art.png";
  Atlas atlas(findUiFont(true));
  Canvas sheet(1100, 720, Vec4(0.2f, 0.5f, 0.25f, 1));
  auto paste = [&](const Canvas& c, int x, int y) {
    for (int yy = 0; yy < c.height(); ++yy)
      for (int xx = 0; xx < c.width(); ++xx) sheet.blend(x + xx, y + yy, c.at(xx, yy), 1.0f);
  };
  int i = 0;
  // Ten flags to a row, 108 pixels apart, with rows 76 apart. Counting from 0, flag 23 lands in
  // column 3 of row 2, at x = 10 + 324 = 334 and y = 10 + 152 = 162.
  for (const std::string& n : builtInNations())
    paste(paintFlag(n), 10 + (i % 10) * 108, 10 + (i / 10) * 76), ++i;
  int x = 10, y = 250;
  for (const std::string& n : spriteNames()) {
    Canvas c = *paintSprite(n, atlas.fontData());
    // Starts a new row when the sprite would cross the right edge: at x = 1000 a sprite 128 wide
    // would end at 1128, past 1100.
    if (x + c.width() > 1100) x = 10, y += 170;
    paste(c, x, y);
    x += c.width() + 10;
  }
  // The last argument is the row length in bytes, four per pixel. The folder must already exist,
  // as the writer only creates the file.
  EXPECT_TRUE(stbi_write_png((std::string(dir) + "/art.png").c_str(), sheet.width(), sheet.height(), 4,
                             sheet.pixels(), sheet.width() * 4));
}

TEST(Art, VietNamFlagIsAYellowStarOnRed) {
  Canvas f = paintFlag("Viet Nam");
  // One sample near the corner, on the field, and one in the middle of the star. Green tells them
  // apart, since red is high in both.
  Vec4 corner = f.at(2, 2), centre = f.at(f.width() / 2, f.height() / 2);
  EXPECT_GT(corner.r, 0.8f);
  EXPECT_LT(corner.g, 0.25f);
  EXPECT_GT(centre.r, 0.9f);
  EXPECT_GT(centre.g, 0.85f);
}

TEST(Art, KitsAndGrassFollowTheTextureNames) {
  struct Case {
    const char* texture;
    Vec3 shirt;
  } cases[] = {{"Textures/player_Red_texture", {0.85f, 0.12f, 0.12f}},
               {"Textures/player_Nau_texture", {0.48f, 0.29f, 0.14f}},
               {"Textures/player_Xanh_texture", {0.12f, 0.37f, 0.84f}},
               {"Textures/player_Vang_texture", {0.96f, 0.81f, 0.1f}}};
  for (auto& c : cases) {
    Vec3 s = kitForTexture(c.texture).shirt;
    // Distance between the colours in RGB, so small shifts in shade pass but a different kit does
    // not.
    EXPECT_LT(glm::length(s - c.shirt), 0.06f) << c.texture;
  }
  // Keepers stand apart from every outfield kit.
  for (auto& c : cases)
    for (bool opp : {false, true})
      EXPECT_GT(glm::length(keeperKit(opp).shirt - kitForTexture(c.texture).shirt), 0.3f);
  GrassTones home = grassForTexture("Textures/Grass_GrassInside_01"),
             away = grassForTexture("Textures/Grass_GrassInside_02");
  EXPECT_GT(glm::length(home.light - home.dark), 0.05f);
  EXPECT_GT(glm::length(home.light - away.light), 0.02f);
}

TEST(Art, EverySpriteIsPaintedAndButtonsAreNotBlank) {
  std::string font = findUiFont(true);
  ASSERT_FALSE(font.empty()) << "fonts-dejavu-core is part of the setup";
  Atlas atlas(font);
  std::set<std::string> faces;
  for (const std::string& name : spriteNames()) {
    auto c = paintSprite(name, atlas.fontData());
    // The result tests false for an unknown name, so this must come before the dereferences below.
    ASSERT_TRUE(c) << name;
    // With a start position of 0, rfind can match only at the beginning, which makes this a prefix
    // test.
    if (name.rfind("ui/button_", 0) == 0) {
      EXPECT_GT(opaqueShare(*c), 0.5f) << name;
      EXPECT_TRUE(faces.insert(digest(*c)).second) << name << " looks like another button";
    }
  }
  // Fixes the number of distinct button pictures; adding or removing a button sprite means
  // changing it.
  EXPECT_EQ(faces.size(), 9u);
  EXPECT_FALSE(paintSprite("ui/no_such_thing", atlas.fontData()));
}

TEST(Text, Utf8DecodingKeepsVietnameseAndSurvivesBadBytes) {
  std::string s = "Phượng Đ";
  size_t i = 0;
  std::vector<std::uint32_t> cps;
  while (i < s.size()) cps.push_back(nextCodepoint(s, i));
  EXPECT_EQ(cps, (std::vector<std::uint32_t>{'P', 'h', 0x01B0, 0x1EE3, 'n', 'g', ' ', 0x0110}));
  // A three-byte sequence cut after two bytes, a byte that can never start a character, and a
  // two-byte sequence cut after one. The middle literal is split because "\xFFa" would be read as
  // one long hex escape.
  for (const std::string& bad : {std::string("\xE1\xBB"),
                                 std::string("\xFF"
                                             "a"),
                                 std::string("\xC3")}) {
    size_t k = 0, steps = 0;
    // The cap of 10 ends the loop should a call fail to move k forward.
    while (k < bad.size() && steps < 10) {
      nextCodepoint(bad, k);
      ++steps;
    }
    // Decoding must stop exactly at the end, not beyond it, and use at least one byte per call.
    EXPECT_EQ(k, bad.size());
    EXPECT_LE(steps, bad.size());
  }
}

TEST(Text, AtlasHasEveryVietnameseLetter) {
  Atlas atlas(findUiFont(true));
  float scale = 0;
  const Atlas::Glyph* fallback = atlas.glyph('?', 24, scale);
  std::string letters = "ẠặẮỹỸĐđƠơƯưÂâÊêÔôĂăẤầẩẫậếềểễệốồổỗộớờởỡợứừửữựýỳỷ";
  for (size_t i = 0; i < letters.size();) {
    std::uint32_t cp = nextCodepoint(letters, i);
    // Compares addresses: a letter that comes back as the '?' glyph counts as missing from the
    // atlas.
    EXPECT_NE(atlas.glyph(cp, 24, scale), fallback) << std::hex << cp;
  }
  EXPECT_GT(atlas.measure("Nguyễn Công Phượng", 24), atlas.measure("Nguyen", 24));
}

TEST(Options, CommandLine) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
  } cases[] = {
      {{"--window", "800x600", "--frames", "5", "--fixed-dt", "--seed", "7", "--scene", "Menu"}, true},
      {{"--screenshot", "out.png", "--fullscreen", "--data-dir", "d", "--volume", "0.5"}, true},
      {{"--window", "800"}, false},
      {{"--window", "0x600"}, false},
      {{"--frames", "-1"}, false},
      {{"--frames"}, false},
      {{"--seed", "x"}, false},
      {{"--volume", "2"}, false},
      {{"--bogus"}, false},
  };
  for (auto& c : cases) {
    // Slot 0 holds the program name, as in main, so the options start at index 1.
    std::vector<char*> argv{const_cast<char*>("eleven")};
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    app::Options o;
    std::string err;
    EXPECT_EQ(app::Options::parse(int(argv.size()), argv.data(), o, err), c.ok) << c.args[0];
    // The error text must be empty on success and filled on failure, for each case.
    EXPECT_EQ(err.empty(), c.ok) << err;
  }
  app::Options o;
  std::string err;
  const char* a[] = {"eleven", "--window", "800x600", "--frames", "5", "--seed", "7", "--scene", "Menu"};
  // The 9 is the number of entries in a, program name included.
  ASSERT_TRUE(app::Options::parse(9, const_cast<char**>(a), o, err));
  EXPECT_EQ(o.width, 800);
  EXPECT_EQ(o.height, 600);
  EXPECT_EQ(o.frames, 5);
  EXPECT_EQ(o.seed, 7u);
  EXPECT_EQ(o.scene, "Menu");
}
