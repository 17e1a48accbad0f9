// A hostile or broken server: whatever the decoder accepts must decode fully, value by value.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/net/protocol/Messages.h"

using namespace platform::net::protocol;

// Decodes the input as one server message, then reads through the argument or record bytes of
// relayed messages. Refused input ends early; accepted input must match its own counts exactly, or
// the trap reports a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ServerMessage m;
  if (!decodeServerMessage(std::span<const std::uint8_t>(data, size), m)) return 0;
  Value v;
  if (m.type == MsgType::RpcRelay) {
    Reader r(m.rpc.args);
    for (std::size_t i = 0; i < m.rpc.argCount; ++i) {
      if (!r.value(v)) __builtin_trap();
    }
    if (!r.atEnd()) __builtin_trap();
  } else if (m.type == MsgType::StreamRelay) {
    Reader r(m.stream.records);
    for (std::size_t i = 0; i < m.stream.recordCount; ++i) {
      std::int32_t id = 0;
      std::uint8_t count = 0;
      // A record is an id, a count byte and that many values, so a count of 2 must be followed by
      // two readable values.
      if (!(r.i32(id) && r.u8(count))) __builtin_trap();
      for (std::size_t k = 0; k < count; ++k) {
        if (!r.value(v)) __builtin_trap();
      }
    }
    if (!r.atEnd()) __builtin_trap();
  }
  return 0;
}
