/*
 * Encodes records as the NRBF stream of a .NET List<T>. writeList checks the input, then appends
 * to one byte buffer: stream header, library, list object, item array, records, the integer lists
 * they refer to and last those lists' arrays. Objects refer to one another by id, so a single
 * counter supplies the ids, and an id written as a reference is used again when its object
 * follows. The first object of a class carries the full class description; later ones give the
 * first one's id in its place.
 */
#include "platform/storage/nrbf/Nrbf.h"
#include "platform/storage/nrbf/Records.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

namespace platform::storage::nrbf {
namespace {

using namespace detail;

// Growing output buffer. take() moves the bytes out, so it must be the last call.
class Bytes {
 public:
  void u8(std::uint8_t v) { out_.push_back(v); }
  void i32(std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    // Low byte first on any platform: 300 (0x12C) gives 2C 01 00 00.
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
  }
  // LengthPrefixedString: 7-bit encoded byte length, then UTF-8.
  void text(const std::string& s) {
    if (s.size() > kMaxStringBytes)
      throw FormatError("nrbf: cannot write a string of " + std::to_string(s.size()) +
                        " bytes (limit 1 MiB)");
    auto n = static_cast<std::uint32_t>(s.size());
    // Seven bits a byte, low group first, with the top bit set while more bytes follow: length 300
    // gives AC 02. The do-while lets an empty string still write its single zero length byte.
    do {
      std::uint8_t b = n & 0x7f;
      n >>= 7;
      u8(n ? (b | 0x80) : b);
    } while (n);
    out_.insert(out_.end(), s.begin(), s.end());
  }
  void nulls(std::size_t count) {
    // Picks the shortest record for a run of nulls: one byte for a single null, two bytes up to
    // 255, five beyond. A run of 3 gives 0D 03.
    if (count == 0) return;
    if (count == 1) {
      u8(ObjectNull);
    } else if (count < 256) {
      u8(ObjectNullMultiple256);
      u8(static_cast<std::uint8_t>(count));
    } else {
      u8(ObjectNullMultiple);
      i32(static_cast<std::int32_t>(count));
    }
  }
  std::vector<std::uint8_t> take() { return std::move(out_); }

