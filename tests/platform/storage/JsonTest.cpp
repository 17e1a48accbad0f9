/*
 * Checks the JSON readers from both sides: a well-formed record yields typed values, and bad
 * members yield a DataError with a precise message. Records are parsed from literal text and read
 * through the require functions, whose last argument reappears in the message as the record's
 * location. The failure cases sit in one table and run through a helper that turns the exception
 * into text.
 */
#include "platform/storage/Json.h"

#include <gtest/gtest.h>

using namespace platform::storage;

namespace {

// An exception other than DataError passes through and fails the calling test. The fallback text
// matches none of the expected messages, so a call that wrongly succeeds fails its case as well.
std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const DataError& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace

TEST(Json, ReadsAPlainRecord) {
  Json player = parseJson(R"({"name":"Minh","number":10,"position":"FW","mental":7.5,"speed":80,"high":172})",
                          "PlayerData");
  EXPECT_EQ(requireString(player, "name", "player"), "Minh");
  EXPECT_EQ(requireInt(player, "number", "player"), 10);
  EXPECT_FLOAT_EQ(requireFloat(player, "mental", "player"), 7.5f);
  EXPECT_FLOAT_EQ(requireFloat(player, "speed", "player"), 80.0f);  // an integer is a number too
  Json root = parseJson(R"({"NationTeams":[{"nation":"Oman"}]})", "PlayerData");
  EXPECT_EQ(requireArray(root, "NationTeams", "PlayerData").size(), 1u);
}

TEST(Json, ErrorsNameTheMemberAndTheRecord) {
  // 3000000000 is an integer above 2147483647, so it reaches the range check, while 1.5 is refused
  // as no integer although it is reported as a number.
  Json player = parseJson(R"({"name":7,"number":"10","high":1.5,"big":3000000000,"list":{}})", "PlayerData");
  const std::string ctx = "NationTeams[2].players[5]";
  struct Case {
    std::function<void()> call;
    const char* expected;
  } cases[] = {
      {[&] { requireInt(player, "speed", ctx); }, "member 'speed' of NationTeams[2].players[5] is missing"},
      {[&] { requireString(player, "name", ctx); },
       "member 'name' of NationTeams[2].players[5] must be a string, found number"},
      {[&] { requireInt(player, "number", ctx); },
       "member 'number' of NationTeams[2].players[5] must be an integer, found string"},
      {[&] { requireInt(player, "high", ctx); },
       "member 'high' of NationTeams[2].players[5] must be an integer, found number"},
      {[&] { requireInt(player, "big", ctx); },
       "member 'big' of NationTeams[2].players[5] is out of the 32-bit integer range"},
      {[&] { requireArray(player, "list", ctx); },
       "member 'list' of NationTeams[2].players[5] must be an array, found object"},
      {[&] { requireInt(Json::array(), "x", ctx); },
       "NationTeams[2].players[5] must be an object, found array"},
      {[&] { parseJson("{\"a\":", "PlayerData"); }, "PlayerData is not valid JSON"},
  };
  for (const Case& c : cases)
    EXPECT_NE(errorOf(c.call).find(c.expected), std::string::npos) << errorOf(c.call);
}
