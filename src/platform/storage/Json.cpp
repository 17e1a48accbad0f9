/*
 * Parses JSON text and fetches typed members, turning mismatches into DataErrors that name the
 * member and its record. The typed require functions go through requireMember() for the object and
 * presence checks, then test the type before reading the value. Returned references point into the
 * caller's JSON value and last no longer than it does.
 */
#include "platform/storage/Json.h"

#include <limits>

namespace platform::storage {
namespace {

std::string where(std::string_view member, std::string_view context) {
  return "member '" + std::string(member) + "' of " + std::string(context);
}

// Being noreturn, it lets callers go straight on to reading the value after their type test.
[[noreturn]] void mistyped(std::string_view member, std::string_view context, const char* wanted,
                           const Json& value) {
  throw DataError(where(member, context) + " must be " + wanted + ", found " + value.type_name());
}

}  // namespace

Json parseJson(std::string_view text, std::string_view context) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    throw DataError(std::string(context) + " is not valid JSON: " + e.what());
  }
}

const Json& requireMember(const Json& object, std::string_view member, std::string_view context) {
  if (!object.is_object())
    throw DataError(std::string(context) + " must be an object, found " + object.type_name());
  auto it = object.find(member);
  if (it == object.end()) throw DataError(where(member, context) + " is missing");
  return *it;
}

std::int32_t asInt(const Json& value, std::string_view context) {
  if (value.is_number_integer()) {
    // The parser stores non-negative integers as unsigned and negative ones as signed, so each is
    // range-checked in its own type before narrowing. 3000000000 arrives as unsigned, exceeds
    // 2147483647 and throws instead of wrapping to a negative number. A literal such as 5.0 is a
    // float to the parser and is refused further down.
    if (value.is_number_unsigned()) {
      auto v = value.get<std::uint64_t>();
      if (v <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        return static_cast<std::int32_t>(v);
    } else {
      auto v = value.get<std::int64_t>();
      if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
        return static_cast<std::int32_t>(v);
    }
    throw DataError(std::string(context) + " is out of the 32-bit integer range");
  }
  throw DataError(std::string(context) + " must be an integer, found " + value.type_name());
}

std::int32_t requireInt(const Json& object, std::string_view member, std::string_view context) {
  const Json& value = requireMember(object, member, context);
  // asInt() tests this too, but testing here gives the same "must be" wording as the other
  // members.
  if (!value.is_number_integer()) mistyped(member, context, "an integer", value);
  return asInt(value, where(member, context));
}

float requireFloat(const Json& object, std::string_view member, std::string_view context) {
  const Json& value = requireMember(object, member, context);
  // Integers count as numbers, so 7 is read as 7.0f.
  if (!value.is_number()) mistyped(member, context, "a number", value);
  return value.get<float>();
}

std::string requireString(const Json& object, std::string_view member, std::string_view context) {
  const Json& value = requireMember(object, member, context);
  if (!value.is_string()) mistyped(member, context, "a string", value);
  return value.get<std::string>();
}

const Json& requireArray(const Json& object, std::string_view member, std::string_view context) {
  const Json& value = requireMember(object, member, context);
  if (!value.is_array()) mistyped(member, context, "an array", value);
  return value;
}

const Json& requireObject(const Json& object, std::string_view member, std::string_view context) {
  const Json& value = requireMember(object, member, context);
  if (!value.is_object()) mistyped(member, context, "an object", value);
  return value;
}

}  // namespace platform::storage
