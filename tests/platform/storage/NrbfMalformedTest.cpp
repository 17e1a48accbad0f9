// Every malformed stream is a FormatError with a message saying what is wrong; none
// crashes, hangs or allocates without bound.
#include "platform/storage/NrbfStreamBuilder.h"
#include "platform/storage/nrbf/Nrbf.h"
#include "platform/storage/nrbf/SaveFormats.h"

#include <gtest/gtest.h>

using namespace platform::storage::nrbf;
using B = StreamBuilder;
using Ints = std::vector<std::int32_t>;

namespace {

// Only FormatError is caught, so a standard exception such as bad_alloc escapes and fails the
// test. The fallback text contains none of the expected messages, so a stream that decodes when it
// should not fails its case too.
std::string errorOf(const std::vector<std::uint8_t>& bytes, const ClassSchema& schema = lineUpSchema()) {
  try {
    readList(bytes, schema);
  } catch (const FormatError& e) {
    return e.what();
  }
  return "(decoded without error)";
}

// A list root with one lineUp-like record whose members the caller writes.
B oneRecord(const std::function<void(B&)>& members) {
  // Ids 1 to 3 are taken here: the list root is 1, its one-slot array is 2, and the slot points
  // ahead to object 3. The callback must therefore define object 3 and also close the message with
  // end().
  B b;
  b.header(1).listRoot(1).ref(2).i32(1).i32(1);
  b.objectArray(2, 1).ref(3);
  members(b);
  return b;
}

// Writes the class record up to its type information. The caller must follow it with three values
// in the order playerNums, name, tactic. The list type name comes after the three type bytes;
// string members carry no extra information.
B& lineUpClass(B& b, std::int32_t id) {
  b.classStart(B::SystemClassWithMembersAndTypes, id, "lineUp", {"playerNums", "name", "tactic"})
      .u8(B::SystemClass)
      .u8(B::String)
      .u8(B::String)
      .str(B::kIntList);
  return b;
}

std::vector<std::uint8_t> validLineUps() {
  return writeList(lineUpSchema(),
                   {{Ints{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, std::string("Viet Nam"), std::string("4-4-2")},
                    {Ints{3, 4}, std::string("Japan"), std::string("3-5-2")}});
}

}  // namespace

TEST(NrbfMalformed, EveryTruncationIsAnError) {
  auto bytes = validLineUps();
  // Starts at the empty prefix and stops one byte short of the whole, as the full stream is valid.
  // The longest prefix lacks only the MessageEnd byte and must still fail, even though its list is
  // complete.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_THROW(readList(cut, lineUpSchema()), FormatError) << "prefix of " << n << " bytes";
  }
}

TEST(NrbfMalformed, NoSingleByteChangeCrashes) {
  auto bytes = validLineUps();
  // A changed byte may still give a valid stream, for example inside a name, so both a result and
  // a FormatError pass; another exception fails the test. The values are the edges of a signed
  // byte: in the top byte of a little-endian int32 count of 2, 0x7f gives 2130706434 and 0x80 a
  // negative number.
  for (std::size_t i = 0; i < bytes.size(); ++i)
    for (std::uint8_t v : {std::uint8_t(0x00), std::uint8_t(0x7f), std::uint8_t(0x80), std::uint8_t(0xff)}) {
      auto changed = bytes;
      changed[i] = v;
      try {
        readList(changed, lineUpSchema());
      } catch (const FormatError&) {}
    }
}

