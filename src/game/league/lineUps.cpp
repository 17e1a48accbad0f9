#include "game/league/lineUps.h"

#include "platform/storage/DataFolder.h"
#include "platform/storage/nrbf/SaveFile.h"
#include "platform/storage/nrbf/SaveFormats.h"

namespace league {

namespace nrbf = platform::storage::nrbf;

lineUps::lineUps(const platform::storage::DataFolder& folder) : file_(folder.pathText() + "/lineUp.bin") {}

void lineUps::write(const std::vector<lineUp>& list) const {
  std::vector<nrbf::Record> records;
  records.reserve(list.size());
  for (const auto& l : list) records.push_back({l.playerNums, l.name, l.tactic});
  nrbf::writeListFile(file_, nrbf::lineUpSchema(), records);
}

std::vector<lineUp> lineUps::read() const {
  std::vector<lineUp> out;
  for (auto& r : nrbf::readListFile(file_, nrbf::lineUpSchema()))
    out.emplace_back(std::get<std::vector<std::int32_t>>(r[0]), std::get<std::string>(r[1]),
                     std::get<std::string>(r[2]));
  return out;
}

void lineUps::addLineUp(const lineUp& record, int index) const {
  auto list = read();
  if (index >= 0 && static_cast<std::size_t>(index) < list.size())
    list[static_cast<std::size_t>(index)] = record;
  else
    list.push_back(record);
  write(list);
}

}  // namespace league
