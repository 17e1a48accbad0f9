#pragma once
// The standings store: "/data.bin" in the data folder, one MS-NRBF list of team records.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/league/team.h"

namespace platform::storage {
class DataFolder;
class KeyValueStore;
}  // namespace platform::storage

namespace league {

class Ranking {
 public:
  // The store in a data folder.
  explicit Ranking(const platform::storage::DataFolder& folder);
  explicit Ranking(std::filesystem::path file) : file_(std::move(file)) {}

  // Replaces the file atomically; errors propagate and leave the old file as it was.
  void writeData(const std::vector<team>& list) const;
  // The stored list; empty when the file is missing or unreadable. Content that does not
  // decode throws platform::storage::nrbf::FormatError, after a copy of the file has been
  // kept aside ("data.bin.corrupt-<UTC time>") so that a later write cannot lose it.
  std::vector<team> Read() const;
  // Adds a result to every record of that nation and rewrites the list.
  void addNewScore(const std::string& name, int FG, int AG, int score) const;

  // Records a finished round as one change: `list` becomes the standings and "Round" in
  // `store` becomes round + 1. The new standings are first written beside the file
  // ("data.bin.round-<round>"); storing "Round" is the moment the round counts; the staged
  // file then takes the place of the old one. After a kill at any moment, settleRound leaves
  // both as they were or both updated. Throws IoError or StoreError when a step fails.
  void recordRound(platform::storage::KeyValueStore& store, const std::vector<team>& list,
                   std::int32_t round) const;
  // Finishes a round whose "Round" was stored before a kill (its staged standings take their
  // place) and drops one staged but never counted. Runs before the standings or "Round" are
  // used: at start-up and before a round is recorded.
  void settleRound(platform::storage::KeyValueStore& store) const;

  // The steps of recordRound, reported to onRoundStep (when set) as each is done.
  enum class RoundStep { StandingsStaged, RoundStored, StandingsInPlace };
  static inline void (*onRoundStep)(RoundStep) = nullptr;

  // The same update on a list in memory (no file access); logs "write data: " + name.
  static void applyScore(std::vector<team>& list, const std::string& name, int FG, int AG, int score);
  // The ratings of a fresh or cleared table, in the campaign's nation order.
  static std::vector<team> initialTable();

  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
};

}  // namespace league
