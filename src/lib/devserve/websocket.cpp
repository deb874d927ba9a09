/*
 * Implements the server's side of the WebSocket handshake and frames. accept_key appends the
 * handshake's fixed string to the client's key, hashes it with sha1 and encodes the 20-byte digest
 * with base64. read_frame takes one masked client frame from a SocketReader, and frame_bytes
 * builds the unmasked frame the server writes. The functions share no state.
 */
#include "devserve/websocket.h"

#include <array>

namespace sorv::devserve::websocket {
namespace {

constexpr std::string_view kHandshakeGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// Callers pass only 1, 5 and 30, so neither shift is 32 bits wide.
std::uint32_t rotate(std::uint32_t v, int bits) { return (v << bits) | (v >> (32 - bits)); }

}  // namespace

std::string sha1(std::string_view data) {
  std::uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  std::string message(data);
  const std::uint64_t bits = static_cast<std::uint64_t>(data.size()) * 8;
  // Padding: one 0x80 byte, zeros until the size is 8 short of a multiple of 64, then the bit
  // count big-endian. A 3-byte input becomes one 64-byte block whose last byte is 24.
  message += static_cast<char>(0x80);
  while (message.size() % 64 != 56) message += '\0';
  for (int i = 7; i >= 0; --i) message += static_cast<char>((bits >> (i * 8)) & 0xFF);
  for (std::size_t block = 0; block < message.size(); block += 64) {
    std::array<std::uint32_t, 80> w{};
    for (int i = 0; i < 16; ++i) {
      const auto* p = reinterpret_cast<const unsigned char*>(message.data() + block + i * 4);
      w[i] = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
    }
    // Widens the block's 16 big-endian words to the 80 that the rounds consume.
    for (int i = 16; i < 80; ++i) w[i] = rotate(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
      std::uint32_t f, k;
      if (i < 20) {
        f = (b & c) | (~b & d), k = 0x5A827999;
      } else if (i < 40) {
        f = b ^ c ^ d, k = 0x6ED9EBA1;
      } else if (i < 60) {
        f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
      } else {
        f = b ^ c ^ d, k = 0xCA62C1D6;
      }
      const std::uint32_t t = rotate(a, 5) + f + e + k + w[i];
      e = d, d = c, c = rotate(b, 30), b = a, a = t;
    }
    // Each block's result is added onto the running state, so blocks must be processed in order.
    h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
  }
  std::string digest;
  // The digest is the five state words, each written big-endian: 20 bytes.
  for (std::uint32_t v : h)
    for (int i = 3; i >= 0; --i) digest += static_cast<char>((v >> (i * 8)) & 0xFF);
  return digest;
}

std::string base64(std::string_view data) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Each whole group of three bytes gives four characters; the condition stops before a group that
  // would run past the end.
  for (; i + 2 < data.size(); i += 3) {
    const std::uint32_t v = (std::uint32_t{static_cast<unsigned char>(data[i])} << 16) |
                            (std::uint32_t{static_cast<unsigned char>(data[i + 1])} << 8) |
                            static_cast<unsigned char>(data[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One leftover byte gives two characters and "==", two give three and "=": "M" encodes as
  // "TQ==".
  if (i < data.size()) {
    std::uint32_t v = std::uint32_t{static_cast<unsigned char>(data[i])} << 16;
    if (i + 1 < data.size()) v |= std::uint32_t{static_cast<unsigned char>(data[i + 1])} << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < data.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string accept_key(std::string_view client_key) {
  return base64(sha1(std::string(client_key) + std::string(kHandshakeGuid)));
}

ReadStatus read_frame(SocketReader& reader, Frame& frame, std::size_t max_payload) {
  bridge::Bytes head;
  // The first two bytes hold FIN, the reserved bits, the opcode, the mask bit and a 7-bit length.
  if (auto s = reader.read_exact(2, head); s != ReadStatus::Ok) return s;
  frame.fin = (head[0] & 0x80) != 0;
  frame.opcode = head[0] & 0x0F;
  const bool masked = (head[1] & 0x80) != 0;
  std::uint64_t length = head[1] & 0x7F;
  if ((head[0] & 0x70) != 0 || !masked) return ReadStatus::Bad;  // no extensions; clients must mask
  const bool control = (frame.opcode & 0x08) != 0;
  // Control opcodes (8, 9, 10) have bit 3 set, and they must arrive whole and carry at most 125
  // bytes.
  if (control && (!frame.fin || length > 125)) return ReadStatus::Bad;
  // A length of 126 means a 16-bit length follows, 127 a 64-bit one, both big-endian.
  if (length >= 126) {
    bridge::Bytes extended;
    const std::size_t size = length == 126 ? 2 : 8;
    if (auto s = reader.read_exact(size, extended); s != ReadStatus::Ok)
      return s == ReadStatus::Closed ? ReadStatus::Bad : s;
    length = 0;
    for (std::uint8_t byte : extended) length = (length << 8) | byte;
  }
  // Checked before the payload is read, so an announced huge length is never buffered.
  if (length > max_payload) return ReadStatus::TooLarge;
  bridge::Bytes mask_and_payload;
  if (auto s = reader.read_exact(4 + static_cast<std::size_t>(length), mask_and_payload); s != ReadStatus::Ok)
    return s == ReadStatus::Closed ? ReadStatus::Bad : s;
  frame.payload.resize(static_cast<std::size_t>(length));
  for (std::size_t i = 0; i < frame.payload.size(); ++i)
    frame.payload[i] = static_cast<char>(mask_and_payload[4 + i] ^ mask_and_payload[i & 3]);
  return ReadStatus::Ok;
}

std::string frame_bytes(std::uint8_t opcode, std::string_view payload) {
  std::string out;
  out.reserve(payload.size() + 10);
  // FIN is always set, so each call yields one complete frame.
  out += static_cast<char>(0x80 | opcode);
  // The mask bit stays clear. A 300-byte payload takes the middle form: 126, then 0x01 and 0x2C.
  if (payload.size() < 126) {
    out += static_cast<char>(payload.size());
  } else if (payload.size() <= 0xFFFF) {
    out += static_cast<char>(126);
    out += static_cast<char>((payload.size() >> 8) & 0xFF);
    out += static_cast<char>(payload.size() & 0xFF);
  } else {
    out += static_cast<char>(127);
    for (int i = 7; i >= 0; --i)
      out += static_cast<char>((static_cast<std::uint64_t>(payload.size()) >> (i * 8)) & 0xFF);
  }
  out.append(payload);
  return out;
}

}  // namespace sorv::devserve::websocket
