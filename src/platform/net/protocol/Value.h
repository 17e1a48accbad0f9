#pragma once
#include <cstdint>
#include <string>
#include <variant>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace platform::net::protocol {

// The typed values carried by remote calls and serialisation records. The wire tag of each
// type is fixed; never reorder.
enum class ValueType : std::uint8_t {
  Int32 = 1,
  Bool = 2,
  Float = 3,
  Double = 4,
  Text = 5,
  Vec3 = 6,
  Quat = 7,
};

using Value = std::variant<std::int32_t, bool, float, double, std::string, glm::vec3, glm::quat>;

ValueType typeOf(const Value& value);
const char* toString(ValueType type);

}  // namespace platform::net::protocol
