#pragma once
// The lineup exchange of the waiting window (`transInformation`) and of the match scene's
// receiver of the same name.
//
// Positions: the pre-match screen saves the user's own lineup at position 1 (appended when the
// store is shorter, so it lands at 0 on an empty store). When the room is joined, each phone
// first puts its own lineup where it belongs for good (the master's at 0, the other's at 1,
// the other position keeping what it held, or a copy of the own lineup until the other one
// arrives) and sends that record; a received lineup is written at the other position (1 on
// the master, 0 on the other phone). Both phones then hold the master's lineup at 0 and the
// other user's at 1, whatever the store held before and in whichever order the calls arrive.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/league/lineUp.h"
#include "game/league/lineUps.h"
#include "platform/net/RoomClient.h"

namespace platform::core {
class Engine;
}
namespace platform::storage {
class KeyValueStore;
}

namespace online {

inline constexpr std::string_view kTransInformation = "transInformation";

// The lineup file of the engine's data folder.
league::lineUps lineUpStoreOf(platform::core::Engine& engine);

// "1,5,4": the numbers in order, no spaces, no trailing separator.
std::string numbersText(const std::vector<std::int32_t>& numbers);
// The reverse; false (and `out` untouched) unless every piece is a decimal 32-bit integer.
bool parseNumbers(std::string_view text, std::vector<std::int32_t>& out);

// The lineup the pre-match screen saved last: position 1, or 0 when the store holds one.
std::optional<league::lineUp> savedOwnLineUp(const league::lineUps& store);
// Puts the own lineup at its position for good (master 0, other 1) and returns it; none when
// the store holds no lineup.
std::optional<league::lineUp> placeOwnLineUp(const league::lineUps& store, bool master);

// placeOwnLineUp on the engine's lineup store when a room is joined; a store that cannot be
// read or written is logged and gives none.
std::optional<league::lineUp> placeOwnLineUpOnJoin(platform::core::Engine& engine, bool master);
// The own lineup once placed: position 0 on the master, 1 on the other phone.
std::optional<league::lineUp> placedOwnLineUp(const league::lineUps& store, bool master);

// The three texts of the call: nation, tactic, numbers.
std::vector<platform::net::Value> informationArgs(const league::lineUp& l);

// Handles a received call: checks its arguments (a bad call is logged and changes
// nothing), stores the nations under "Local"/"Visit" (the master stores the received one
// under "Visit"; the other phone stores its own nation under "Visit" and the received one
// under "Local") and writes the received lineup at the other user's position. Returns the
// received lineup when the call was taken.
std::optional<league::lineUp> receiveInformation(platform::storage::KeyValueStore& settings,
                                                 const league::lineUps& store, bool master,
                                                 const std::vector<platform::net::Value>& args);

}  // namespace online
