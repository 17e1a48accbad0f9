#pragma once
// MS-NRBF (the .NET binary formatter's record format) for one shape of data: a generic
// List<T> of classes whose members are int32, string or List<int>. That is what the save
// files hold. The reader decodes a fixed shape and never creates anything by type name.
//
//   ClassSchema schema{"team", "Eleven, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null",
//                      {{"name", MemberKind::String}, {"FG", MemberKind::Int32}, ...}};
//   std::vector<std::uint8_t> bytes = writeList(schema, records);
//   std::vector<Record> back = readList(bytes, schema);   // throws FormatError
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace platform::storage::nrbf {

// Any stream that is not a list of the expected records; the message says what and where.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class MemberKind { Int32, String, Int32List };

struct MemberSchema {
  std::string name;
  MemberKind kind;
};

struct ClassSchema {
  std::string typeName;  // the element class as written into the stream, e.g. "lineUp"
  std::string
      assemblyName;  // its assembly, e.g. "Eleven, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null"
  std::vector<MemberSchema> members;
};

// A string or list member that refers to no object (null in the stream), kept apart from ""
// and from an empty list so that a file is written back as it was read.
struct Null {
  friend bool operator==(Null, Null) { return true; }
};

// One member value; the alternative matches the member's kind, or is Null for a string or a
// list member.
using Value = std::variant<std::int32_t, std::string, std::vector<std::int32_t>, Null>;
// One record: a value per schema member, in the schema's member order.
using Record = std::vector<Value>;

// A member that may be null, to and from its value: nullopt is Null.
template <class T>
Value nullable(std::optional<T> v) {
  return v ? Value(std::move(*v)) : Value(Null{});
}
template <class T>
std::optional<T> nullable(Value&& v) {
  if (std::holds_alternative<Null>(v)) return std::nullopt;
  return std::get<T>(std::move(v));
}

// Serialises `records` as System.Collections.Generic.List`1[[typeName, assemblyName]].
// Throws FormatError when a record does not fit the schema.
std::vector<std::uint8_t> writeList(const ClassSchema& schema, const std::vector<Record>& records);

// Decodes a list and maps its records onto `schema` by member name (stream order and the
// type and assembly names may differ). Throws FormatError for anything else, including a
// record with missing, extra or differently typed members.
std::vector<Record> readList(std::span<const std::uint8_t> bytes, const ClassSchema& schema);

// A list decoded without a schema: the names as the stream carries them.
struct DecodedList {
  std::string listTypeName;           // e.g. "System.Collections.Generic.List`1[[team, Eleven, ...]]"
  std::string elementTypeName;        // e.g. "team" (empty when the stream does not say)
  std::vector<MemberSchema> members;  // in stream order; empty for an empty list
  std::vector<Record> records;        // values in `members` order
};
DecodedList decodeList(std::span<const std::uint8_t> bytes);

// Bounds the reader enforces (a stream beyond them is a FormatError).
inline constexpr std::size_t kMaxStringBytes = 1u << 20;    // one string
inline constexpr std::size_t kMaxArrayLength = 1u << 20;    // one array
inline constexpr std::size_t kMaxTotalElements = 1u << 20;  // all arrays of a stream together
inline constexpr std::size_t kMaxMembers = 1024;            // members of one class
inline constexpr int kMaxNesting = 64;                      // records nested inside records
// The decoded records together (strings, lists and values). A stream may share one string
// or list among many records, and each record gets its own copy: without this bound a
// small file could decode into gigabytes. Real save files decode to a few kilobytes.
inline constexpr std::size_t kMaxDecodedBytes = 16u << 20;

}  // namespace platform::storage::nrbf
