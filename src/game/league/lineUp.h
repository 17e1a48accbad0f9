#pragma once
// One side's lineup: shirt numbers (entry 0 the goalkeeper, 1..10 the field positions),
// the nation and the formation. A member left null in the save file stays null (nullopt), so
// that writing the list back keeps it as it was.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace league {

class lineUp {
 public:
  lineUp() = default;
  lineUp(std::vector<std::int32_t> playerNums, std::optional<std::string> name,
         std::optional<std::string> tactic)
      : playerNums(std::move(playerNums)), name(std::move(name)), tactic(std::move(tactic)) {}

  std::optional<std::vector<std::int32_t>> playerNums;
  std::optional<std::string> name;
  std::optional<std::string> tactic;

  bool operator==(const lineUp&) const = default;
};

}  // namespace league
