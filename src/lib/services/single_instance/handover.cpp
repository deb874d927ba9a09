#include "services/single_instance/handover.h"

namespace sorv::single_instance {
namespace {

// Length of the valid sequence at text[i], or 0 with `bad` set to the length
// of the maximal invalid prefix (at least 1) to replace.
std::size_t sequence_length(std::string_view text, std::size_t i, std::size_t& bad) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b0 = byte(i);
  bad = 1;
  if (b0 < 0x80) return 1;
  std::size_t need = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 3;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  for (std::size_t k = 1; k < need; ++k) {
    if (i + k >= text.size()) {
      bad = k;
      return 0;
    }
    unsigned char b = byte(i + k);
    unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
    if (b < min || b > max) {
      bad = k;
      return 0;
    }
  }
  return need;
}

void put_le32(std::string& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

}  // namespace

std::string lock_name(std::string_view identifier) { return std::string(identifier) + "-sim"; }
std::string endpoint_name(std::string_view identifier) { return std::string(identifier) + "-sic"; }

bool is_valid_utf8(std::string_view text) {
  std::size_t bad = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = sequence_length(text, i, bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string to_valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t bad = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = sequence_length(text, i, bad);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      i += bad;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string handover_data(const std::optional<std::string>& cwd, const std::vector<std::string>& args) {
  std::string data = cwd && is_valid_utf8(*cwd) ? *cwd : std::string();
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
  std::string text = to_valid_utf8(data.substr(0, data.find('\0')));
  Handover h;
  std::size_t start = 0;
  bool first = true;
  for (;;) {
    std::size_t bar = text.find('|', start);
    std::string piece = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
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
