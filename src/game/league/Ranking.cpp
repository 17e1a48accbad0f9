/*
 * Keeps the standings in one file and commits a finished round across that file and the key-value
 * store, which cannot be written in a single step. recordRound stages the new list beside the
 * file, stores the next round number, then moves the list into place. After an interruption
 * settleRound compares the number in the staged file's name with the stored one to tell whether
 * the round counted.
 */
#include "game/league/Ranking.h"

#include <chrono>
#include <ctime>
#include <system_error>

#include "game/league/SettingsKeys.h"
#include "platform/os/Log.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Files.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/nrbf/SaveFile.h"
#include "platform/storage/nrbf/SaveFormats.h"

namespace league {

namespace nrbf = platform::storage::nrbf;

namespace {

// File errors in here are only logged, so the FormatError that Read is handling still reaches its
// caller.
void keepCopyAside(const std::filesystem::path& file) {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
  std::filesystem::path copy = file;
  copy += std::string(".corrupt-") + stamp;
  std::error_code ec;
  // The stamp counts whole seconds, so a second failure within the same second finds the name
  // taken and leaves the first copy alone.
  if (std::filesystem::exists(copy, ec)) return;
  std::filesystem::copy_file(file, copy, ec);
  if (ec)
    platform::os::log("standings: could not keep a copy of " + file.string() + ": " + ec.message());
  else
    platform::os::log("standings: " + file.string() + " does not decode; a copy is kept as " + copy.string());
}

// score comes before matchs here, and Read takes the fields back by these same positions; the two
// must change together, along with the schema.
std::vector<nrbf::Record> recordsOf(const std::vector<team>& list) {
  std::vector<nrbf::Record> records;
  records.reserve(list.size());
  for (const auto& t : list)
    records.push_back({nrbf::nullable(t.name), t.FG, t.AG, t.score, t.matchs, t.home, t.away});
  return records;
}

void reached(Ranking::RoundStep step) {
  if (Ranking::onRoundStep) Ranking::onRoundStep(step);
}

const std::string kStagedSuffix = ".round-";

}  // namespace

Ranking::Ranking(const platform::storage::DataFolder& folder) : file_(folder.pathText() + "/data.bin") {}

void Ranking::writeData(const std::vector<team>& list) const {
  nrbf::writeListFile(file_, nrbf::teamSchema(), recordsOf(list));
}

std::vector<team> Ranking::Read() const {
  std::vector<nrbf::Record> records;
  try {
    records = nrbf::readListFile(file_, nrbf::teamSchema());
  } catch (const nrbf::FormatError&) {
    keepCopyAside(file_);
    throw;
  }
  std::vector<team> out;
  out.reserve(records.size());
  for (auto& r : records)
    out.emplace_back(nrbf::nullable<std::string>(std::move(r[0])), std::get<std::int32_t>(r[1]),
                     std::get<std::int32_t>(r[2]), std::get<std::int32_t>(r[3]), std::get<std::int32_t>(r[4]),
                     std::get<std::int32_t>(r[5]), std::get<std::int32_t>(r[6]));
  return out;
}

void Ranking::recordRound(platform::storage::KeyValueStore& store, const std::vector<team>& list,
                          std::int32_t round) const {
  std::filesystem::path staged = file_;
  staged += kStagedSuffix + std::to_string(round);
  // Until the next step, data.bin and the stored round are both untouched, so a failure here
  // leaves the old state whole.
  platform::storage::replaceFile(staged, nrbf::writeList(nrbf::teamSchema(), recordsOf(list)));
  reached(RoundStep::StandingsStaged);
  // This write decides the outcome: before it settleRound drops the staged list, after it
  // settleRound moves the list into place. Moving the file first would leave new standings with an
  // old round number after a kill.
  store.setInt(keys::Round, round + 1);
  reached(RoundStep::RoundStored);
  platform::storage::moveFile(staged, file_);
  reached(RoundStep::StandingsInPlace);
}

void Ranking::settleRound(platform::storage::KeyValueStore& store) const {
  const std::string prefix = file_.filename().string() + kStagedSuffix;
  std::filesystem::path folder = file_.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  // The paths are collected first because moving or removing files during the walk leaves it
  // unspecified whether the iterator still sees them. A folder that cannot be opened gives an
  // empty walk.
  std::vector<std::filesystem::path> staged;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) staged.push_back(entry.path());
  }
  const bool haveRound = store.hasKey(keys::Round);
  const std::int32_t current = store.getInt(keys::Round, 0);
  for (const auto& path : staged) {
    const std::string number = path.filename().string().substr(prefix.size());
    std::int32_t round = -1;
    try {
      std::size_t used = 0;
      // stoi stops at the first character that is no digit, so "3x" would pass as 3; comparing the
      // used length rejects it.
      round = std::stoi(number, &used);
      if (used != number.size()) round = -1;
    } catch (const std::exception&) {
      round = -1;
    }
    // A staged round 3 takes its place only when the stored value is 4. With 3 still stored it
    // never counted and is dropped, as is a leftover of any older round.
    if (haveRound && round >= 0 && current == round + 1) {
      platform::storage::moveFile(path, file_);
      platform::os::log("standings: round " + std::to_string(round) +
                        " was stored; its standings take their place");
    } else {
      std::filesystem::remove(path, ec);
      platform::os::log("standings: round " + number + " was never stored; its staged standings are dropped");
    }
  }
}

// score is the points to add, not goals, and each call counts one match played. A name that is not
// in the list changes nothing but is still logged.
void Ranking::applyScore(std::vector<team>& list, const std::string& name, int FG, int AG, int score) {
  for (auto& t : list) {
    if (t.name != name) continue;
    t.FG += FG;
    t.AG += AG;
    t.score += score;
    t.matchs += 1;
  }
  platform::os::log("write data: " + name);
}

void Ranking::addNewScore(const std::string& name, int FG, int AG, int score) const {
  auto list = Read();
  applyScore(list, name, FG, AG, score);
  writeData(list);
}

std::vector<team> Ranking::initialTable() {
  return {{"Viet Nam", 0, 0, 0, 0, 65, 55},     {"Japan", 0, 0, 0, 0, 85, 73},
          {"Saudi Arabia", 0, 0, 0, 0, 77, 66}, {"Oman", 0, 0, 0, 0, 67, 54},
          {"China", 0, 0, 0, 0, 75, 63},        {"Australia", 0, 0, 0, 0, 84, 75}};
}

}  // namespace league
