/*
 * Gives the byte values that tell what comes next in an NRBF stream, and the type name used for
 * integer lists. The enums are unscoped and one byte wide, so their values pass straight to a byte
 * writer. They share one namespace, so a name can stand in just one of them, as with String and
 * PrimitiveString.
 */
#pragma once
// Record, binary-type and primitive-type codes of the MS-NRBF format (internal).
#include <cstdint>

namespace platform::storage::nrbf::detail {

// These numbers are the stored bytes, gaps included, so renumbering would change the format.
enum RecordType : std::uint8_t {
  SerializedStreamHeader = 0,
  ClassWithId = 1,
  SystemClassWithMembers = 2,
  ClassWithMembers = 3,
  SystemClassWithMembersAndTypes = 4,
  ClassWithMembersAndTypes = 5,
  BinaryObjectString = 6,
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
  MethodReturn = 22,
};

enum BinaryType : std::uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

enum PrimitiveType : std::uint8_t {
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
  Null = 17,
  PrimitiveString = 18,
};

enum BinaryArrayType : std::uint8_t {
  ArraySingle = 0,
  ArrayJagged = 1,
  ArrayRectangular = 2,
  ArraySingleOffset = 3,
  ArrayJaggedOffset = 4,
  ArrayRectangularOffset = 5,
};

inline constexpr const char* kInt32ListType =
    "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";

}  // namespace platform::storage::nrbf::detail
