/*
 * Builds and reads the bytes of a second start's hand-over. The second copy makes its message with
 * handover_data and frame; the running copy's listener decodes the first eight bytes with
 * read_header and the data with parse_handover. Both header integers are little-endian whatever
 * the host's byte order, since put_le32 and read_header work byte by byte.
 */
#include "services/single_instance/handover.h"

#include "core/utf8.h"

namespace sorv::single_instance {
namespace {

// 0x606 gives the bytes 06 06 00 00.
void put_le32(std::string& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

}  // namespace

std::string lock_name(std::string_view identifier) { return std::string(identifier) + "-sim"; }
std::string endpoint_name(std::string_view identifier) { return std::string(identifier) + "-sic"; }

std::string handover_data(const std::optional<std::string>& cwd, const std::vector<std::string>& args) {
  // cwd "/w" with args {"app", "-x"} gives "/w|app|-x" plus NUL, 10 bytes. Nothing is escaped, so
  // an argument containing "|" comes back from parse_handover as two.
  std::string data = cwd && text::is_valid_utf8(*cwd) ? *cwd : std::string();
  data += '|';
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) data += '|';
    data += args[i];
  }
  data += '\0';
  return data;
}

std::string frame(std::uint32_t kind, std::string_view data) {
  std::string out;
  out.reserve(kFrameHeaderSize + data.size());
  put_le32(out, kind);
  // The length is taken as 32 bits.
  put_le32(out, static_cast<std::uint32_t>(data.size()));
  out.append(data);
  return out;
}

FrameHeader read_header(const unsigned char (&bytes)[kFrameHeaderSize]) {
  auto le32 = [&](int at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
  };
  return FrameHeader{le32(0), le32(4)};
}

Handover parse_handover(std::string_view data) {
  // Bytes after the first NUL are ignored; with no NUL the whole data is read.
  const std::string valid = text::to_valid_utf8(data.substr(0, data.find('\0')));
  Handover h;
  std::size_t start = 0;
  bool first = true;
  for (;;) {
    std::size_t bar = valid.find('|', start);
    std::string piece = valid.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    // Empty data gives cwd "" and no arguments; "/w|" gives cwd "/w" and one empty argument.
    if (first)
      h.cwd = std::move(piece);
    else
      h.args.push_back(std::move(piece));
    first = false;
    if (bar == std::string::npos) return h;
    start = bar + 1;
  }
}

}  // namespace sorv::single_instance
