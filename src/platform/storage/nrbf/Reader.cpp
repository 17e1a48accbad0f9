/*
 * Decodes the byte stream in two stages, then fits the result to a schema. Parser walks the
 * records once, front to back, and files each object under its id, leaving references between
 * objects as plain ids. Resolver then starts at the root id, follows those references and copies
 * the values out into self-contained records. The split is needed because a reference may name an
 * object that appears later in the stream. Problems found at either stage, or while matching the
 * schema, surface as FormatError, so a caller gets a complete list or an exception.
 */
#include "platform/storage/nrbf/Nrbf.h"
#include "platform/storage/nrbf/Records.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace platform::storage::nrbf {
namespace {

using namespace detail;

std::string str(std::size_t n) { return std::to_string(n); }

// Returns nullptr for an unlisted type, which describeRecord turns into a message with the number,
// so error texts work for any byte read.
const char* recordName(int type) {
  switch (type) {
    case SerializedStreamHeader:
      return "SerializedStreamHeader";
    case ClassWithId:
      return "ClassWithId";
    case SystemClassWithMembers:
      return "SystemClassWithMembers";
    case ClassWithMembers:
      return "ClassWithMembers";
    case SystemClassWithMembersAndTypes:
      return "SystemClassWithMembersAndTypes";
    case ClassWithMembersAndTypes:
      return "ClassWithMembersAndTypes";
    case BinaryObjectString:
      return "BinaryObjectString";
    case BinaryArray:
      return "BinaryArray";
    case MemberPrimitiveTyped:
      return "MemberPrimitiveTyped";
    case MemberReference:
      return "MemberReference";
    case ObjectNull:
      return "ObjectNull";
    case MessageEnd:
      return "MessageEnd";
    case BinaryLibrary:
      return "BinaryLibrary";
    case ObjectNullMultiple256:
      return "ObjectNullMultiple256";
    case ObjectNullMultiple:
      return "ObjectNullMultiple";
    case ArraySinglePrimitive:
      return "ArraySinglePrimitive";
    case ArraySingleObject:
      return "ArraySingleObject";
    case ArraySingleString:
      return "ArraySingleString";
    case MethodCall:
      return "MethodCall";
    case MethodReturn:
      return "MethodReturn";
    default:
      return nullptr;
  }
}

std::string describeRecord(int type) {
  const char* name = recordName(type);
  return name ? std::string(name) : "unknown record type " + std::to_string(type);
}

// --- the object graph as read from the stream ------------------------------------------

struct MemberInfo {
  std::string name;
  // With -1 the member's value is read as a full record with its own type byte, since nothing says
  // that a bare primitive follows.
  int binaryType = -1;  // -1: the class record gave no types
  int primitive = 0;
  std::string typeName;  // SystemClass / Class member type
};

// One layout is shared by each instance that uses it; a ClassWithId record names an earlier layout
// instead of repeating it.
struct ClassInfo {
  std::string name;
  std::vector<MemberInfo> members;
};

// References stay as ids so that they can point forwards or form loops while parsing. A default
// Val is a null, which the array code uses to fill null runs.
struct Val {
  enum Kind { Null, Int, Ref } kind = Null;
  std::int32_t v = 0;  // the integer, or the referenced object id
};

// The kind decides which fields carry data. For an Instance, values[i] belongs to
// info->members[i]; lookups by member name depend on that pairing.
struct Obj {
  enum Kind { Text, Instance, IntArray, RefArray };
  explicit Obj(Kind k = Text) : kind(k) {}
  Kind kind;
  std::size_t offset = 0;                 // where its record started
  std::string text;                       // Text
  std::shared_ptr<const ClassInfo> info;  // Instance
  std::vector<Val> values;                // Instance members / RefArray elements
  std::vector<std::int32_t> ints;         // IntArray
  std::string elementTypeName;            // RefArray of a named class, when known
};

class Parser {
 public:
  explicit Parser(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // These two are the parser's output. Resolver reads them after parse() has returned, by which
  // time the placeholders stored for unfinished objects have been replaced.
  std::int32_t rootId = 0;
  std::unordered_map<std::int32_t, Obj> objects;

  // Reads the header, then top-level records until MessageEnd. That record is the only normal way
  // out of the loop: a stream without it fails in need() when the bytes run out.
  void parse() {
    if (bytes_.empty()) fail("empty stream");
    std::uint8_t first = u8();
    if (first != SerializedStreamHeader)
      failAt(0, "expected SerializedStreamHeader, found " + describeRecord(first));
    rootId = i32();
    i32();  // header id
    std::int32_t major = i32();
    std::int32_t minor = i32();
    if (major != 1 || minor != 0)
      fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
    for (;;) {
      std::size_t at = pos_;
      std::uint8_t type = u8();
      if (type == MessageEnd) break;
      // A library must be registered before a class record names its id, because checkLibrary
      // looks only at those read so far.
      if (type == BinaryLibrary) {
        library();
        continue;
      }
      if (!isObjectRecord(type)) failAt(at, describeRecord(type) + " is not allowed between objects");
      // The returned id is dropped here, as the object is already in the map. Depth starts at 0
      // for each top-level object.
      object(type, at, 0);
    }
    if (pos_ != bytes_.size()) fail(str(bytes_.size() - pos_) + " bytes follow the end of the message");
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  // Running total over the whole stream, unlike the per-array limit that count() applies.
  std::size_t totalElements_ = 0;
  std::unordered_map<std::int32_t, std::string> libraries_;
  std::unordered_map<std::int32_t, std::shared_ptr<const ClassInfo>> classes_;  // by defining object id

  // The offset in a message is where the faulty item began when the caller saved it in "at";
  // fail() uses the current position instead.
  [[noreturn]] void failAt(std::size_t at, const std::string& what) const {
    throw FormatError("nrbf: offset " + str(at) + ": " + what);
  }
  [[noreturn]] void fail(const std::string& what) const { failAt(pos_, what); }

  // Written as a subtraction because pos_ never passes the end, so it cannot wrap, whereas pos_ +
  // n might. Reads call this before touching bytes_.
  void need(std::size_t n) const {
    if (bytes_.size() - pos_ < n)
      fail("stream ends early (" + str(n) + " bytes needed, " + str(bytes_.size() - pos_) + " left)");
  }
  std::uint8_t u8() {
    need(1);
    return bytes_[pos_++];
  }
  // Little-endian: the bytes 01 02 00 00 give 1 + 2 * 256 = 513. The value is built unsigned so
  // that shifting the top byte never touches a sign bit.
  std::int32_t i32() {
    need(4);
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return static_cast<std::int32_t>(v);
  }
  // Tests the sign before converting to size_t, where -1 would become a huge number. The result is
  // at most the limit, so callers can multiply it by a small element size without overflow.
  std::size_t count(const char* what, std::size_t limit) {
    std::size_t at = pos_;
    std::int32_t n = i32();
    if (n < 0) failAt(at, std::string("negative ") + what + " " + std::to_string(n));
    if (static_cast<std::size_t>(n) > limit)
      failAt(at, std::string(what) + " " + std::to_string(n) + " exceeds the limit of " + str(limit));
    return static_cast<std::size_t>(n);
  }
  // The length prefix holds 7 bits per byte, lowest first, and a set top bit means another byte
  // follows. AC 02 gives 44 + (2 << 7) = 300. Shifts 0 to 28 allow five bytes.
  std::string text() {
    std::size_t at = pos_;
    std::uint32_t length = 0;
    for (int shift = 0;; shift += 7) {
      if (shift > 28) failAt(at, "string length prefix longer than 5 bytes");
      std::uint8_t b = u8();
      length |= static_cast<std::uint32_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) break;
    }
    // The limit and the remaining bytes are both checked before the string is allocated, so a
    // large claimed length costs no memory.
    if (length > kMaxStringBytes)
      failAt(at, "string of " + std::to_string(length) + " bytes exceeds the 1 MiB limit");
    need(length);
    std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
    pos_ += length;
    return s;
  }

  // The records that define an object with an id. Used for top-level records and for values
  // written inline, so both places accept the same set.
  static bool isObjectRecord(int type) {
    switch (type) {
      case ClassWithId:
      case SystemClassWithMembers:
      case ClassWithMembers:
      case SystemClassWithMembersAndTypes:
      case ClassWithMembersAndTypes:
      case BinaryObjectString:
      case BinaryArray:
      case ArraySinglePrimitive:
      case ArraySingleObject:
      case ArraySingleString:
        return true;
      default:
        return false;
    }
  }

  void library() {
    // The type byte is already consumed, so the record began one byte back.
    std::size_t at = pos_ - 1;
    std::int32_t id = i32();
    std::string name = text();
    if (!libraries_.emplace(id, std::move(name)).second)
      failAt(at, "library id " + std::to_string(id) + " defined twice");
  }

  void checkLibrary(std::size_t at, std::int32_t id) const {
    if (!libraries_.count(id)) failAt(at, "reference to undefined library id " + std::to_string(id));
  }

  // Rejects a repeated id, which would otherwise make references ambiguous. Placeholders count as
  // taken too.
  std::int32_t newObjectId(std::size_t at) {
    std::int32_t id = i32();
    if (objects.count(id)) failAt(at, "object id " + std::to_string(id) + " defined twice");
    return id;
  }

  // emplace leaves an existing entry alone, so finishing a placeholder is done by assigning
  // through objects[id] instead.
  Obj& store(std::int32_t id, Obj obj) { return objects.emplace(id, std::move(obj)).first->second; }

  void reserveElements(std::size_t at, std::size_t n) {
    // Needed besides the byte checks because a null run of a few bytes can stand for as many as
    // 1,048,576 elements. Callers count the claimed length before they allocate.
    totalElements_ += n;
    if (totalElements_ > kMaxTotalElements)
      failAt(at, "arrays hold more than " + str(kMaxTotalElements) + " elements in total");
  }

  // Reads a primitive value of the given type; only Int32 values are part of our lists.
  Val primitive(std::size_t at, int type) {
    if (type != Int32)
      failAt(at, "primitive type " + std::to_string(type) + " is not supported (only Int32)");
    return {Val::Int, i32()};
  }

  // Reads one object record (its type byte already consumed); returns its id.
  std::int32_t object(std::uint8_t type, std::size_t at, int depth) {
    // object, instance or refArray, and value call each other recursively, so this bounds the call
    // stack. Depth 64 is accepted and 65 fails.
    if (depth > kMaxNesting) failAt(at, "records nested deeper than " + std::to_string(kMaxNesting));
    switch (type) {
      case BinaryObjectString: {
        std::int32_t id = newObjectId(at);
        Obj obj(Obj::Text);
        obj.offset = at;
        obj.text = text();
        store(id, std::move(obj));
        return id;
      }
      case ClassWithId: {
        std::int32_t id = newObjectId(at);
        std::int32_t metadataId = i32();
        // The metadata id is the object id of the class record that first carried the layout, and
        // that record must come earlier in the stream.
        auto found = classes_.find(metadataId);
        if (found == classes_.end())
          failAt(at, "ClassWithId refers to unknown class metadata id " + std::to_string(metadataId));
        return instance(id, at, found->second, depth);
      }
      case SystemClassWithMembers:
      case ClassWithMembers:
      case SystemClassWithMembersAndTypes:
      case ClassWithMembersAndTypes:
        return classRecord(type, at, depth);
      case BinaryArray:
        return binaryArray(at, depth);
      case ArraySinglePrimitive: {
        std::int32_t id = newObjectId(at);
        std::size_t length = count("array length", kMaxArrayLength);
        std::uint8_t element = u8();
        if (element != Int32)
          failAt(at, "primitive array of type " + std::to_string(element) + " is not supported (only Int32)");
        return intArray(id, at, length);
      }
      case ArraySingleObject:
      case ArraySingleString: {
        std::int32_t id = newObjectId(at);
        std::size_t length = count("array length", kMaxArrayLength);
        // These records carry no element class name, so it stays empty and Resolver takes the name
        // from the first record of the list.
        return refArray(id, at, length, {}, depth);
      }
      default:
        failAt(at, describeRecord(type) + " is not an object record");
    }
  }

  // Reads a class layout and then the first instance of it. The parts come in a fixed order: id,
  // name, member names, type bytes, type details, library id, values. Skipping or swapping one
  // would misread all that follows.
  std::int32_t classRecord(std::uint8_t type, std::size_t at, int depth) {
    std::int32_t id = newObjectId(at);
    auto info = std::make_shared<ClassInfo>();
    info->name = text();
    std::size_t members = count("member count", kMaxMembers);
    // Members are later found by name, so a duplicate would make one of the two unreachable.
    std::unordered_set<std::string> seen;
    for (std::size_t i = 0; i < members; ++i) {
      MemberInfo m;
      m.name = text();
      if (!seen.insert(m.name).second)
        failAt(at, "class '" + info->name + "' names member '" + m.name + "' twice");
      info->members.push_back(std::move(m));
    }
    bool typed = type == SystemClassWithMembersAndTypes || type == ClassWithMembersAndTypes;
    if (typed) {
      // Two passes are needed because the stream lists the type bytes of all members first, and
      // only then the details of those members that have some.
      for (MemberInfo& m : info->members) {
        m.binaryType = u8();
        if (m.binaryType > PrimitiveArray)
          fail("member '" + m.name + "' has unknown binary type " + std::to_string(m.binaryType));
      }
      for (MemberInfo& m : info->members) {
        switch (m.binaryType) {
          case Primitive:
          case PrimitiveArray:
            // The byte is consumed for both kinds, though only a Primitive member uses it later;
            // an array value states its own element type.
            m.primitive = u8();
            break;
          case SystemClass:
            m.typeName = text();
            break;
          case Class: {
            m.typeName = text();
            std::size_t libAt = pos_;
            checkLibrary(libAt, i32());
            break;
          }
          default:
            break;
        }
      }
    }
    // Only these two record types carry a library id; the system variants go straight on to the
    // values.
    if (type == ClassWithMembers || type == ClassWithMembersAndTypes) {
      std::size_t libAt = pos_;
      checkLibrary(libAt, i32());
    }
    // Registered before the values are read, so a member nested in this instance can already use
    // the layout through ClassWithId.
    classes_[id] = info;
    return instance(id, at, info, depth);
  }

  std::int32_t instance(std::int32_t id, std::size_t at, const std::shared_ptr<const ClassInfo>& info,
                        int depth) {
    Obj obj(Obj::Instance);
    obj.offset = at;
    obj.info = info;
    // Claim the id before reading members so an inline member cannot reuse it.
    store(id, Obj(Obj::Instance));
    for (const MemberInfo& m : obj.info->members) {
      std::size_t valueAt = pos_;
      // A member declared Primitive is stored as bare bytes with no record type in front. Sending
      // it to value() would take its first byte for a record type and lose the position.
      if (m.binaryType == Primitive)
        obj.values.push_back(primitive(valueAt, m.primitive));
      else
        obj.values.push_back(value(depth, false).first);
    }
    // Replaces the placeholder with the finished object. References met meanwhile hold only the
    // id, so they see the full version.
    objects[id] = std::move(obj);
    return id;
  }

  std::int32_t intArray(std::int32_t id, std::size_t at, std::size_t length) {
    reserveElements(at, length);
    // Checks all the bytes before reserving: a length of 3 needs 12 bytes. The length limit keeps
    // the product at 4 MiB or less.
    need(length * 4);
    Obj obj(Obj::IntArray);
    obj.offset = at;
    obj.ints.reserve(length);
    for (std::size_t i = 0; i < length; ++i) obj.ints.push_back(i32());
    store(id, std::move(obj));
    return id;
  }

  std::int32_t refArray(std::int32_t id, std::size_t at, std::size_t length, std::string elementType,
                        int depth) {
    reserveElements(at, length);
    store(id, Obj(Obj::RefArray));
    Obj obj(Obj::RefArray);
    obj.offset = at;
    obj.elementTypeName = std::move(elementType);
    // The claimed length is capped by the bytes left, so a short stream cannot force a big
    // allocation. Null runs may need more room than that, and the vector then grows as they are
    // inserted.
    obj.values.reserve(std::min(length, bytes_.size() - pos_));
    // Counts elements, not records: for length 4, one object followed by a run of 3 nulls fills
    // the array in two turns.
    while (obj.values.size() < length) {
      std::size_t elementAt = pos_;
      auto [v, nulls] = value(depth, true);
      if (nulls > length - obj.values.size())
        failAt(elementAt, "run of " + str(nulls) + " nulls overruns the array of " + str(length));
      // A count of 0 marks a real value; a single null in an array arrives as a run of 1.
      if (nulls)
        obj.values.insert(obj.values.end(), nulls, Val{});
      else
        obj.values.push_back(v);
    }
    objects[id] = std::move(obj);
    return id;
  }

  // Handles the general array record and hands the elements to intArray or refArray. The extra
  // fields before the elements must be consumed in full, even those with no further use.
  std::int32_t binaryArray(std::size_t at, int depth) {
    std::int32_t id = newObjectId(at);
    std::uint8_t shape = u8();
    std::int32_t rank = i32();
    if (shape != ArraySingle && shape != ArraySingleOffset)
      failAt(at,
             "BinaryArray of shape " + std::to_string(shape) + " is not supported (single dimension only)");
    if (rank != 1) failAt(at, "BinaryArray of rank " + std::to_string(rank) + " is not supported");
    std::size_t length = count("array length", kMaxArrayLength);
    // The lower bound is present only for the offset shape; the short-circuit leaves the position
    // alone for the plain one.
    if (shape == ArraySingleOffset && i32() != 0)
      failAt(at, "BinaryArray with a non-zero lower bound is not supported");
    std::uint8_t elementType = u8();
    std::string elementName;
    switch (elementType) {
      case Primitive: {
        std::uint8_t p = u8();
        if (p != Int32)
          failAt(at, "array of primitive type " + std::to_string(p) + " is not supported (only Int32)");
        return intArray(id, at, length);
      }
      case PrimitiveArray:
        // The primitive type of the inner arrays is read only to step past it; each inner array
        // states its own.
        u8();
        break;
      case SystemClass:
        elementName = text();
        break;
      case Class: {
        elementName = text();
        std::size_t libAt = pos_;
        checkLibrary(libAt, i32());
        break;
      }
      case String:
      case Object:
      case ObjectArray:
      case StringArray:
        break;
      default:
        failAt(at, "array element type " + std::to_string(elementType) + " is unknown");
    }
    return refArray(id, at, length, std::move(elementName), depth);
  }

  // Reads a member or element value record. Returns the value and, for a null run
  // (only allowed inside arrays), the number of nulls.
  std::pair<Val, std::size_t> value(int depth, bool inArray) {
    // Loops because a library record may stand in front of the value; it is registered and the
    // next record is tried.
    for (;;) {
      std::size_t at = pos_;
      std::uint8_t type = u8();
      switch (type) {
        case BinaryLibrary:
          library();
          continue;
        case ObjectNull:
          return {Val{}, inArray ? 1 : 0};
        case ObjectNullMultiple256:
        case ObjectNullMultiple: {
          if (!inArray) failAt(at, describeRecord(type) + " outside an array");
          std::size_t n = type == ObjectNullMultiple256 ? u8() : count("null count", kMaxArrayLength);
          // A zero count would look to refArray like a real value and add one element, so it is
          // refused here.
          if (n == 0) failAt(at, "empty null run");
          return {Val{}, n};
        }
        case MemberReference:
          // The id is not looked up yet, since its object may come later; Resolver::follow reports
          // an id that never appears.
          return {Val{Val::Ref, i32()}, 0};
        case MemberPrimitiveTyped: {
          std::uint8_t p = u8();
          return {primitive(at, p), 0};
        }
        default:
          if (!isObjectRecord(type)) failAt(at, describeRecord(type) + " where a value was expected");
          // An inline object becomes a reference to its own id, so Resolver treats inline and
          // referenced objects alike.
          return {Val{Val::Ref, object(type, at, depth + 1)}, 0};
      }
    }
  }
};

// --- from the graph to a list of records ------------------------------------------------

class Resolver {
 public:
  // Keeps a reference, so the parser must outlive this object and have finished parsing.
  explicit Resolver(const Parser& p) : p_(p) {}

