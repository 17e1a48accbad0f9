/*
 * Lays out one side of the pitch from a formation table when the scene starts. The constructor
 * fills the tables, tableFor picks one by the stored formation text, and start() instantiates a
 * template per entry through the session, collects the objects in `created` and passes field
 * players' positions to the callbacks. The tables are written for the master's half, at negative
 * z.
 */
#include "game/online/InRoom_Net.h"

#include "game/league/SettingsKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/net/NetSession.h"
#include "platform/os/Log.h"
#include "platform/storage/KeyValueStore.h"

namespace online {

using platform::core::Vec2;
using platform::core::Vec3;

InRoom_Net::InRoom_Net() {
  const Vec2 keeper{0, -55};
  infor_442 = {keeper,      {-26, -40.5}, {-5.8, -40.5}, {5.8, -40.5}, {26, -40.5}, {-21, -23},
               {-8.5, -23}, {8.5, -23},   {21, -23},     {-8.5, -8},   {8.5, -8}};
  infor_352 = {keeper,     {-15, -40.5}, {0, -40.5}, {15, -40.5}, {0, -23}, {-8.5, -23},
               {8.5, -23}, {21, -23},    {-21, -23}, {-8.5, -8},  {8.5, -8}};
  infor_451 = {keeper,    {-26, -40.5}, {-5.8, -40.5}, {5.8, -40.5}, {26, -40.5}, {-21, -23},
               {21, -23}, {-8.5, -23},  {0, -16},      {8.5, -23},   {0, -8}};
  // Entry i places template i, so the order is by slot and not by line: here {-21, -23} stands
  // between two entries at -40.5. Sorting a table would move players to other roles.
  infor_541 = {keeper,      {-26, -40.5}, {-5.8, -40.5}, {-21, -23}, {0, -40.5}, {5.8, -40.5},
               {26, -40.5}, {-8.5, -23},  {21, -23},     {8.5, -23}, {0, -8}};
}

const InRoom_Net::Table* InRoom_Net::tableFor(const std::string& f) const {
  if (f == "4-4-2") return &infor_442;
  if (f == "4-5-1") return &infor_451;
  if (f == "5-4-1") return &infor_541;
  if (f == "3-5-2") return &infor_352;
  return nullptr;
}

void InRoom_Net::start() {
  auto& engine = scene().engine();
  auto* session = engine.service<platform::net::NetSession>();
  auto* store = engine.service<platform::storage::KeyValueStore>();
  if (!session || !store) return;
  const std::string formation = store->getString(league::keys::Information);
  const Table* table = tableFor(formation);
  const bool master = session->client().isMaster();
  const platform::core::Quat identity(1, 0, 0, 0);
  const platform::core::Quat facingBack = platform::core::euler(0.0f, 180.0f, 0.0f);
  if (master) {
    if (auto* ball = session->instantiate(ballTemplate, transform().position(), identity))
      created.push_back(ball);
  }
  // An unknown formation skips just the players; the master's ball exists by now, and giveBall
  // below still runs.
  if (!table) {
    platform::os::log("InRoom_Net: no players for the formation \"" + formation + "\"");
  } else {
    const auto& side = master ? players : oponents;
    // Only z changes sign, x stays: {-26, -40.5} becomes z -40.5 for the master and 40.5 for the
    // other phone.
    const float sign = master ? 1.0f : -1.0f;
    for (std::size_t i = 0; i < side.size() && i < table->size(); ++i) {
      const Vec2 p = (*table)[i];
      const float y = templateHeight ? templateHeight(side[i]) : 0.0f;
      // Each side faces the other's goal.
      auto* o = session->instantiate(side[i], Vec3(p.x, y, sign * p.y), master ? identity : facingBack);
      if (!o) {
        platform::os::log("InRoom_Net: cannot create " + side[i]);
        continue;
      }
      created.push_back(o);
      if (i >= 1 && setPlayerPositions) {
        const Vec3 at = o->transform().position();
        // The return position lies 20 units towards the other goal: from z -40.5 to -20.5 for the
        // master, from 40.5 to 20.5 for the other phone.
        setPlayerPositions(*o, at, at + Vec3(0, 0, sign * 20.0f));
      }
    }
  }
  if (!master && giveBall) giveBall(scene().findWithTag("Ball"));
}

}  // namespace online
