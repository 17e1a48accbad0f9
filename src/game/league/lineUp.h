#pragma once
// One side's lineup: shirt numbers (entry 0 the goalkeeper, 1..10 the field positions),
// the nation and the formation.
#include <cstdint>
#include <string>
#include <vector>

namespace league {

class lineUp {
 public:
  lineUp() = default;
  lineUp(std::vector<std::int32_t> playerNums, std::string name, std::string tactic)
      : playerNums(std::move(playerNums)), name(std::move(name)), tactic(std::move(tactic)) {}

  std::vector<std::int32_t> playerNums;
  std::string name;
  std::string tactic;

  bool operator==(const lineUp&) const = default;
};

}  // namespace league
