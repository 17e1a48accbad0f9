#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace server {

// The networked objects of one room: id -> interest group, in one flat open-addressing table
// (linear probing, backward-shift deletion). Looked up for every relayed record, so it keeps
// ids inline instead of chasing nodes. Ids are positive; 0 marks an empty slot.
class ObjectTable {
 public:
  bool contains(std::int32_t id) const { return find(id) != kNone; }
  std::size_t size() const { return count_; }

  bool insert(std::int32_t id, std::uint8_t group) {
    if (id <= 0 || contains(id)) return false;
    if ((count_ + 1) * 2 > slots_.size()) grow();
    place(Slot{id, group});
    ++count_;
    return true;
  }

  // Removes id; returns false when absent. Its group goes to *group when given.
  bool erase(std::int32_t id, std::uint8_t* group = nullptr) {
    std::size_t i = find(id);
    if (i == kNone) return false;
    if (group) *group = slots_[i].group;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t j = (i + 1) & mask; slots_[j].id != 0; j = (j + 1) & mask) {
      const std::size_t home = hash(slots_[j].id) & mask;
      // Move the entry back into the hole unless its home lies cyclically in (i, j].
      const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (!stays) {
        slots_[i] = slots_[j];
        i = j;
      }
    }
    slots_[i] = Slot{};
    --count_;
    return true;
  }

  template <class Pred>
  void eraseIf(Pred pred) {
    for (std::size_t i = 0; i < slots_.size();) {
      // erase() may shift a later entry into slot i: look at i again in that case.
      if (slots_[i].id != 0 && pred(slots_[i].id))
        erase(slots_[i].id);
      else
        ++i;
    }
  }

  void clear() {
    slots_.assign(slots_.size(), Slot{});
    count_ = 0;
  }

 private:
  struct Slot {
    std::int32_t id = 0;
    std::uint8_t group = 0;
  };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  static std::size_t hash(std::int32_t id) {
    return static_cast<std::size_t>(static_cast<std::uint32_t>(id) * 2654435761u);
  }

  std::size_t find(std::int32_t id) const {
    if (slots_.empty() || id <= 0) return kNone;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash(id) & mask;; i = (i + 1) & mask) {
      if (slots_[i].id == id) return i;
      if (slots_[i].id == 0) return kNone;
    }
  }

  void place(Slot s) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash(s.id) & mask;
    while (slots_[i].id != 0) i = (i + 1) & mask;
    slots_[i] = s;
  }

  void grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 32 : old.size() * 2, Slot{});
    for (const Slot& s : old) {
      if (s.id != 0) place(s);
    }
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

}  // namespace server
