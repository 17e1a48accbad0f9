// Any input either decodes or throws FormatError; a crash, a leak, another exception or
// a runaway allocation is a finding.
#include "platform/storage/nrbf/Nrbf.h"
#include "platform/storage/nrbf/SaveFormats.h"

#include <cstdint>
#include <cstdlib>

namespace nrbf = platform::storage::nrbf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  try {
    nrbf::DecodedList list = nrbf::decodeList(bytes);
    // What decodes must survive a write and read with the same members.
    if (!list.members.empty()) {
      nrbf::ClassSchema schema{"x", "y", list.members};
      if (nrbf::readList(nrbf::writeList(schema, list.records), schema) != list.records) std::abort();
    }
  } catch (const nrbf::FormatError&) {}
  try {
    nrbf::readList(bytes, nrbf::lineUpSchema());
  } catch (const nrbf::FormatError&) {}
  return 0;
}