  // Checks that the root has the members of a generic list, then copies its first _size elements
  // into records. Every record must have the same member names and kinds in the same order as
  // record 0.
  DecodedList run() {
    const Obj& root = follow(p_.rootId, "the root object", "the stream");
    if (root.kind != Obj::Instance) fail("the root object is not a list (it is " + kind(root) + ")");
    DecodedList out;
    out.listTypeName = root.info->name;
    const Val* items = member(root, "_items");
    const Val* size = member(root, "_size");
    if (!items || !size)
      fail("the root object '" + root.info->name + "' is not a generic list (no _items/_size)");
    if (size->kind != Val::Int) fail("the list's _size is not an int32");
    if (size->v < 0) fail("the list's _size is negative (" + std::to_string(size->v) + ")");
    auto n = static_cast<std::size_t>(size->v);
    // With the list itself on the path, a record or member that points back to it is reported as a
    // cycle.
    path_.push_back(p_.rootId);
    if (items->kind == Val::Null) {
      if (n != 0) fail("the list's _items is null but _size is " + std::to_string(n));
      return out;
    }
    if (items->kind != Val::Ref) fail("the list's _items is not an array");
    const Obj& array = follow(items->v, "the list's _items", "the list");
    if (array.kind != Obj::RefArray)
      fail("the list's _items is not an array of objects (it is " + kind(array) + ")");
    // The backing array may be longer than the list: with capacity 4 and _size 3, the last slot is
    // never looked at. The reverse is an error.
    if (n > array.values.size())
      fail("the list's _size " + std::to_string(n) + " exceeds its capacity " + str(array.values.size()));
    path_.push_back(items->v);
    out.elementTypeName = array.elementTypeName;

    for (std::size_t i = 0; i < n; ++i) {
      std::string where = "record " + str(i);
      const Val& slot = array.values[i];
      if (slot.kind != Val::Ref) fail(where + " is " + (slot.kind == Val::Null ? "null" : "not an object"));
      const Obj& element = follow(slot.v, where, "the list");
      if (element.kind != Obj::Instance) fail(where + " is not a class object (it is " + kind(element) + ")");
      path_.push_back(slot.v);
      if (i == 0 && out.elementTypeName.empty()) out.elementTypeName = element.info->name;
      Record record;
      std::vector<MemberSchema> members;
      // Counts the fixed cost of the values; text and list contents are charged separately as each
      // is copied.
      charge(element.info->members.size() * sizeof(Value));
      for (std::size_t m = 0; m < element.info->members.size(); ++m) {
        const MemberInfo& info = element.info->members[m];
        auto [kindOf, value] = memberValue(info, element.values[m], where + " member '" + info.name + "'");
        members.push_back({info.name, kindOf});
        record.push_back(std::move(value));
      }
      // Only objects now being resolved stay on the path, so two slots may share one object, and
      // each gets its own copy.
      path_.pop_back();
      if (i == 0) {
        out.members = members;
      } else if (!sameMembers(out.members, members)) {
        fail(where + " has other members than record 0");
      }
      out.records.push_back(std::move(record));
    }
    return out;
  }

