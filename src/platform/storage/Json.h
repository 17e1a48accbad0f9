#pragma once
// Helpers for reading plain records out of JSON with errors that name the member and
// the record: requireInt(player, "number", "PlayerData NationTeams[2].players[5]").
#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::storage {

using Json = nlohmann::json;

// Malformed data: a parse error or a missing/mistyped member.
class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses a whole text; `context` names it in the error ("PlayerData").
Json parseJson(std::string_view text, std::string_view context);

// Each throws DataError when `object` is not an object, the member is missing or of another
// type. Integers must be whole numbers in the int32 range; floats accept any number.
const Json& requireMember(const Json& object, std::string_view member, std::string_view context);
std::int32_t requireInt(const Json& object, std::string_view member, std::string_view context);
float requireFloat(const Json& object, std::string_view member, std::string_view context);
std::string requireString(const Json& object, std::string_view member, std::string_view context);
const Json& requireArray(const Json& object, std::string_view member, std::string_view context);
const Json& requireObject(const Json& object, std::string_view member, std::string_view context);

// A JSON value (not a member) as int32; `context` names the value ("playerNums[3]").
std::int32_t asInt(const Json& value, std::string_view context);

}  // namespace platform::storage
