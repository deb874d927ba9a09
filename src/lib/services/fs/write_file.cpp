#include "services/fs/write_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "services/fs/utf8.h"

namespace sorv::fs {
namespace {

using nlohmann::json;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool flag(const json& options, const char* key, bool fallback) {
  return options.contains(key) && options[key].is_boolean() ? options[key].get<bool>() : fallback;
}

std::string os_error_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

}  // namespace

WriteOptions parse_write_options(std::string_view header) {
  WriteOptions options;
  json parsed = json::parse(header, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) return options;
  if (parsed.contains("baseDir") && parsed["baseDir"].is_number_integer())
    options.base_dir = parsed["baseDir"];
  options.append = flag(parsed, "append", false);
  options.create = flag(parsed, "create", true);
  options.create_new = flag(parsed, "createNew", false);
  if (parsed.contains("mode") && parsed["mode"].is_number_integer() &&
      parsed["mode"].get<std::int64_t>() >= 0)
    options.mode = static_cast<unsigned>(parsed["mode"].get<std::int64_t>() & 07777);
  return options;
}

Result<std::string> decode_path_header(std::string_view header) {
  std::string out;
  out.reserve(header.size());
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (header[i] == '%' && i + 2 < header.size() && hex_value(header[i + 1]) >= 0 &&
        hex_value(header[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(header[i + 1]) * 16 + hex_value(header[i + 2])));
      i += 2;
    } else {
      out.push_back(header[i]);
    }
  }
  // A NUL would cut the path short at the system call.
  if (!text::is_valid_utf8(out) || out.find('\0') != std::string::npos)
    return make_error("path is not a valid UTF-8");
  return out;
}

Result<bridge::Bytes> body_bytes(const bridge::Payload& body) {
  if (body.is_raw()) return body.raw;
  if (!body.json.is_array()) return make_error("unexpected invoke body");
  bridge::Bytes bytes;
  bytes.reserve(body.json.size());
  for (const auto& value : body.json) {
    if (!value.is_number_integer() || value.get<std::int64_t>() < 0 || value.get<std::int64_t>() > 255)
      return make_error("unexpected invoke body");
    bytes.push_back(static_cast<std::uint8_t>(value.get<std::int64_t>()));
  }
  return bytes;
}

Result<void> write_bytes(const std::string& path, const bridge::Bytes& bytes, const WriteOptions& options) {
  int flags = O_WRONLY | O_CLOEXEC | (options.append ? O_APPEND : O_TRUNC);
  if (options.create || options.create_new) flags |= O_CREAT;
  if (options.create_new) flags |= O_EXCL;
  int fd = ::open(path.c_str(), flags, options.mode.value_or(0666));
  if (fd < 0)
    return make_error("failed to open file at path: " + path + " with error: " + os_error_text(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int code = errno;
      ::close(fd);
      return make_error("failed to write bytes to file at path: " + path +
                        " with error: " + os_error_text(code));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && errno != EINTR)
    return make_error("failed to write bytes to file at path: " + path +
                      " with error: " + os_error_text(errno));
  return ok();
}

}  // namespace sorv::fs