 private:
  const Parser& p_;
  std::vector<std::int32_t> path_;  // objects being resolved, to catch reference cycles
  std::size_t decoded_ = 0;         // bytes of the records so far

  // Counts bytes the decoded records will hold, before they are copied.
  void charge(std::size_t bytes) {
    // Shared data counts every time: one 1 MiB string used by 20 records adds 20 MiB and passes
    // the 16 MiB bound, though the stream holds it once.
    decoded_ += bytes;
    if (decoded_ > kMaxDecodedBytes)
      fail("the records decode to more than " + str(kMaxDecodedBytes >> 20) +
           " MiB (shared strings or lists copied into each record)");
  }

  [[noreturn]] static void fail(const std::string& what) { throw FormatError("nrbf: " + what); }

  static std::string kind(const Obj& o) {
    switch (o.kind) {
      case Obj::Text:
        return "a string";
      case Obj::Instance:
        return "an object of class '" + o.info->name + "'";
      case Obj::IntArray:
        return "an int32 array";
      case Obj::RefArray:
        return "an object array";
    }
    return "?";
  }

  // Looks up an id after checking it against the open path. "what" and "from" serve only the error
  // message.
  const Obj& follow(std::int32_t id, const std::string& what, const std::string& from) {
    if (std::find(path_.begin(), path_.end(), id) != path_.end())
      fail(what + " refers back to object " + std::to_string(id) + " (a reference cycle through " + from +
           ")");
    auto found = p_.objects.find(id);
    if (found == p_.objects.end()) fail(what + " refers to unknown object id " + std::to_string(id));
    return found->second;
  }

