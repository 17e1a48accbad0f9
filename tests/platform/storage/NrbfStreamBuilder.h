#pragma once
// Builds MS-NRBF byte streams by hand, laid out record by record the way the .NET
// binary formatter writes them, for decoding tests.
#include <cstdint>
#include <string>
#include <vector>

class StreamBuilder {
 public:
  // Record type codes.
  enum : std::uint8_t {
    Header = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    ObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
    MethodCall = 21,
  };
  // Binary type codes and the Int32 primitive code.
  enum : std::uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    PrimitiveArray = 7
  };
  enum : std::uint8_t { Int32 = 8, Int64 = 9 };

  static constexpr const char* kIntList =
      "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
      "PublicKeyToken=b77a5c561934e089]]";

  StreamBuilder& u8(std::uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  StreamBuilder& i32(std::int32_t v) {
    for (int i = 0; i < 4; ++i)
      bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
    return *this;
  }
  StreamBuilder& str(const std::string& s) {
    auto n = static_cast<std::uint32_t>(s.size());
    do {
      std::uint8_t b = n & 0x7f;
      n >>= 7;
      u8(n ? (b | 0x80) : b);
    } while (n);
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }

  StreamBuilder& header(std::int32_t root = 1) { return u8(Header).i32(root).i32(-1).i32(1).i32(0); }
  StreamBuilder& end() { return u8(MessageEnd); }
  StreamBuilder& library(std::int32_t id, const std::string& name) {
    return u8(BinaryLibrary).i32(id).str(name);
  }
  StreamBuilder& ref(std::int32_t id) { return u8(MemberReference).i32(id); }
  StreamBuilder& string(std::int32_t id, const std::string& s) { return u8(ObjectString).i32(id).str(s); }
  StreamBuilder& null() { return u8(ObjectNull); }
  StreamBuilder& nulls(std::uint8_t n) { return u8(ObjectNullMultiple256).u8(n); }
  StreamBuilder& typedInt(std::int32_t v) { return u8(MemberPrimitiveTyped).u8(Int32).i32(v); }

  // Starts a class record with types: name, member names; the caller adds the type bytes,
  // the additional infos, the library id for ClassWithMembersAndTypes, then the values.
  StreamBuilder& classStart(std::uint8_t record, std::int32_t id, const std::string& name,
                            const std::vector<std::string>& members) {
    u8(record).i32(id).str(name).i32(static_cast<std::int32_t>(members.size()));
    for (const auto& m : members) str(m);
    return *this;
  }

  // A generic list header whose _items is an object array (no library needed); the
  // values follow: _items, _size, _version.
  StreamBuilder& listRoot(std::int32_t id, const std::string& name = "List") {
    return classStart(SystemClassWithMembersAndTypes, id, name, {"_items", "_size", "_version"})
        .u8(ObjectArray)
        .u8(Primitive)
        .u8(Primitive)
        .u8(Int32)
        .u8(Int32);
  }
  // A List<int> object's class header; values follow: _items, _size, _version.
  StreamBuilder& intListClass(std::int32_t id) {
    return classStart(SystemClassWithMembersAndTypes, id, kIntList, {"_items", "_size", "_version"})
        .u8(PrimitiveArray)
        .u8(Primitive)
        .u8(Primitive)
        .u8(Int32)
        .u8(Int32)
        .u8(Int32);
  }
  StreamBuilder& intArray(std::int32_t id, const std::vector<std::int32_t>& values) {
    u8(ArraySinglePrimitive).i32(id).i32(static_cast<std::int32_t>(values.size())).u8(Int32);
    for (auto v : values) i32(v);
    return *this;
  }
  StreamBuilder& objectArray(std::int32_t id, std::int32_t length) {
    return u8(ArraySingleObject).i32(id).i32(length);
  }

  std::vector<std::uint8_t> bytes;
};