TEST(NrbfMalformed, EachFaultHasAClearMessage) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* message;
  };
  // Starts from an empty builder, so each case writes its own header. Cases that fail early can
  // leave out the end record, since the reader never gets that far.
  auto stream = [](const std::function<void(B&)>& f) {
    B b;
    f(b);
    return b.bytes;
  };
  // Apart from the fault under test, a stream must be correct up to the point where it fails, or
  // another check would report first. In the 1 MiB row the length bytes 80 80 80 01 carry seven
  // bits each, lowest first, and give 1 << 21, or 2097152.
  std::vector<Case> cases = {
      {"empty input", {}, "empty stream"},
      {"wrong first record", stream([](B& b) { b.end(); }),
       "expected SerializedStreamHeader, found MessageEnd"},
      {"unknown version", stream([](B& b) { b.u8(0).i32(1).i32(-1).i32(2).i32(0).end(); }),
       "unsupported format version 2.0"},
      {"unknown record type", stream([](B& b) { b.header().u8(99); }), "unknown record type 99"},
      {"method call", stream([](B& b) { b.header().u8(B::MethodCall); }), "MethodCall is not allowed"},
      {"no message end", stream([](B& b) { b.header().string(1, "x"); }), "stream ends early"},
      {"bytes after the end", stream([](B& b) { b.header().string(1, "x").end().u8(0); }),
       "1 bytes follow the end of the message"},
      {"string over 1 MiB",
       stream([](B& b) { b.header().u8(B::ObjectString).i32(1).u8(0x80).u8(0x80).u8(0x80).u8(0x01); }),
       "exceeds the 1 MiB limit"},
      {"string length prefix too long", stream([](B& b) {
         // A set top bit means that another length byte follows. Five groups of seven bits already
         // cover 32, so a prefix whose fifth byte still asks for more is refused.
         b.header().u8(B::ObjectString).i32(1).u8(0x81).u8(0x81).u8(0x81).u8(0x81).u8(0x81).u8(1);
       }),
       "longer than 5 bytes"},
      {"string longer than the input",
       stream([](B& b) { b.header().u8(B::ObjectString).i32(1).u8(100).u8('a'); }), "stream ends early"},
      {"absurd array length",
       stream([](B& b) { b.header().u8(B::ArraySinglePrimitive).i32(1).i32(0x7fffffff).u8(B::Int32); }),
       "array length 2147483647 exceeds the limit"},
      {"negative array length", stream([](B& b) { b.header().objectArray(1, -5); }),
       "negative array length -5"},
      {"array longer than the input",
       stream([](B& b) { b.header().u8(B::ArraySinglePrimitive).i32(1).i32(1000).u8(B::Int32).i32(7); }),
       "stream ends early"},
      {"non-int32 primitive array",
       stream([](B& b) { b.header().u8(B::ArraySinglePrimitive).i32(1).i32(1).u8(B::Int64); }),
       "not supported (only Int32)"},
      {"repeated object id", stream([](B& b) { b.header().string(1, "a").string(1, "b").end(); }),
       "object id 1 defined twice"},
      {"repeated library id", stream([](B& b) { b.header().library(2, "a").library(2, "b").end(); }),
       "library id 2 defined twice"},
      {"undefined library", stream([](B& b) {
         // The library id 7 comes last, after the member types, so those must be right for the
         // reader to get to it.
         b.header()
             .classStart(B::ClassWithMembersAndTypes, 1, "x", {"a"})
             .u8(B::Primitive)
             .u8(B::Int32)
             .i32(7);
       }),
       "undefined library id 7"},
      {"ClassWithId without metadata", stream([](B& b) { b.header().u8(B::ClassWithId).i32(1).i32(42); }),
       "unknown class metadata id 42"},
      {"null run outside an array",
       stream([](B& b) { b.header().classStart(B::SystemClassWithMembers, 1, "x", {"a"}).nulls(3); }),
       "ObjectNullMultiple256 outside an array"},
      {"null run overrunning its array", stream([](B& b) { b.header().objectArray(1, 2).nulls(5); }),
       "run of 5 nulls overruns the array of 2"},
      {"unknown object reference", stream([](B& b) { b.header().listRoot(1).ref(99).i32(0).i32(0).end(); }),
       "unknown object id 99"},
      {"root is a string", stream([](B& b) { b.header().string(1, "x").end(); }),
       "the root object is not a list"},
      {"root missing", stream([](B& b) { b.header(5).string(1, "x").end(); }), "unknown object id 5"},
      {"list refers to itself", stream([](B& b) { b.header().listRoot(1).ref(1).i32(0).i32(0).end(); }),
       "reference cycle"},
      {"size beyond capacity",
       stream([](B& b) { b.header().listRoot(1).ref(2).i32(3).i32(0).objectArray(2, 1).null().end(); }),
       "_size 3 exceeds its capacity 1"},
      {"negative size",
       stream([](B& b) { b.header().listRoot(1).ref(2).i32(-1).i32(0).objectArray(2, 0).end(); }),
       "_size is negative"},
      {"null record",
       stream([](B& b) { b.header().listRoot(1).ref(2).i32(1).i32(0).objectArray(2, 1).null().end(); }),
       "record 0 is null"},
      {"record is a string", stream([](B& b) {
         b.header().listRoot(1).ref(2).i32(1).i32(0).objectArray(2, 1).string(3, "s").end();
       }),
       "record 0 is not a class object"},
      {"record refers back to the list",
       stream([](B& b) { b.header().listRoot(1).ref(2).i32(1).i32(0).objectArray(2, 1).ref(1).end(); }),
       "reference cycle"},
      {"list member refers to its own record",
       oneRecord([](B& b) { lineUpClass(b, 3).ref(3).string(4, "a").string(5, "b").end(); }).bytes,
       "reference cycle"},
      {"int list whose _items is the list itself",
       oneRecord([](B& b) {
         // Object 4 is a list whose _items points back to 4. The two strings come before it
         // because playerNums is only a forward reference, and the other member values must follow
         // at once.
         lineUpClass(b, 3).ref(4).string(5, "a").string(6, "b").intListClass(4).ref(4).i32(0).i32(0).end();
       }).bytes,
       "reference cycle"},
      {"int list over capacity", oneRecord([](B& b) {
                                   // Array 7 holds one entry while _size claims 9. A _size below
                                   // the array length is normal spare capacity, but one above it
                                   // would make the reader run past the entries.
                                   lineUpClass(b, 3)
                                       .ref(4)
                                       .string(5, "a")
                                       .string(6, "b")
                                       .intListClass(4)
                                       .ref(7)
                                       .i32(9)
                                       .i32(0)
                                       .intArray(7, {1})
                                       .end();
                                 }).bytes,
       "_size 9 exceeds its capacity 1"},
      {"int64 member", oneRecord([](B& b) {
                         // Only five bytes follow the type, fewer than an int64 takes, so the case
                         // passes only if the type is refused before its value is read.
                         b.classStart(B::SystemClassWithMembersAndTypes, 3, "lineUp", {"x"})
                             .u8(B::Primitive)
                             .u8(B::Int64)
                             .i32(0)
                             .end();
                       }).bytes,
       "primitive type 9 is not supported"},
      {"member of the wrong type", oneRecord([](B& b) {
                                     // The type bytes of all three members come first, then the
                                     // extra information of those that have it: the list's name
                                     // for playerNums and Int32 for tactic.
                                     b.classStart(B::SystemClassWithMembersAndTypes, 3, "lineUp",
                                                  {"playerNums", "name", "tactic"})
                                         .u8(B::SystemClass)
                                         .u8(B::String)
                                         .u8(B::Primitive)
                                         .str(B::kIntList)
                                         .u8(B::Int32);
                                     // A null playerNums and a string name are both acceptable,
                                     // which leaves tactic as the one member to complain about.
                                     b.null().string(4, "Oman").i32(442).end();
                                   }).bytes,
       "member 'tactic' of the list's records (class 'lineUp') is an int32, expected a string"},
      {"missing member", oneRecord([](B& b) {
                           b.classStart(B::SystemClassWithMembersAndTypes, 3, "lineUp",
                                        {"playerNums", "name"})
                               .u8(B::SystemClass)
                               .u8(B::String)
                               .str(B::kIntList)
                               .null()
                               .null()
                               .end();
                         }).bytes,
       "have no member 'tactic'"},
      {"extra member", oneRecord([](B& b) {
                         b.classStart(B::SystemClassWithMembersAndTypes, 3, "lineUp",
                                      {"playerNums", "name", "tactic", "extra"})
                             .u8(B::SystemClass)
                             .u8(B::String)
                             .u8(B::String)
                             .u8(B::Primitive)
                             .str(B::kIntList)
                             .u8(B::Int32);
                         b.null().null().null().i32(1).end();
                       }).bytes,
       "unexpected member 'extra'"},
      {"member named twice",
       oneRecord([](B& b) {
         b.classStart(B::SystemClassWithMembers, 3, "lineUp", {"name", "name"}).null().null().end();
       }).bytes,
       "names member 'name' twice"},
      {"records of different shapes", stream([](B& b) {
         // Both records share the class name and the single member's name, but each brings its own
         // class record: a string in object 3, an int32 in object 4. Matching names are not
         // enough; the member types must agree with record 0 as well.
         b.header().listRoot(1).ref(2).i32(2).i32(0).objectArray(2, 2).ref(3).ref(4);
         b.classStart(B::SystemClassWithMembersAndTypes, 3, "lineUp", {"name"}).u8(B::String).string(5, "a");
         b.classStart(B::SystemClassWithMembersAndTypes, 4, "lineUp", {"name"})
             .u8(B::Primitive)
             .u8(B::Int32)
             .i32(1);
         b.end();
       }),
       "record 1 has other members than record 0"},
      {"unknown binary type",
       stream([](B& b) { b.header().classStart(B::SystemClassWithMembersAndTypes, 1, "x", {"a"}).u8(42); }),
       "unknown binary type 42"},
      {"multi-dimensional array", stream([](B& b) { b.header().u8(B::BinaryArray).i32(1).u8(2).i32(2); }),
       "not supported (single dimension only)"},
  };
  // Looks for a part of the message only. The label is printed on failure because the rows share
  // this one assertion and its line would not tell which one broke.
  for (const Case& c : cases)
    EXPECT_NE(errorOf(c.bytes).find(c.message), std::string::npos) << c.what << ": " << errorOf(c.bytes);
}