  // Expects an Instance, since it reads o.info. The pointer refers into the parser's object and is
  // null when no member has that name.
  static const Val* member(const Obj& o, const std::string& name) {
    for (std::size_t i = 0; i < o.info->members.size(); ++i)
      if (o.info->members[i].name == name) return &o.values[i];
    return nullptr;
  }

  static bool sameMembers(const std::vector<MemberSchema>& a, const std::vector<MemberSchema>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i].name != b[i].name || a[i].kind != b[i].kind) return false;
    return true;
  }

  // Converts one member and reports the kind it turned out to have. For non-null values the kind
  // comes from the value itself, not from the declared type, so untyped class records work too.
  std::pair<MemberKind, Value> memberValue(const MemberInfo& info, const Val& v, const std::string& where) {
    switch (v.kind) {
      case Val::Int:
        return {MemberKind::Int32, v.v};
      case Val::Null:
        // A null string or list member stays null; its declared type tells which kind it is.
        if (info.binaryType == String) return {MemberKind::String, nrbf::Null{}};
        if (info.binaryType == SystemClass || info.binaryType == Class)
          return {MemberKind::Int32List, nrbf::Null{}};
        fail(where + " is null and its type is not declared");
      case Val::Ref:
        break;
    }
    const Obj& target = follow(v.v, where, "a record");
    if (target.kind == Obj::Text) {
      charge(target.text.size());
      return {MemberKind::String, target.text};
    }
    // Any class instance is tried as an int list; intList rejects it unless it has suitable _items
    // and _size.
    if (target.kind == Obj::Instance) return {MemberKind::Int32List, intList(target, v.v, where)};
    fail(where + " is " + kind(target) + ", not an int32, a string or a list of int32");
  }