 private:
  std::vector<std::uint8_t> out_;
};

// Capacity a .NET List<T> reaches when filled by Add: 0, then 4, doubling.
std::size_t capacityFor(std::size_t size) {
  // bit_ceil rounds up to a power of two, so 5 items give 8 and 4 stay at 4; sizes 1 and 2 are
  // lifted to 4.
  return size == 0 ? 0 : std::max<std::size_t>(4, std::bit_ceil(size));
}

const char* kindName(MemberKind kind) {
  switch (kind) {
    case MemberKind::Int32:
      return "int32";
    case MemberKind::String:
      return "string";
    case MemberKind::Int32List:
      return "int32 list";
  }
  return "?";
}

// Runs before the first byte is written. writeList relies on it: it later picks an encoding from
// the value's own type and does not compare it with the schema again.
void checkRecords(const ClassSchema& schema, const std::vector<Record>& records) {
  if (schema.members.empty()) throw FormatError("nrbf: class '" + schema.typeName + "' has no members");
  if (records.size() > kMaxArrayLength) throw FormatError("nrbf: too many records to write");
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    if (r.size() != schema.members.size())
      throw FormatError("nrbf: record " + std::to_string(i) + " has " + std::to_string(r.size()) +
                        " values, class '" + schema.typeName + "' has " +
                        std::to_string(schema.members.size()) + " members");
    for (std::size_t m = 0; m < r.size(); ++m) {
      MemberKind kind = schema.members[m].kind;
      // The qualified nrbf::Null is the value type; a bare Null would also find the enumerator
      // that the using-directive brings in. An int32 member can't be null because it is stored as
      // four plain bytes.
      bool fits = (kind != MemberKind::Int32 && std::holds_alternative<nrbf::Null>(r[m])) ||
                  (kind == MemberKind::Int32 && std::holds_alternative<std::int32_t>(r[m])) ||
                  (kind == MemberKind::String && std::holds_alternative<std::string>(r[m])) ||
                  (kind == MemberKind::Int32List && std::holds_alternative<std::vector<std::int32_t>>(r[m]));
      if (!fits)
        throw FormatError("nrbf: record " + std::to_string(i) + ": member '" + schema.members[m].name +
                          "' must be an " + kindName(kind) + (kind == MemberKind::Int32 ? "" : " or null"));
      const auto* list = std::get_if<std::vector<std::int32_t>>(&r[m]);
      if (list && list->size() > kMaxArrayLength)
        throw FormatError("nrbf: record " + std::to_string(i) + ": member '" + schema.members[m].name +
                          "' is too long to write");
    }
  }
}

// Member declarations for ClassWithMembersAndTypes / SystemClassWithMembersAndTypes.
struct MemberDecl {
  MemberDecl(std::string n, BinaryType t, std::uint8_t p = 0, std::string c = {}, std::int32_t lib = 0)
      : name(std::move(n)), type(t), primitive(p), className(std::move(c)), libraryId(lib) {}
  std::string name;
  BinaryType type;
  std::uint8_t primitive = 0;  // Primitive, PrimitiveArray
  std::string className;       // SystemClass, Class
  std::int32_t libraryId = 0;  // Class
};

// Describes the members in three parallel runs: all names, then all type codes, then the extra
// data of the types that have any. For ClassWithMembersAndTypes the caller must add the library id
// straight afterwards.
void classHeader(Bytes& out, RecordType record, std::int32_t id, const std::string& name,
                 const std::vector<MemberDecl>& members) {
  out.u8(record);
  out.i32(id);
  out.text(name);
  out.i32(static_cast<std::int32_t>(members.size()));
  for (const MemberDecl& m : members) out.text(m.name);
  for (const MemberDecl& m : members) out.u8(m.type);
  for (const MemberDecl& m : members) {
    switch (m.type) {
      case Primitive:
      case PrimitiveArray:
        out.u8(m.primitive);
        break;
      case SystemClass:
        out.text(m.className);
        break;
      case Class:
        out.text(m.className);
        out.i32(m.libraryId);
        break;
      default:
        break;
    }
  }
}

}  // namespace

