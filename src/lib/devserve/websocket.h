#pragma once
// The WebSocket protocol (RFC 6455) as far as the development server's bridge
// socket needs it: the opening handshake's accept key, and frames in both
// directions (the client's masked, the server's not).

#include <cstdint>
#include <string>
#include <string_view>

#include "devserve/http_io.h"

namespace sorv::devserve::websocket {

enum Opcode : std::uint8_t { kContinuation = 0, kText = 1, kBinary = 2, kClose = 8, kPing = 9, kPong = 10 };

struct Frame {
  bool fin = true;
  std::uint8_t opcode = kText;
  std::string payload;
};

// Sec-WebSocket-Accept for the client's Sec-WebSocket-Key.
std::string accept_key(std::string_view client_key);

// Reads one frame from a client: unmasked frames, reserved bits, control
// frames that are fragmented or longer than 125 bytes, and payloads above
// `max_payload` are Bad or TooLarge.
ReadStatus read_frame(SocketReader& reader, Frame& frame, std::size_t max_payload);

// A whole, unmasked frame as the server sends it.
std::string frame_bytes(std::uint8_t opcode, std::string_view payload);

// SHA-1 and Base64, for the accept key.
std::string sha1(std::string_view data);
std::string base64(std::string_view data);

}  // namespace sorv::devserve::websocket