  // Same _items and _size layout as the outer list, but the backing array must hold int32 values.
  std::vector<std::int32_t> intList(const Obj& list, std::int32_t id, const std::string& where) {
    const Val* items = member(list, "_items");
    const Val* size = member(list, "_size");
    if (!items || !size || size->kind != Val::Int)
      fail(where + " is an object of class '" + list.info->name + "', not a list of int32");
    if (size->v < 0) fail(where + " has a negative _size");
    auto n = static_cast<std::size_t>(size->v);
    if (items->kind == Val::Null) {
      if (n != 0) fail(where + " has null _items but _size " + std::to_string(n));
      return {};
    }
    if (items->kind != Val::Ref) fail(where + " has an _items that is not an array");
    // The list is on the path just for this lookup, so an _items that points at its own list is
    // named as a cycle.
    path_.push_back(id);
    const Obj& array = follow(items->v, where + " _items", "a list of int32");
    path_.pop_back();
    if (array.kind != Obj::IntArray) fail(where + " _items is " + kind(array) + ", not an int32 array");
    if (n > array.ints.size())
      fail(where + " _size " + std::to_string(n) + " exceeds its capacity " + str(array.ints.size()));
    charge(n * sizeof(std::int32_t));
    // Copies only the used part and leaves out spare capacity: _size 3 of 4 charges 12 bytes and
    // returns 3 values.
    return {array.ints.begin(), array.ints.begin() + static_cast<std::ptrdiff_t>(n)};
  }
};

