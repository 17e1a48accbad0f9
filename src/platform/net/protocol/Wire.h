#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "platform/net/protocol/Value.h"

namespace platform::net::protocol {

// Appends little-endian fields to a caller-owned buffer (reused between messages, so
// encoding allocates nothing once the buffer has grown).
class Writer {
 public:
  explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}

  void u8(std::uint8_t v) { out_.push_back(v); }
  void boolean(bool v) { out_.push_back(v ? 1 : 0); }
  void u16(std::uint16_t v);
  void u32(std::uint32_t v);
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void f32(float v);
  void f64(double v);
  // Texts longer than maxLength are cut (the reader would refuse them).
  void text(std::string_view s, std::size_t maxLength);
  void vec3(const glm::vec3& v);
  void quat(const glm::quat& q);
  void value(const Value& v);
  void bytes(std::span<const std::uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }

  std::size_t size() const { return out_.size(); }
  std::vector<std::uint8_t>& buffer() { return out_; }

 private:
  std::vector<std::uint8_t>& out_;
};

// Bounds-checked reader. Every read fails (returns false and stays failed) rather than
// reading past the end; texts are views into the input, so reading allocates nothing.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}

  // The fixed-size reads are here, inline: the relay reads every record of every batch.
  bool u8(std::uint8_t& v) {
    if (!need(1)) return false;
    v = in_[pos_++];
    return true;
  }
  bool boolean(bool& v) {  // only 0 and 1 are accepted
    std::uint8_t b = 0;
    if (!u8(b)) return false;
    if (b > 1) return fail();
    v = b == 1;
    return true;
  }
  bool u16(std::uint16_t& v) {
    if (!need(2)) return false;
    v = static_cast<std::uint16_t>(in_[pos_] | (in_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
  }
  bool u32(std::uint32_t& v) {
    if (!need(4)) return false;
    v = static_cast<std::uint32_t>(in_[pos_]) | static_cast<std::uint32_t>(in_[pos_ + 1]) << 8 |
        static_cast<std::uint32_t>(in_[pos_ + 2]) << 16 | static_cast<std::uint32_t>(in_[pos_ + 3]) << 24;
    pos_ += 4;
    return true;
  }
  bool i32(std::int32_t& v) {
    std::uint32_t u = 0;
    if (!u32(u)) return false;
    v = static_cast<std::int32_t>(u);
    return true;
  }
  bool f32(float& v) {  // non-finite values are refused
    std::uint32_t u = 0;
    if (!u32(u)) return false;
    std::memcpy(&v, &u, sizeof v);  // std::bit_cast is missing from some standard libraries
    if (!std::isfinite(v)) return fail();
    return true;
  }
  bool f64(double& v) {  // non-finite values are refused
    if (!need(8)) return false;
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(in_[pos_ + i]) << (8 * i);
    pos_ += 8;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) return fail();
    return true;
  }
  bool text(std::string_view& s, std::size_t maxLength);
  bool vec3(glm::vec3& v) { return f32(v.x) && f32(v.y) && f32(v.z); }
  bool quat(glm::quat& q) { return f32(q.x) && f32(q.y) && f32(q.z) && f32(q.w); }
  bool value(Value& v);
  // Checks one value without materialising it.
  bool skipValue();

  bool ok() const { return ok_; }
  bool atEnd() const { return ok_ && pos_ == in_.size(); }
  std::size_t position() const { return pos_; }
  std::span<const std::uint8_t> rest() const { return in_.subspan(pos_); }
  std::span<const std::uint8_t> slice(std::size_t from, std::size_t to) const {
    return in_.subspan(from, to - from);
  }
  bool fail() {
    ok_ = false;
    return false;
  }

 private:
  bool need(std::size_t n) {
    if (!ok_ || in_.size() - pos_ < n) return fail();
    return true;
  }

  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// A printable name: 1..maxLength bytes of valid UTF-8 with no control characters (C0, DEL,
// C1) and no bidirectional formatting characters (marks, embeddings, overrides, isolates).
bool isValidName(std::string_view s, std::size_t maxLength, bool allowEmpty = false);

}  // namespace platform::net::protocol
