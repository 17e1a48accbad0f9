/*
 * Turns the squad text into nations and members, keeping what is readable. A fault in the
 * document's root throws out of parseTeams, while one inside a nation or member is caught at that
 * level, noted in errors, and skips only that entry. loadTeams adds the resource lookup and the
 * logging.
 */
#include "game/league/SquadData.h"

#include "platform/os/Log.h"
#include "platform/storage/Json.h"
#include "platform/storage/Resources.h"

namespace league {

using platform::storage::DataError;

Teams parseTeams(std::string_view text) {
  namespace st = platform::storage;
  const std::string root = "PlayerData";
  st::Json doc = st::parseJson(text, root);
  Teams out;
  const st::Json& nations = st::requireArray(doc, "NationTeams", root);
  out.NationTeams.reserve(nations.size());
  for (std::size_t i = 0; i < nations.size(); ++i) {
    const std::string ctx = root + " NationTeams[" + std::to_string(i) + "]";
    Team t;
    // Points into doc, which must therefore outlive the loop; it is set inside the try and used
    // after it.
    const st::Json* members = nullptr;
    try {
      t.nation = st::requireString(nations[i], "nation", ctx);
      members = &st::requireArray(nations[i], "players", ctx + " (" + t.nation + ")");
    } catch (const DataError& e) {
      out.errors.push_back(std::string(e.what()) + "; the nation is left out");
      continue;
    }
    t.players.reserve(members->size());
    for (std::size_t k = 0; k < members->size(); ++k) {
      const std::string mctx = ctx + ".players[" + std::to_string(k) + "] (" + t.nation + ")";
      const st::Json& m = (*members)[k];
      // A fresh record for each member, so a half-filled one is discarded when a field throws. A
      // nation whose members all fail is still kept, with an empty list.
      playerInfor p;
      try {
        p.name = st::requireString(m, "name", mctx);
        p.number = st::requireInt(m, "number", mctx);
        p.position = st::requireString(m, "position", mctx);
        p.mental = st::requireFloat(m, "mental", mctx);
        p.speed = st::requireFloat(m, "speed", mctx);
        p.control = st::requireFloat(m, "control", mctx);
        p.high = st::requireInt(m, "high", mctx);
        p.weigh = st::requireInt(m, "weigh", mctx);
        // Thrown into the catch just below, so a height of 0 is reported and skipped like a
        // missing field.
        if (p.high <= 0) throw DataError("member 'high' of " + mctx + " must be a positive height");
      } catch (const DataError& e) {
        out.errors.push_back(std::string(e.what()) + "; the member is left out");
        continue;
      }
      t.players.push_back(std::move(p));
    }
    out.NationTeams.push_back(std::move(t));
  }
  return out;
}

Teams loadTeams(const platform::storage::Resources& resources) {
  auto text = resources.loadText("PlayerData");
  if (!text) throw DataError("resource PlayerData not found in " + resources.folder().string());
  Teams teams = parseTeams(*text);
  for (const std::string& e : teams.errors) platform::os::log("squad data: " + e);
  return teams;
}

// The pointer refers into team.players and is valid only while that vector is unchanged.
const playerInfor* findMember(const Team& team, std::int32_t number) {
  for (const auto& p : team.players)
    if (p.number == number) return &p;
  return nullptr;
}

}  // namespace league