std::vector<std::uint8_t> writeList(const ClassSchema& schema, const std::vector<Record>& records) {
  checkRecords(schema, records);
  Bytes out;
  // Ids are handed out in the order a .NET writer meets the objects: root, library,
  // then each object when it is first referenced.
  std::int32_t nextId = 1;
  const std::int32_t rootId = nextId++;
  const std::int32_t libraryId = nextId++;

  out.u8(SerializedStreamHeader);
  out.i32(rootId);
  // Header id -1, then format version 1.0.
  out.i32(-1);
  out.i32(1);
  out.i32(0);

  out.u8(BinaryLibrary);
  out.i32(libraryId);
  out.text(schema.assemblyName);

  const std::string listType =
      "System.Collections.Generic.List`1[[" + schema.typeName + ", " + schema.assemblyName + "]]";
  classHeader(out, SystemClassWithMembersAndTypes, rootId, listType,
              {{"_items", Class, 0, schema.typeName + "[]", libraryId},
               {"_size", Primitive, Int32},
               {"_version", Primitive, Int32}});
  // The member values follow in the order declared above: a reference to the item array, then
  // _size and _version. The two integers have no record byte, since the class header already gave
  // their type.
  const std::int32_t itemsId = nextId++;
  const auto size = static_cast<std::int32_t>(records.size());
  out.u8(MemberReference);
  out.i32(itemsId);
  out.i32(size);
  out.i32(size);  // _version: one change per Add

  const std::size_t capacity = capacityFor(records.size());
  out.u8(BinaryArray);
  out.i32(itemsId);
  out.u8(ArraySingle);
  // One dimension, whose length is the capacity and not the record count. The unused tail is
  // filled with nulls below.
  out.i32(1);
  out.i32(static_cast<std::int32_t>(capacity));
  out.u8(Class);
  out.text(schema.typeName);
  out.i32(libraryId);
  std::vector<std::int32_t> recordIds;
  for (std::size_t i = 0; i < records.size(); ++i) {
    // All records get their ids before any string or integer list does. Two records get 4 and 5,
    // and two nulls then fill the capacity of 4.
    recordIds.push_back(nextId++);
    out.u8(MemberReference);
    out.i32(recordIds.back());
  }
  out.nulls(capacity - records.size());

  std::vector<MemberDecl> recordMembers;
  for (const MemberSchema& m : schema.members) {
    switch (m.kind) {
      case MemberKind::Int32:
        recordMembers.push_back({m.name, Primitive, Int32});
        break;
      case MemberKind::String:
        recordMembers.push_back({m.name, String});
        break;
      case MemberKind::Int32List:
        recordMembers.push_back({m.name, SystemClass, 0, kInt32ListType});
        break;
    }
  }

  // Equal strings are written once across all records and members; a repeat becomes a reference to
  // the first one's id.
  std::unordered_map<std::string, std::int32_t> stringIds;
  struct PendingList {
    std::int32_t id;
    // Points into the caller's records, which must stay unchanged until the arrays are written.
    const std::vector<std::int32_t>* values;
  };
  std::vector<PendingList> lists;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i == 0) {
      classHeader(out, ClassWithMembersAndTypes, recordIds[0], schema.typeName, recordMembers);
      out.i32(libraryId);
    } else {
      // Reuses the description stored under the first record's id, so the values must come in the
      // same number, order and types, as checkRecords made sure.
      out.u8(ClassWithId);
      out.i32(recordIds[i]);
      out.i32(recordIds[0]);
    }
    for (const Value& value : records[i]) {
      if (auto* n = std::get_if<std::int32_t>(&value)) {
        out.i32(*n);
      } else if (std::holds_alternative<nrbf::Null>(value)) {
        out.u8(ObjectNull);
      } else if (auto* s = std::get_if<std::string>(&value)) {
        auto found = stringIds.find(*s);
        if (found != stringIds.end()) {
          out.u8(MemberReference);
          out.i32(found->second);
        } else {
          std::int32_t id = nextId++;
          stringIds.emplace(*s, id);
          out.u8(BinaryObjectString);
          out.i32(id);
          out.text(*s);
        }
      } else {
        // The list body waits until all records are written. With one record holding a list and
        // two different strings, the ids run: record 4, list 5, strings 6 and 7, and later the
        // list's array 8.
        std::int32_t id = nextId++;
        lists.push_back({id, &std::get<std::vector<std::int32_t>>(value)});
        out.u8(MemberReference);
        out.i32(id);
      }
    }
  }

  std::vector<std::int32_t> arrayIds;
  for (std::size_t k = 0; k < lists.size(); ++k) {
    if (k == 0) {
      classHeader(
          out, SystemClassWithMembersAndTypes, lists[0].id, kInt32ListType,
          {{"_items", PrimitiveArray, Int32}, {"_size", Primitive, Int32}, {"_version", Primitive, Int32}});
    } else {
      out.u8(ClassWithId);
      out.i32(lists[k].id);
      out.i32(lists[0].id);
    }
    // Array ids follow all list ids, since the lists were numbered in the record loop. The arrays
    // are written in a second pass, in this same order.
    arrayIds.push_back(nextId++);
    auto count = static_cast<std::int32_t>(lists[k].values->size());
    out.u8(MemberReference);
    out.i32(arrayIds.back());
    // _size, then _version, counted as for the outer list.
    out.i32(count);
    out.i32(count);
  }
  for (std::size_t k = 0; k < lists.size(); ++k) {
    const std::vector<std::int32_t>& values = *lists[k].values;
    std::size_t cap = capacityFor(values.size());
    out.u8(ArraySinglePrimitive);
    out.i32(arrayIds[k]);
    out.i32(static_cast<std::int32_t>(cap));
    out.u8(Int32);
    for (std::int32_t v : values) out.i32(v);
    // A primitive array can't hold null records, so spare slots are zeros: 11 values take 16
    // slots, the last 5 of them zero. _size tells a reader where the real values end.
    for (std::size_t z = values.size(); z < cap; ++z) out.i32(0);
  }
  out.u8(MessageEnd);
  return out.take();
}

}  // namespace platform::storage::nrbf