TEST(NrbfMalformed, DeepNestingIsRefusedNotRecursedInto) {
  B b;
  b.header();
  // Each object is the only member value of the one before, so the classes nest without one being
  // finished. A reader that called itself for each level could exhaust the stack, so the depth
  // limit has to stop it first. The stream needs no end record, as the error comes before that.
  for (int i = 1; i <= 100000; ++i) b.classStart(B::SystemClassWithMembers, i, "x", {"a"});
  EXPECT_NE(errorOf(b.bytes).find("nested deeper than"), std::string::npos);
}

TEST(NrbfMalformed, ArrayElementsAreBoundedAcrossTheStream) {
  // Null runs make huge arrays cheap to declare; the total is capped.
  B b;
  b.header();
  for (int i = 1; i <= 8; ++i) {
    b.objectArray(i, 1 << 20);
    // Four runs of 262144 nulls fill the 1048576 slots exactly, so no run overruns its array. At
    // five bytes a run, the eight arrays claim 8388608 elements from a stream of well under 1 KB.
    for (int k = 0; k < 4; ++k) b.u8(B::ObjectNullMultiple).i32(1 << 18);
  }
  b.end();
  EXPECT_NE(errorOf(b.bytes).find("elements in total"), std::string::npos) << errorOf(b.bytes);
}

