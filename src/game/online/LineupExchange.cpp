/*
 * Turns a lineup into the three texts of a transInformation message and back, and keeps both
 * phones' lineups in one stored list: position 0 is the master's, position 1 the other phone's.
 * The own lineup is first moved to its position, then sent with informationArgs;
 * receiveInformation checks the peer's and writes it to the remaining position. Placing must come
 * before receiving, because placing takes the own lineup from position 1, where the master later
 * stores the peer's.
 */
#include "game/online/LineupExchange.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <stdexcept>

#include "game/league/SettingsKeys.h"
#include "platform/core/Engine.h"
#include "platform/os/Log.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/KeyValueStore.h"

namespace online {

namespace {

constexpr std::size_t kMaxNationLength = 48;
constexpr std::size_t kMaxLineUpSize = 32;
constexpr std::array<std::string_view, 4> kTactics = {"4-4-2", "4-5-1", "5-4-1", "3-5-2"};

// A nation name goes into the settings and into flag resource names: printable, no path
// separators.
bool plausibleNation(std::string_view n) {
  // The limit counts bytes, not letters. Without the cast below, bytes of accented UTF-8 letters
  // would be negative where char is signed and fail the control character test.
  if (n.empty() || n.size() > kMaxNationLength) return false;
  return std::none_of(n.begin(), n.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '/' || c == '\\';
  });
}

}  // namespace

league::lineUps lineUpStoreOf(platform::core::Engine& engine) {
  if (auto* folder = engine.service<platform::storage::DataFolder>()) return league::lineUps(*folder);
  throw std::logic_error("online play needs the engine's data folder");
}

// {7, 10, 3} gives "7,10,3"; an empty list gives an empty text, which parseNumbers refuses.
std::string numbersText(const std::vector<std::int32_t>& numbers) {
  std::string out;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(numbers[i]);
  }
  return out;
}

// Strict inverse of numbersText: spaces, empty pieces and values beyond 32 bits fail, and `out` is
// assigned only once the whole text has passed.
bool parseNumbers(std::string_view text, std::vector<std::int32_t>& out) {
  std::vector<std::int32_t> nums;
  std::size_t start = 0;
  // The <= lets a trailing comma be seen: for "7," start becomes 2, equal to the size, and the
  // empty piece is refused. For "7,10" start ends at 5 and the loop stops.
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = text.substr(start, end - start);
    std::int32_t v = 0;
    auto [p, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
    if (piece.empty() || ec != std::errc() || p != piece.data() + piece.size()) return false;
    nums.push_back(v);
    // Checked after each push, so 32 numbers pass and the 33rd stops the parse.
    if (nums.size() > kMaxLineUpSize) return false;
    start = end + 1;
  }
  out = std::move(nums);
  return true;
}

std::optional<league::lineUp> savedOwnLineUp(const league::lineUps& store) {
  auto list = store.read();
  if (list.empty()) return std::nullopt;
  // Entry 1 when there is one, otherwise the single entry 0.
  return list[std::min<std::size_t>(1, list.size() - 1)];
}

std::optional<league::lineUp> placeOwnLineUp(const league::lineUps& store, bool master) {
  auto list = store.read();
  if (list.empty()) return std::nullopt;
  league::lineUp own = list[std::min<std::size_t>(1, list.size() - 1)];
  // A single entry is doubled so that both positions exist. With [A, B] stored, the master ends
  // with [B, B] and the other phone keeps [A, B].
  if (list.size() < 2) list.resize(2, own);
  list[master ? 0 : 1] = own;
  store.write(list);
  return own;
}

std::optional<league::lineUp> placeOwnLineUpOnJoin(platform::core::Engine& engine, bool master) {
  // A missing data folder throws inside this try as well, so the join goes on without a lineup;
  // the log line tells this case from an empty store.
  try {
    return placeOwnLineUp(lineUpStoreOf(engine), master);
  } catch (const std::exception& e) {
    platform::os::log(std::string("OnJoinedRoom: the lineup store cannot be read: ") + e.what());
    return std::nullopt;
  }
}

// Looks up by role, unlike savedOwnLineUp, so it finds the own lineup even after the peer's has
// been stored.
std::optional<league::lineUp> placedOwnLineUp(const league::lineUps& store, bool master) {
  auto list = store.read();
  const std::size_t at = master ? 0 : 1;
  if (list.size() <= at) return std::nullopt;
  return list[at];
}

std::vector<platform::net::Value> informationArgs(const league::lineUp& l) {
  // A member left null in the store goes out as an empty text (the peer refuses it).
  return {platform::net::Value(l.name.value_or("")), platform::net::Value(l.tactic.value_or("")),
          platform::net::Value(numbersText(l.playerNums.value_or(std::vector<std::int32_t>())))};
}

std::optional<league::lineUp> receiveInformation(platform::storage::KeyValueStore& settings,
                                                 const league::lineUps& store, bool master,
                                                 const std::vector<platform::net::Value>& args) {
  auto text = [&](std::size_t i) -> const std::string* {
    return i < args.size() ? std::get_if<std::string>(&args[i]) : nullptr;
  };
  const std::string *nation = text(0), *tactic = text(1), *numbers = text(2);
  std::vector<std::int32_t> nums;
  // A missing or non-text argument shows up as a null pointer here. Both refusals come before the
  // first write, so a bad message leaves settings and store as they were.
  if (args.size() != 3 || !nation || !tactic || !numbers) {
    platform::os::log("transInformation refused: it carries three texts");
    return std::nullopt;
  }
  if (!plausibleNation(*nation) || std::find(kTactics.begin(), kTactics.end(), *tactic) == kTactics.end() ||
      !parseNumbers(*numbers, nums)) {
    platform::os::log("transInformation refused: bad nation, tactic or numbers");
    return std::nullopt;
  }
  namespace keys = league::keys;
  auto list = store.read();
  std::string prefix;
  if (master) {
    settings.setString(keys::Visit, *nation);
    prefix = "Visit: ";
  } else {
    // The own nation goes to "Visit": the one of the own lineup, which the room join put at
    // position 1, so that a call received twice does not move the master's nation there.
    settings.setString(keys::Visit,
                       list.size() >= 2 ? list[1].name.value_or("") : settings.getString(keys::Local));
    // Must follow the write to Visit: its fallback reads Local while that still holds the own
    // nation.
    settings.setString(keys::Local, *nation);
    prefix = "Local: ";
  }
  platform::os::log(prefix + *numbers);
  league::lineUp received(std::move(nums), *nation, *tactic);
  // The opposite index to the one placeOwnLineUp uses, so the own lineup is not overwritten.
  const std::size_t at = master ? 1 : 0;
  if (list.size() <= at) list.resize(at + 1, received);
  list[at] = received;
  store.write(list);
  platform::os::log("Received infomation!");
  return received;
}

}  // namespace online
