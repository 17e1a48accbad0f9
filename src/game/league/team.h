#pragma once
// One nation's line of the campaign standings. A name left null in the save file stays null
// (nullopt) and matches no nation.
#include <cstdint>
#include <optional>
#include <string>

namespace league {

struct team {
  team() = default;
  team(std::optional<std::string> name, std::int32_t FG, std::int32_t AG, std::int32_t score,
       std::int32_t matchs, std::int32_t home, std::int32_t away)
      : name(std::move(name)), FG(FG), AG(AG), score(score), matchs(matchs), home(home), away(away) {}

  std::optional<std::string> name;
  std::int32_t FG = 0;
  std::int32_t AG = 0;
  std::int32_t score = 0;
  std::int32_t matchs = 0;
  std::int32_t home = 0;
  std::int32_t away = 0;

  bool operator==(const team&) const = default;
};

}  // namespace league
