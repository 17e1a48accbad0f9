/*
 * Lets the server loops of one process find each other's rooms through shared state under one
 * mutex. join() hands out a member tied to an index in loops_, through which a loop replaces its
 * room list per realm, reads the others' lists and claims names. Claims are kept apart from the
 * lists, so a name can be held before its room is published. Members refer to the lobby, which
 * must outlive them.
 */
#include "server/LocalLobby.h"

#include <fmt/format.h>

namespace server {

class LocalLobby::Member final : public RoomDirectory {
 public:
  Member(LocalLobby& lobby, std::size_t index)
      : lobby_(lobby), index_(index), tag_(fmt::format("L{}", index)) {}

  void publishRooms(const std::string& realm, std::vector<ListedRoom> rooms) override {
    std::lock_guard lock(lobby_.mutex_);
    lobby_.loops_[index_].realms[realm] = std::move(rooms);
  }
  void forgetRealm(const std::string& realm) override {
    std::lock_guard lock(lobby_.mutex_);
    lobby_.loops_[index_].realms.erase(realm);
  }
  void publishLoad(std::size_t) override {}

  std::vector<RemoteRoom> remoteRooms(const std::string& realm) const override {
    std::vector<RemoteRoom> out;
    // The rooms are copied out under the lock, so the caller can use them after it is released.
    std::lock_guard lock(lobby_.mutex_);
    for (std::size_t i = 0; i < lobby_.loops_.size(); ++i) {
      if (i == index_) continue;
      const auto& loop = lobby_.loops_[i];
      const auto it = loop.realms.find(realm);
      if (it == loop.realms.end()) continue;
      for (const auto& r : it->second) out.push_back(RemoteRoom{r, loop.at});
    }
    return out;
  }

  std::optional<RoomLocation> findRoom(const std::string& realm, std::string_view name) override {
    std::lock_guard lock(lobby_.mutex_);
    const auto claimed = lobby_.names_.find({realm, std::string(name)});
    if (claimed != lobby_.names_.end()) {
      // A claim decides before any list does: if member 0 holds the name, member 1 gets
      // loops_[0].at and member 0 gets nullopt.
      if (claimed->second == index_) return std::nullopt;
      return lobby_.loops_[claimed->second].at;
    }
    for (std::size_t i = 0; i < lobby_.loops_.size(); ++i) {
      if (i == index_) continue;
      const auto it = lobby_.loops_[i].realms.find(realm);
      if (it == lobby_.loops_[i].realms.end()) continue;
      for (const auto& r : it->second) {
        if (r.name == name) return lobby_.loops_[i].at;
      }
    }
    return std::nullopt;
  }

  NameClaim claimName(const std::string& realm, std::string_view name) override {
    std::lock_guard lock(lobby_.mutex_);
    // emplace leaves an existing claim untouched, so check and claim are one step; claiming again
    // by the holder succeeds.
    const auto [it, added] = lobby_.names_.emplace(std::make_pair(realm, std::string(name)), index_);
    return added || it->second == index_ ? NameClaim::Claimed : NameClaim::Taken;
  }
  void releaseName(const std::string& realm, std::string_view name) override {
    std::lock_guard lock(lobby_.mutex_);
    const auto it = lobby_.names_.find({realm, std::string(name)});
    if (it != lobby_.names_.end() && it->second == index_) lobby_.names_.erase(it);
  }

  const std::string& serverTag() const override { return tag_; }
  bool reachable() const override { return true; }

 private:
  LocalLobby& lobby_;
  std::size_t index_;
  std::string tag_;
};

std::unique_ptr<RoomDirectory> LocalLobby::join(RoomLocation at) {
  std::lock_guard lock(mutex_);
  loops_.push_back(Published{std::move(at), {}});
  // Entries are never removed from loops_, so the index stays right for the member's lifetime.
  return std::make_unique<Member>(*this, loops_.size() - 1);
}

}  // namespace server
