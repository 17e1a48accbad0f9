#include "game/league/Ranking.h"

#include <chrono>
#include <ctime>
#include <system_error>

#include "platform/os/Log.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/nrbf/SaveFile.h"
#include "platform/storage/nrbf/SaveFormats.h"

namespace league {

namespace nrbf = platform::storage::nrbf;

namespace {

void keepCopyAside(const std::filesystem::path& file) {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
  std::filesystem::path copy = file;
  copy += std::string(".corrupt-") + stamp;
  std::error_code ec;
  if (std::filesystem::exists(copy, ec)) return;
  std::filesystem::copy_file(file, copy, ec);
  if (ec)
    platform::os::log("standings: could not keep a copy of " + file.string() + ": " + ec.message());
  else
    platform::os::log("standings: " + file.string() + " does not decode; a copy is kept as " + copy.string());
}

}  // namespace

Ranking::Ranking(const platform::storage::DataFolder& folder) : file_(folder.pathText() + "/data.bin") {}

void Ranking::writeData(const std::vector<team>& list) const {
  std::vector<nrbf::Record> records;
  records.reserve(list.size());
  for (const auto& t : list) records.push_back({t.name, t.FG, t.AG, t.score, t.matchs, t.home, t.away});
  nrbf::writeListFile(file_, nrbf::teamSchema(), records);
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
    out.emplace_back(std::get<std::string>(r[0]), std::get<std::int32_t>(r[1]), std::get<std::int32_t>(r[2]),
                     std::get<std::int32_t>(r[3]), std::get<std::int32_t>(r[4]), std::get<std::int32_t>(r[5]),
                     std::get<std::int32_t>(r[6]));
  return out;
}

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