TEST(NrbfMalformed, SharedTextAndListsCannotDecodeIntoGigabytes) {
  // One 100 KB name and one 100,000-entry list, shared by 10,000 records: a file of about
  // 0.5 MB whose records would hold 5 GB once each got its copy.
  constexpr int kRecords = 10'000;
  // Each pass makes one of the two large, so both kinds of copy are measured. The list costs
  // 10,000 times 100,000 entries of four bytes, or 4 GB; the name costs 1 GB at one byte a letter.
  for (const bool shareList : {false, true}) {
    B b;
    b.header(1).listRoot(1).ref(2).i32(kRecords).i32(1);
    b.objectArray(2, kRecords).ref(3);
    // The first slot is filled above, so this adds the other 9,999 references to the same record.
    for (int i = 1; i < kRecords; ++i) b.ref(3);
    b.classStart(B::SystemClassWithMembersAndTypes, 3, "lineUp", {"playerNums", "name", "tactic"})
        .u8(B::SystemClass)
        .u8(B::String)
        .u8(B::String)
        .str(B::kIntList);
    if (shareList) {
      b.ref(4).string(5, "x").string(6, "4-4-2");
      b.intListClass(4).ref(7).i32(100'000).i32(1);
      b.intArray(7, std::vector<std::int32_t>(100'000, 7));
    } else {
      b.null().string(5, std::string(100'000, 'n')).string(6, "4-4-2");
    }
    b.end();
    EXPECT_NE(errorOf(b.bytes).find("decode to more than"), std::string::npos) << errorOf(b.bytes);
  }
}