const char* kindName(MemberKind kind) {
  switch (kind) {
    case MemberKind::Int32:
      return "an int32";
    case MemberKind::String:
      return "a string";
    case MemberKind::Int32List:
      return "a list of int32";
  }
  return "?";
}

}  // namespace

// The parse must be complete before resolving starts. The result holds copies, so it stays valid
// after the parser and the input bytes are gone.
DecodedList decodeList(std::span<const std::uint8_t> bytes) {
  Parser parser(bytes);
  parser.parse();
  return Resolver(parser).run();
}

std::vector<Record> readList(std::span<const std::uint8_t> bytes, const ClassSchema& schema) {
  DecodedList list = decodeList(bytes);
  // An empty list carries no member names to compare, so it matches any schema.
  if (list.records.empty()) return {};
  const std::string cls = "the list's records (class '" + list.elementTypeName + "')";
  // For each schema member, its position in the stream's records. With schema {name, FG} and
  // stream {FG, name} it becomes {1, 0}.
  std::vector<std::size_t> source;
  for (const MemberSchema& wanted : schema.members) {
    auto found = std::find_if(list.members.begin(), list.members.end(),
                              [&](const MemberSchema& m) { return m.name == wanted.name; });
    if (found == list.members.end())
      throw FormatError("nrbf: " + cls + " have no member '" + wanted.name + "'");
    if (found->kind != wanted.kind) {
      throw FormatError("nrbf: member '" + wanted.name + "' of " + cls + " is " + kindName(found->kind) +
                        ", expected " + kindName(wanted.kind));
    }
    source.push_back(static_cast<std::size_t>(found - list.members.begin()));
  }
  // Each wanted member was found above, so with distinct schema names equal counts mean equal
  // sets. Only a longer stream list needs a search for the extra one.
  if (list.members.size() != schema.members.size()) {
    for (const MemberSchema& m : list.members)
      if (std::none_of(schema.members.begin(), schema.members.end(),
                       [&](const MemberSchema& w) { return w.name == m.name; }))
        throw FormatError("nrbf: " + cls + " have an unexpected member '" + m.name + "'");
  }
  std::vector<Record> out;
  out.reserve(list.records.size());
  for (Record& r : list.records) {
    Record mapped;
    // Moves each value out of the decoded record, which is not used again, so strings and lists
    // are not copied a second time.
    for (std::size_t index : source) mapped.push_back(std::move(r[index]));
    out.push_back(std::move(mapped));
  }
  return out;
}

}  // namespace platform::storage::nrbf
