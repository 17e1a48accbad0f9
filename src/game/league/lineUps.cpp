/*
 * Stores lineups as a list file, converting each one to a record of numbers, name and tactic in
 * that order. write and read must agree on the order, and addLineUp changes one entry by reading
 * and rewriting the whole list.
 */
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
  for (const auto& l : list)
    records.push_back({nrbf::nullable(l.playerNums), nrbf::nullable(l.name), nrbf::nullable(l.tactic)});
  nrbf::writeListFile(file_, nrbf::lineUpSchema(), records);
}

std::vector<lineUp> lineUps::read() const {
  std::vector<lineUp> out;
  for (auto& r : nrbf::readListFile(file_, nrbf::lineUpSchema())) {
    lineUp& l = out.emplace_back();
    l.playerNums = nrbf::nullable<std::vector<std::int32_t>>(std::move(r[0]));
    l.name = nrbf::nullable<std::string>(std::move(r[1]));
    l.tactic = nrbf::nullable<std::string>(std::move(r[2]));
  }
  return out;
}

// A negative index appends as well, and an append ignores the requested position: index 1 on an
// empty list lands at 0. If read throws, nothing is written.
void lineUps::addLineUp(const lineUp& record, int index) const {
  auto list = read();
  if (index >= 0 && static_cast<std::size_t>(index) < list.size())
    list[static_cast<std::size_t>(index)] = record;
  else
    list.push_back(record);
  write(list);
}

}  // namespace league
