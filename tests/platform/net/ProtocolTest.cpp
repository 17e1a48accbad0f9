/*
 * Encodes messages with the Writer helpers and checks that the decoders accept the well-formed
 * ones and refuse the rest. Client messages go whole through decodeClientMessage, which leaves
 * call arguments encoded for a Reader to take one by one, while the joined-room message is decoded
 * through decodeBody and decodeUsers. Many of the refusal cases begin as a valid call and have one
 * field overwritten, so they depend on the byte layout of the encoding.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/protocol/Messages.h"

using namespace platform::net::protocol;

namespace {

// Builds a complete call message: the header with the argument count, then the arguments in order.
// It applies no limit of its own, so tests can use it for calls the decoder must refuse. The count
// is narrowed to one byte, so more than 255 arguments would wrap.
std::vector<std::uint8_t> rpcMessage(std::span<const Value> args, std::string_view name = "transOwner") {
  std::vector<std::uint8_t> buf;
  Writer w(buf);
  encodeRpcHeader(w, 1001, RpcTarget::Others, name, static_cast<std::uint8_t>(args.size()));
  for (const auto& v : args) w.value(v);
  return buf;
}

}  // namespace

TEST(Protocol, EveryValueTypeRoundTripsThroughARemoteCall) {
  const std::vector<Value> args = {Value(std::int32_t{-123456}),
                                   Value(true),
                                   Value(false),
                                   Value(1.45f),
                                   Value(2.5e-7),
                                   Value(std::string("Viet Nam")),
                                   Value(std::string()),
                                   Value(glm::vec3(-26.0f, 0.5f, -40.5f)),
                                   Value(glm::quat(0.7f, 0.1f, -0.2f, 0.3f)),
                                   Value(std::numeric_limits<std::int32_t>::min())};
  const auto bytes = rpcMessage(args);
  ClientMessage m;
  ASSERT_TRUE(decodeClientMessage(bytes, m));
  ASSERT_EQ(m.type, MsgType::Rpc);
  EXPECT_EQ(m.rpc.objectId, 1001);
  EXPECT_EQ(m.rpc.name, "transOwner");
  ASSERT_EQ(m.rpc.argCount, args.size());
  // Arguments are read back in the order they were written, and the reader must end exactly after
  // the last one.
  Reader r(m.rpc.args);
  for (const auto& expected : args) {
    Value v;
    ASSERT_TRUE(r.value(v));
    EXPECT_EQ(v, expected);
    EXPECT_EQ(typeOf(v), typeOf(expected));
  }
  EXPECT_TRUE(r.atEnd());
}

TEST(Protocol, EveryTruncationOfAValidMessageIsRefused) {
  const std::vector<Value> args = {Value(std::string("4-4-2")), Value(glm::vec3(1, 2, 3)), Value(7)};
  const auto bytes = rpcMessage(args);
  ClientMessage m;
  // Every proper prefix is tried, from zero bytes up to one byte short of the whole message.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    EXPECT_FALSE(decodeClientMessage(std::span(bytes.data(), n), m)) << "length " << n;
  }
  // The decoder must use up the whole buffer, so even a single extra zero byte makes the message
  // invalid.
  auto longer = bytes;
  longer.push_back(0);
  EXPECT_FALSE(decodeClientMessage(longer, m)) << "trailing byte";
}

TEST(Protocol, LimitsAndMalformedValuesAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  {
    std::vector<Value> many(kMaxArgs + 1, Value(1));
    cases.push_back({"too many arguments", rpcMessage(many)});
  }
  {
    auto b = rpcMessage(std::vector<Value>{Value(1.0f)});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The float is the last thing in the message, so its four bytes can be overwritten in place.
    std::memcpy(b.data() + b.size() - 4, &nan, 4);
    cases.push_back({"NaN float", b});
  }
  {
    auto b = rpcMessage(std::vector<Value>{Value(true)});
    // A bool is encoded as one byte, here the last of the message.
    b.back() = 2;
    cases.push_back({"bool other than 0/1", b});
  }
  {
    auto b = rpcMessage(std::vector<Value>{Value(1)});
    // The int32 fills the last four bytes, which puts its one-byte type tag fifth from the end.
    b[b.size() - 5] = 99;
    cases.push_back({"unknown value tag", b});
  }
  {
    std::vector<std::uint8_t> b;
    Writer w(b);
    encodeRpcHeader(w, 1, RpcTarget::All, "x", 1);
    w.u8(static_cast<std::uint8_t>(ValueType::Text));
    // The tag, length and characters are written by hand. The length agrees with the data that
    // follows, so it is the limit that is broken and not the framing.
    w.u16(static_cast<std::uint16_t>(kMaxTextLength + 1));
    b.resize(b.size() + kMaxTextLength + 1, 'a');
    cases.push_back({"over-long text", b});
  }
  cases.push_back({"bad call name", rpcMessage({}, std::string_view("bad\nname"))});
  cases.push_back({"empty call name", rpcMessage({}, std::string_view(""))});
  {
    auto b = rpcMessage({});
    // Byte 0 is the message type and bytes 1 to 4 are the object id, so the target sits at index
    // 5.
    b[5] = 7;  // target byte
    cases.push_back({"unknown target", b});
  }
  cases.push_back({"unknown message type", {200, 0, 0}});
  cases.push_back({"server message sent by a client", {static_cast<std::uint8_t>(MsgType::Welcome), 1, 0}});
  cases.push_back({"empty", {}});
  cases.push_back({"oversized", std::vector<std::uint8_t>(kMaxClientMessageSize + 1, 3)});
  {
    std::vector<std::uint8_t> b;
    Writer w(b);
    Hello h;
    h.magic = 0x12345678;
    h.appId = "eleven";
    encode(w, h);
    cases.push_back({"hello with wrong magic", b});
  }
  {
    std::vector<std::uint8_t> b;
    Writer w(b);
    // The record count comes before the records, so the header returns its position and the count
    // is patched in later.
    const auto countPos = encodeStreamHeader(w, 1.0);
    patchStreamCount(w, countPos, static_cast<std::uint8_t>(kMaxStreamRecords + 1));
    cases.push_back({"too many records", b});
  }
  {
    std::vector<std::uint8_t> b;
    Writer w(b);
    const auto countPos = encodeStreamHeader(w, std::numeric_limits<double>::infinity());
    patchStreamCount(w, countPos, 0);
    cases.push_back({"infinite stream time", b});
  }
  ClientMessage m;
  for (const auto& c : cases) EXPECT_FALSE(decodeClientMessage(c.bytes, m)) << c.what;
}

TEST(Protocol, StreamBatchAndJoinedRoomDecode) {
  std::vector<std::uint8_t> b;
  Writer w(b);
  const auto countPos = encodeStreamHeader(w, 12.25);
  for (int i = 0; i < 3; ++i) {
    w.i32(1001 + i);
    // Each record is an object id, a value count and then that many values, here a vector and an
    // integer.
    w.u8(2);
    w.value(Value(glm::vec3(static_cast<float>(i), 0, 0)));
    w.value(Value(42));
  }
  patchStreamCount(w, countPos, 3);
  ClientMessage m;
  ASSERT_TRUE(decodeClientMessage(b, m));
  EXPECT_EQ(m.stream.time, 12.25);
  EXPECT_EQ(m.stream.recordCount, 3);

  std::vector<std::uint8_t> j;
  Writer jw(j);
  JoinedRoom room;
  room.name = "myRoom57";
  room.created = true;
  room.localActor = 2;
  room.master = 1;
  room.maxPlayers = 2;
  room.scene = "Football_Net";
  room.userCount = 2;
  encodeJoinedRoomHeader(jw, room);
  encodeUser(jw, UserEntry{1, "a"});
  encodeUser(jw, UserEntry{2, "b"});
  // decodeBody expects the body alone, so the leading message type byte is skipped.
  Reader r(std::span<const std::uint8_t>(j).subspan(1));
  JoinedRoom out;
  ASSERT_TRUE(decodeBody(r, out));
  EXPECT_TRUE(r.atEnd());
  EXPECT_EQ(out.name, "myRoom57");
  EXPECT_EQ(out.scene, "Football_Net");
  std::vector<UserEntry> users;
  // The user entries stay encoded in out.users until they are decoded here with the count from the
  // header.
  ASSERT_TRUE(decodeUsers(out.users, out.userCount, users));
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[1].actor, 2);
  EXPECT_EQ(users[1].name, "b");
}

TEST(Protocol, NamesAreValidUtf8WithoutControlOrBidirectionalCharacters) {
  // The accepted names cover UTF-8 sequences of one to four bytes. The tilde, 0x7E, is the last
  // printable ASCII character, right below the refused DEL.
  for (const char* good : {"Viet Nam", "\xC4\x90\xE1\xBB\x99i tuy\xE1\xBB\x83n", "\xE6\x97\xA5\xE6\x9C\xAC",
                           "\xE2\x9A\xBD fc", "\xF0\x9F\x8F\x86", "~"}) {
    EXPECT_TRUE(isValidName(good, kMaxNameLength)) << good;
  }
  struct Case {
    const char* what;
    std::string name;
  };
  // Each name breaks one rule. C0 AF would decode to 0x2F, a slash, in two bytes where one is
  // enough, and F4 90 80 80 would be U+110000, one past the end of Unicode. The zero-byte case
  // passes its length, since a plain literal would stop at the zero.
  for (const Case& k :
       {Case{"a lone lead byte", "ab\xC3"}, Case{"a lone continuation byte", "\x80x"},
        Case{"an overlong slash", "\xC0\xAF"}, Case{"an overlong three-byte form", "\xE0\x80\xAF"},
        Case{"a surrogate", "\xED\xA0\x80"}, Case{"past U+10FFFF", "\xF4\x90\x80\x80"},
        Case{"a lead byte F5", "\xF5\x80\x80\x80"}, Case{"a tab", "a\tb"},
        Case{"a zero byte", std::string("a\0b", 3)}, Case{"DEL", "a\x7F"},
        Case{"a C1 control (NEL)", "a\xC2\x85"}, Case{"right-to-left override", "abc\xE2\x80\xAE"},
        Case{"left-to-right embedding",
             "\xE2\x80\xAA"
             "x"},
        Case{"right-to-left mark", "x\xE2\x80\x8F"}, Case{"a first-strong isolate", "\xE2\x81\xA8"},
        Case{"the arabic letter mark", "\xD8\x9C"}}) {
    EXPECT_FALSE(isValidName(k.name, kMaxNameLength)) << k.what;
  }
}

// Each owner has a block of a thousand ids: 1001 / 1000 = 1, 2999 / 1000 = 2, and anything below
// 1000 gives 0.
TEST(Protocol, OwnerIsDerivedFromTheId) {
  EXPECT_EQ(ownerOfId(1001), 1);
  EXPECT_EQ(ownerOfId(2999), 2);
  EXPECT_EQ(ownerOfId(999), 0);  // room objects
}
