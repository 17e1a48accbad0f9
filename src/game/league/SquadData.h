#pragma once
// The squad resource "PlayerData": every nation with its members and their attributes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::storage {
class Resources;
}

namespace league {

struct playerInfor {
  std::string name;
  std::int32_t number = 0;
  std::string position;
  float mental = 1.0f;
  float speed = 1.0f;
  float control = 1.0f;
  std::int32_t high = 175;
  std::int32_t weigh = 70;
};

struct Team {
  std::string nation;
  std::vector<playerInfor> players;
};

struct Teams {
  std::vector<Team> NationTeams;
  // The squad members (and nations) that could not be read and were left out, one message
  // each naming the nation and the member ("member 'speed' of PlayerData
  // NationTeams[2].players[5] (Japan) must be a number").
  std::vector<std::string> errors;
};

// Parses the squad text. A text that is not JSON or has no "NationTeams" array throws
// platform::storage::DataError. A squad member that cannot be read (a missing field, a field
// of the wrong type, a height that is not positive) is left out and reported in `errors`; so
// is a nation without a name or a member list. The rest load.
Teams parseTeams(std::string_view text);
// Loads "PlayerData" from the resources and parses it; a missing resource is a DataError too.
// Every member left out is written to the log.
Teams loadTeams(const platform::storage::Resources& resources);

// First member with the given shirt number, or null.
const playerInfor* findMember(const Team& team, std::int32_t number);

}  // namespace league
