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
};

// Parses the squad text. A malformed text, a missing member or a member of the wrong type
// throws platform::storage::DataError naming the member and the record
// ("member 'speed' of PlayerData NationTeams[2].players[5] must be a number").
Teams parseTeams(std::string_view text);
// Loads "PlayerData" from the resources and parses it; a missing resource is a DataError too.
Teams loadTeams(const platform::storage::Resources& resources);

// First member with the given shirt number, or null.
const playerInfor* findMember(const Team& team, std::int32_t number);

}  // namespace league
