#pragma once
// The hand-over message of a second start, as pure functions: the text that
// the second copy sends (working directory, "|", its arguments joined with "|",
// one NUL byte), the frame it travels in, and how the running copy reads it.
//
// Frame on the guard's socket: data kind (4 bytes, little-endian), data length
// (4 bytes, little-endian, counting the NUL), then the data. The running copy
// answers every frame with the single byte 1.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorv::single_instance {

inline constexpr std::uint32_t kHandoverKind = 0x606;  // 1542
inline constexpr std::size_t kFrameHeaderSize = 8;
// A longer message is no hand-over of ours; the reader refuses it unread.
inline constexpr std::uint32_t kMaxDataLength = 1u << 20;
inline constexpr char kAnswer = 1;

// The guard's lock file and socket, named after the application identifier.
std::string lock_name(std::string_view identifier);      // identifier + "-sim"
std::string endpoint_name(std::string_view identifier);  // identifier + "-sic"

// The hand-over data, NUL included. A working directory that could not be read
// or is not valid UTF-8 travels as an empty text.
std::string handover_data(const std::optional<std::string>& cwd, const std::vector<std::string>& args);

std::string frame(std::uint32_t kind, std::string_view data);

struct FrameHeader {
  std::uint32_t kind = 0;
  std::uint32_t length = 0;
};
FrameHeader read_header(const unsigned char (&bytes)[kFrameHeaderSize]);

struct Handover {
  std::string cwd;
  std::vector<std::string> args;
};
// Reads up to the first NUL, replaces invalid UTF-8 and splits at every "|":
// the first piece is the working directory, the rest are the arguments.
Handover parse_handover(std::string_view data);

}  // namespace sorv::single_instance
