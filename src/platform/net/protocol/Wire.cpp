/*
 * Turns typed values into little-endian bytes and back, and checks names. Writer builds larger
 * fields from smaller ones, so a tagged value is one tag byte followed by the encoding of its
 * type. Reader mirrors this field by field: the position moves only after a length check, and a
 * failure sticks, so callers can chain reads and stop at the first false. Both sides have to
 * change together, since only the tag and a text's length prefix tell where a value ends.
 */
#include "platform/net/protocol/Wire.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/net/protocol/Limits.h"

namespace platform::net::protocol {

// The case numbers are positions in the Value variant, not wire tags: index 0 gives Int32, whose
// tag is 1. Reordering the variant without changing this switch and Writer::value would send
// values under the wrong tag.
ValueType typeOf(const Value& value) {
  switch (value.index()) {
    case 0:
      return ValueType::Int32;
    case 1:
      return ValueType::Bool;
    case 2:
      return ValueType::Float;
    case 3:
      return ValueType::Double;
    case 4:
      return ValueType::Text;
    case 5:
      return ValueType::Vec3;
    default:
      return ValueType::Quat;
  }
}

const char* toString(ValueType type) {
  switch (type) {
    case ValueType::Int32:
      return "int32";
    case ValueType::Bool:
      return "bool";
    case ValueType::Float:
      return "float";
    case ValueType::Double:
      return "double";
    case ValueType::Text:
      return "text";
    case ValueType::Vec3:
      return "Vec3";
    case ValueType::Quat:
      return "Quat";
  }
  // Reached only for a number outside the enum, such as one cast straight from a byte.
  return "unknown";
}

const char* toString(DisconnectReason reason) {
  switch (reason) {
    case DisconnectReason::None:
      return "closed";
    case DisconnectReason::ProtocolError:
      return "malformed or unexpected message";
    case DisconnectReason::VersionMismatch:
      return "protocol version mismatch";
    case DisconnectReason::RateLimited:
      return "too many messages";
    case DisconnectReason::TooManyConnections:
      return "too many connections from this address";
    case DisconnectReason::ServerFull:
      return "server full";
    case DisconnectReason::HelloTimeout:
      return "no greeting in time";
    case DisconnectReason::ServerShutdown:
      return "server shut down";
    case DisconnectReason::Redirect:
      return "redirected";
    case DisconnectReason::ClientLeft:
      return "client disconnected";
    case DisconnectReason::Timeout:
      return "timed out";
    case DisconnectReason::QueueOverflow:
      return "too much data waiting for this client";
    case DisconnectReason::InvalidUserName:
      return "the user name is not valid text";
  }
  return "unknown";
}

void Writer::u16(std::uint16_t v) {
  out_.push_back(static_cast<std::uint8_t>(v));
  out_.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Lowest byte first: 0x01020304 is appended as 04 03 02 01, the order Reader::u32 puts back
// together.
void Writer::u32(std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A NaN or infinity is written like any other number, but Reader::f32 refuses it, so callers have
// to pass finite values.
void Writer::f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }

void Writer::f64(double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  for (int i = 0; i < 8; ++i) out_.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

void Writer::text(std::string_view s, std::size_t maxLength) {
  if (s.size() > maxLength) s = s.substr(0, maxLength);
  // The prefix has 16 bits, so maxLength must not exceed 65535; above that the length could wrap
  // while all the bytes are still appended.
  u16(static_cast<std::uint16_t>(s.size()));
  out_.insert(out_.end(), s.begin(), s.end());
}

void Writer::vec3(const glm::vec3& v) {
  f32(v.x);
  f32(v.y);
  f32(v.z);
}

// The wire order is x, y, z, w, with w last, although glm's constructor takes it first.
void Writer::quat(const glm::quat& q) {
  f32(q.x);
  f32(q.y);
  f32(q.z);
  f32(q.w);
}

void Writer::value(const Value& v) {
  u8(static_cast<std::uint8_t>(typeOf(v)));
  switch (v.index()) {
    case 0:
      i32(std::get<0>(v));
      break;
    case 1:
      boolean(std::get<1>(v));
      break;
    case 2:
      f32(std::get<2>(v));
      break;
    case 3:
      f64(std::get<3>(v));
      break;
    case 4:
      text(std::get<4>(v), kMaxTextLength);
      break;
    case 5:
      vec3(std::get<5>(v));
      break;
    default:
      quat(std::get<6>(v));
      break;
  }
}

bool Reader::text(std::string_view& s, std::size_t maxLength) {
  std::uint16_t len = 0;
  if (!u16(len)) return false;
  // The prefix is already consumed here, so need() compares len with the bytes after it: a prefix
  // of 10 with 4 bytes left fails before a view is made.
  if (len > maxLength || !need(len)) return fail();
  // The view borrows the input, so the input must outlive it. It has no terminator, and its bytes
  // are not checked as UTF-8 here.
  s = std::string_view(reinterpret_cast<const char*>(in_.data() + pos_), len);
  pos_ += len;
  return true;
}

// Each case reads into a local first, so v keeps its old value when the read fails.
bool Reader::value(Value& v) {
  std::uint8_t tag = 0;
  if (!u8(tag)) return false;
  // An unknown tag matches no case and ends at fail() below; the cast is well defined for any byte
  // because the enum's underlying type is fixed.
  switch (static_cast<ValueType>(tag)) {
    case ValueType::Int32: {
      std::int32_t x;
      if (!i32(x)) return false;
      v = x;
      return true;
    }
    case ValueType::Bool: {
      bool x;
      if (!boolean(x)) return false;
      v = x;
      return true;
    }
    case ValueType::Float: {
      float x;
      if (!f32(x)) return false;
      v = x;
      return true;
    }
    case ValueType::Double: {
      double x;
      if (!f64(x)) return false;
      v = x;
      return true;
    }
    case ValueType::Text: {
      std::string_view s;
      if (!text(s, kMaxTextLength)) return false;
      v = std::string(s);
      return true;
    }
    case ValueType::Vec3: {
      glm::vec3 x;
      if (!vec3(x)) return false;
      v = x;
      return true;
    }
    case ValueType::Quat: {
      glm::quat x;
      if (!quat(x)) return false;
      v = x;
      return true;
    }
  }
  return fail();
}

// Goes through the same typed reads as value(), so a bool of 2, a NaN or an over-long text fails
// here too. A new type needs a case in both.
bool Reader::skipValue() {
  std::uint8_t tag = 0;
  if (!u8(tag)) return false;
  switch (static_cast<ValueType>(tag)) {
    case ValueType::Int32: {
      std::int32_t x;
      return i32(x);
    }
    case ValueType::Bool: {
      bool x;
      return boolean(x);
    }
    case ValueType::Float: {
      float x;
      return f32(x);
    }
    case ValueType::Double: {
      double x;
      return f64(x);
    }
    case ValueType::Text: {
      std::string_view s;
      return text(s, kMaxTextLength);
    }
    case ValueType::Vec3: {
      glm::vec3 x;
      return vec3(x);
    }
    case ValueType::Quat: {
      glm::quat x;
      return quat(x);
    }
  }
  return fail();
}

// Lengths are in bytes, but the walk goes by code point: the lead byte gives the length and the
// top bits, and each continuation byte adds six more. E2 82 AC goes from 0x2 to 0x82 to 0x20AC and
// passes.
bool isValidName(std::string_view s, std::size_t maxLength, bool allowEmpty) {
  if (s.size() > maxLength || (s.empty() && !allowEmpty)) return false;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::uint32_t cp = 0;
    std::size_t length = 0;
    if (b0 < 0x80) {
      cp = b0;
      length = 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      cp = b0 & 0x1Fu;
      length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      cp = b0 & 0x0Fu;
      length = 3;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      cp = b0 & 0x07u;
      length = 4;
    } else {
      return false;  // a continuation byte first, an overlong lead (C0, C1) or past U+10FFFF
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (s.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      // The lead byte alone does not reveal every overlong form: E0 80 AF comes out as 0x2F, which
      // the range test after this loop refuses.
      cp = (cp << 6) | (b & 0x3Fu);
    }
    // Overlong forms, UTF-16 surrogates and code points past the last one.
    if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    // Control characters (C0, DEL, C1) and the characters that reorder text around them.
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return false;
    if (cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
        (cp >= 0x2066 && cp <= 0x2069))
      return false;
    i += length;
  }
  return true;
}

}  // namespace platform::net::protocol
