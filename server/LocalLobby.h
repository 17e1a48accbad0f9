#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "server/RoomDirectory.h"

namespace server {

// The lobby shared by the loops of one process. Each loop talks to it through its own
// member, which publishes that loop's rooms and sees the others'. Only lobby work takes its
// lock (room lists, joins, names), never the path of a relayed datagram.
class LocalLobby {
 public:
  // A member for the loop whose clients connect at `at`.
  std::unique_ptr<RoomDirectory> join(RoomLocation at);

 private:
  class Member;
  struct Published {
    RoomLocation at;
    std::map<std::string, std::vector<ListedRoom>> realms;
  };

  std::mutex mutex_;
  std::vector<Published> loops_;                                      // by member index
  std::map<std::pair<std::string, std::string>, std::size_t> names_;  // claimed name -> member
};

}  // namespace server
