// Streams laid out as the .NET binary formatter writes a List<T> of [Serializable]
// classes: the generic list as a SystemClassWithMembersAndTypes, its _items as a
// BinaryArray with a null tail, the first element's class with member types and later
// elements as ClassWithId, forward references resolved after the whole stream, strings
// shared through MemberReference, List<int> capacities above their sizes.
#include "platform/storage/NrbfStreamBuilder.h"
#include "platform/storage/nrbf/Nrbf.h"
#include "platform/storage/nrbf/SaveFormats.h"

#include <gtest/gtest.h>

using namespace platform::storage::nrbf;
using B = StreamBuilder;
using Ints = std::vector<std::int32_t>;

namespace {

const std::string kAsm = "Game.Logic, Version=2.3.0.0, Culture=neutral, PublicKeyToken=null";
const std::string kLineUpList = "System.Collections.Generic.List`1[[Game.Logic.lineUp, " + kAsm + "]]";

std::vector<std::uint8_t> dotNetLineUps() {
  B b;
  b.header(1).library(2, kAsm);
  b.classStart(B::SystemClassWithMembersAndTypes, 1, kLineUpList, {"_items", "_size", "_version"})
      .u8(B::Class)
      .u8(B::Primitive)
      .u8(B::Primitive)
      .str("Game.Logic.lineUp[]")
      .i32(2)
      .u8(B::Int32)
      .u8(B::Int32);
  b.ref(3).i32(2).i32(5);  // _items (forward), _size 2, _version 5
  b.u8(B::BinaryArray).i32(3).u8(0).i32(1).i32(4).u8(B::Class).str("Game.Logic.lineUp").i32(2);
  b.ref(4).ref(5).nulls(2);
  // Members in another order than ours; types String, String, SystemClass.
  b.classStart(B::ClassWithMembersAndTypes, 4, "Game.Logic.lineUp", {"name", "tactic", "playerNums"})
      .u8(B::String)
      .u8(B::String)
      .u8(B::SystemClass)
      .str(B::kIntList)
      .i32(2);
  b.string(6, "Viet Nam").string(7, "4-4-2").ref(8);
  b.u8(B::ClassWithId).i32(5).i32(4);
  b.string(9, "Japan").ref(7).ref(10);  // "4-4-2" shared with the first record
  b.intListClass(8).ref(11).i32(11).i32(13);
  b.u8(B::ClassWithId).i32(10).i32(8).ref(12).i32(5).i32(5);
  b.intArray(11, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 0, 0, 0, 0});
  b.intArray(12, {21, 22, 23, 24, 25, 0, 0, 0});
  b.end();
  return b.bytes;
}

}  // namespace

TEST(NrbfDotNetStream, ReadsAFormatterLineUpList) {
  auto bytes = dotNetLineUps();
  std::vector<Record> expected = {
      {Ints{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, std::string("Viet Nam"), std::string("4-4-2")},
      {Ints{21, 22, 23, 24, 25}, std::string("Japan"), std::string("4-4-2")},
  };
  EXPECT_EQ(readList(bytes, lineUpSchema()), expected);

  DecodedList decoded = decodeList(bytes);
  EXPECT_EQ(decoded.listTypeName, kLineUpList);  // reported as the stream carries it
  EXPECT_EQ(decoded.elementTypeName, "Game.Logic.lineUp");
  ASSERT_EQ(decoded.members.size(), 3u);
  EXPECT_EQ(decoded.members[0].name, "name");  // stream order
}

TEST(NrbfDotNetStream, ReadsUntypedClassesInlineObjectsAndSingleNulls) {
  // The formatter's "types when needed" style: ClassWithMembers with typed primitives,
  // _items as ArraySingleObject, elements written inline, a library record between
  // elements, a single ObjectNull for the unused slot.
  B b;
  b.header(1).library(2, kAsm);
  b.listRoot(1, "System.Collections.Generic.List`1[[team, Other]]").ref(3).i32(3).i32(3);
  b.objectArray(3, 4);
  b.classStart(B::ClassWithMembers, 4, "team", {"name", "FG", "AG", "score", "matchs", "home", "away"})
      .i32(2);
  b.string(5, "Oman").typedInt(1).typedInt(2).typedInt(0).typedInt(1).typedInt(67).typedInt(54);
  b.library(6, "Unused, Version=0.0.0.0");
  b.u8(B::ClassWithId).i32(7).i32(4);
  b.string(8, "China").typedInt(2).typedInt(1).typedInt(3).typedInt(1).typedInt(75).typedInt(63);
  b.ref(9);
  b.null();
  b.u8(B::ClassWithId).i32(9).i32(4);
  b.ref(5).typedInt(0).typedInt(0).typedInt(0).typedInt(0).typedInt(1).typedInt(
      2);  // name shared with record 0
  b.end();
  std::vector<Record> expected = {
      {std::string("Oman"), 1, 2, 0, 1, 67, 54},
      {std::string("China"), 2, 1, 3, 1, 75, 63},
      {std::string("Oman"), 0, 0, 0, 0, 1, 2},
  };
  EXPECT_EQ(readList(b.bytes, teamSchema()), expected);
}

TEST(NrbfDotNetStream, NullMembersStayNullAndAreWrittenBackNull) {
  B b;
  b.header(1).listRoot(1).ref(2).i32(1).i32(1);
  b.objectArray(2, 1).ref(3);
  b.classStart(B::SystemClassWithMembersAndTypes, 3, "lineUp", {"playerNums", "name", "tactic"})
      .u8(B::SystemClass)
      .u8(B::String)
      .u8(B::String)
      .str(B::kIntList);
  b.null().null().string(4, "5-4-1");
  b.end();
  std::vector<Record> expected = {{Null{}, Null{}, std::string("5-4-1")}};
  EXPECT_EQ(readList(b.bytes, lineUpSchema()), expected);
  // Written back, the nulls are nulls again: not an empty list, not "".
  EXPECT_EQ(readList(writeList(lineUpSchema(), expected), lineUpSchema()), expected);
}

TEST(NrbfDotNetStream, SharedListsAndArraysAreCopiedIntoEachRecord) {
  B b;
  b.header(1).listRoot(1).ref(2).i32(2).i32(2);
  b.objectArray(2, 2).ref(3).ref(3);  // the same record twice
  b.classStart(B::SystemClassWithMembersAndTypes, 3, "lineUp", {"playerNums", "name", "tactic"})
      .u8(B::SystemClass)
      .u8(B::String)
      .u8(B::String)
      .str(B::kIntList);
  b.ref(4).string(5, "Oman").ref(5);
  b.intListClass(4).ref(6).i32(2).i32(9);
  b.intArray(6, {4, 9, 99, 99});
  b.end();
  std::vector<Record> expected(2, Record{Ints{4, 9}, std::string("Oman"), std::string("Oman")});
  EXPECT_EQ(readList(b.bytes, lineUpSchema()), expected);
}
