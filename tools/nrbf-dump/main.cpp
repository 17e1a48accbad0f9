// nrbf-dump FILE                                   print a save file as JSON
// nrbf-dump --write lineups|teams IN.json OUT.bin  write a save file from that JSON
//
// The JSON is one object: {"type": <list type as the stream carries it>, "records": [...]},
// one object per record keyed by member name; a string or list member that is null in the
// file is null in the JSON (and the other way round for --write).
#include "platform/storage/Errors.h"
#include "platform/storage/Files.h"
#include "platform/storage/Json.h"
#include "platform/storage/nrbf/Nrbf.h"
#include "platform/storage/nrbf/SaveFormats.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <type_traits>

namespace storage = platform::storage;
namespace nrbf = platform::storage::nrbf;

namespace {

// Returns 2, so a caller can tell a wrong command line from a failed run, where fail() gives 1.
int usage() {
  std::cerr << "usage: nrbf-dump FILE\n"
               "       nrbf-dump --write lineups|teams IN.json OUT.bin\n";
  return 2;
}

int fail(const std::string& message) {
  std::cerr << "nrbf-dump: " << message << "\n";
  return 1;
}

// Turns both ways a read can fail into an IoError, so callers only handle bytes and main prints
// the message. A missing file is tested first because it gets its own wording.
std::vector<std::uint8_t> readOrThrow(const std::string& file) {
  storage::FileRead read = storage::readFile(file);
  if (read.missing()) throw storage::IoError(file + ": no such file");
  if (!read.ok()) throw storage::IoError(read.error);
  // The move is needed: bytes is a member of a local, not a local itself, so a plain return would
  // copy it.
  return std::move(read.bytes);
}

int dump(const std::string& file) {
  nrbf::DecodedList list = nrbf::decodeList(readOrThrow(file));
  nlohmann::ordered_json out;
  out["type"] = list.listTypeName;
  out["records"] = nlohmann::ordered_json::array();
  for (const nrbf::Record& record : list.records) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (std::size_t m = 0; m < record.size(); ++m) {
      // Names and values are paired by index, so member m of the list must describe slot m of each
      // record. The ordered JSON type keeps the keys in that order.
      auto& slot = object[list.members[m].name];
      std::visit(
          [&](const auto& value) {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, nrbf::Null>)
              slot = nullptr;
            else
              slot = value;
          },
          record[m]);
    }
    out["records"].push_back(std::move(object));
  }
  // Bytes that are not valid UTF-8 are printed as the replacement character instead of making
  // dump() throw, so such a string does not survive a dump followed by --write.
  std::cout << out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
  return 0;
}

// Builds one record from its JSON object. Unknown keys are refused first, then values are appended
// in schema order, so the order of keys in the JSON does not matter.
nrbf::Record recordFrom(const storage::Json& object, const nrbf::ClassSchema& schema,
                        const std::string& context) {
  if (!object.is_object()) throw storage::DataError(context + " must be an object");
  for (const auto& [key, value] : object.items()) {
    bool known = false;
    for (const auto& m : schema.members) known = known || m.name == key;
    if (!known)
      throw storage::DataError(context + " has a member '" + key + "' that class '" + schema.typeName +
                               "' does not have");
  }
  nrbf::Record record;
  for (const nrbf::MemberSchema& m : schema.members) {
    // A string or list member may be null (as the dump prints a null member).
    if (m.kind != nrbf::MemberKind::Int32 && storage::requireMember(object, m.name, context).is_null()) {
      record.emplace_back(nrbf::Null{});
      continue;
    }
    switch (m.kind) {
      case nrbf::MemberKind::Int32:
        record.emplace_back(storage::requireInt(object, m.name, context));
        break;
      case nrbf::MemberKind::String:
        record.emplace_back(storage::requireString(object, m.name, context));
        break;
      case nrbf::MemberKind::Int32List: {
        const storage::Json& array = storage::requireArray(object, m.name, context);
        // Each element carries its own path for error messages: element 0 of a list member x in
        // the third record of in.json is "in.json records[2].x[0]".
        std::vector<std::int32_t> values;
        for (std::size_t i = 0; i < array.size(); ++i)
          values.push_back(storage::asInt(array[i], context + "." + m.name + "[" + std::to_string(i) + "]"));
        record.emplace_back(std::move(values));
        break;
      }
    }
  }
  return record;
}

int write(const std::string& kind, const std::string& in, const std::string& out) {
  const nrbf::ClassSchema* schema = kind == "lineups" ? &nrbf::lineUpSchema()
                                    : kind == "teams" ? &nrbf::teamSchema()
                                                      : nullptr;
  // An unknown kind ends here, before either file is touched.
  if (!schema) return usage();
  std::vector<std::uint8_t> text = readOrThrow(in);
  storage::Json root = storage::parseJson(std::string(text.begin(), text.end()), in);
  // Only "records" is read from the root; the class comes from the kind argument, not from the
  // JSON's "type".
  const storage::Json& records = storage::requireArray(root, "records", in);
  std::vector<nrbf::Record> list;
  for (std::size_t i = 0; i < records.size(); ++i)
    list.push_back(recordFrom(records[i], *schema, in + " records[" + std::to_string(i) + "]"));
  // Comes last so that a bad record throws while the output file is still untouched.
  storage::replaceFile(out, nrbf::writeList(*schema, list));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    // rfind with position 0 only tests the prefix: "--help" gives 0 and falls through to usage,
    // while "a--b" gives npos and is dumped.
    if (args.size() == 1 && args[0].rfind("--", 0) != 0) return dump(args[0]);
    if (args.size() == 4 && args[0] == "--write") return write(args[1], args[2], args[3]);
    return usage();
  } catch (const nrbf::FormatError& e) {
    // A single argument means a dump, so the message can name the file.
    return fail((args.size() == 1 ? args[0] + ": not a readable save file: " : std::string()) + e.what());
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}
