#include "services/fs/write_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "core/utf8.h"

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

Error open_failed(const std::string& path, int code) {
  return make_error("failed to open file at path: " + path + " with error: " + os_error_text(code));
}

Error write_failed(const std::string& path, int code) {
  return make_error("failed to write bytes to file at path: " + path + " with error: " + os_error_text(code));
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closing reports the write-back errors that some file systems keep until then.
  int close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc != 0 && errno != EINTR ? errno : 0;
  }

 private:
  int fd_;
};

// The folder that the scope admitted. Its last part is opened without
// following a link, and the descriptor must name the very folder that was
// checked: a folder swapped for a link (anywhere in its path) since the check
// is not written into.
Result<int> open_checked_folder(const std::string& folder, const std::string& path) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return open_failed(path, errno);
  std::string opened(PATH_MAX, '\0');
  ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), opened.data(), opened.size());
  if (n < 0 || std::string_view(opened.data(), static_cast<std::size_t>(n)) != folder) {
    ::close(fd);
    return open_failed(path, ELOOP);
  }
  return fd;
}

Result<void> write_all(int fd, const bridge::Bytes& bytes, const std::string& path) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return write_failed(path, errno);
    done += static_cast<std::size_t>(n);
  }
  return ok();
}

// A new file with a name of its own beside the target: hidden, and of fixed
// length, so that it fits wherever the target's name fits.
Result<std::string> create_temporary(int folder, unsigned mode, int& fd, const std::string& path) {
  for (int attempt = 0; attempt < 64; ++attempt) {
    unsigned char random[6];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) continue;
    char name[32];
    std::snprintf(name, sizeof name, ".sorv-write-%02x%02x%02x%02x%02x%02x", random[0], random[1], random[2],
                  random[3], random[4], random[5]);
    fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return std::string(name);
    if (errno != EEXIST) return open_failed(path, errno);
  }
  return open_failed(path, EEXIST);
}

// Puts the finished temporary file in the target's place, replacing what is
// there, or only when nothing is (createNew).
int move_into_place(int folder, const std::string& temporary, const std::string& name, bool only_new) {
  if (!only_new) return ::renameat(folder, temporary.c_str(), folder, name.c_str()) == 0 ? 0 : errno;
  if (::renameat2(folder, temporary.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the no-replace rename: a hard link fails in the same way on an existing name.
  if (::linkat(folder, temporary.c_str(), folder, name.c_str(), 0) != 0) return errno;
  ::unlinkat(folder, temporary.c_str(), 0);
  return 0;
}

// The whole file is written beside the target and renamed over it only once
// it is complete and on disk, so a failure or a kill part-way leaves the old
// file as it was.
Result<void> replace_whole(int folder, const std::string& name, const std::string& path,
                           const bridge::Bytes& bytes, const WriteOptions& options) {
  struct stat existing {};
  const bool exists = ::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) return open_failed(path, errno);
  if (exists && S_ISDIR(existing.st_mode)) return open_failed(path, EISDIR);
  if (exists && options.create_new) return open_failed(path, EEXIST);
  if (!exists && !options.create && !options.create_new) return open_failed(path, ENOENT);

  int fd = -1;
  auto temporary = create_temporary(folder, options.mode.value_or(0666), fd, path);
  if (!temporary) return temporary.error();
  Descriptor file(fd);
  auto fail = [&](Error error) -> Result<void> {
    ::unlinkat(folder, temporary.value().c_str(), 0);
    return error;
  };
  // A replaced file keeps its permissions, as it would if it were rewritten in place.
  if (exists && S_ISREG(existing.st_mode) && ::fchmod(file.get(), existing.st_mode & 0777) != 0)
    return fail(write_failed(path, errno));
  if (auto written = write_all(file.get(), bytes, path); !written) return fail(written.error());
  if (::fsync(file.get()) != 0) return fail(write_failed(path, errno));
  if (int code = file.close(); code != 0) return fail(write_failed(path, code));
  if (int code = move_into_place(folder, temporary.value(), name, options.create_new); code != 0)
    return fail(code == EEXIST ? open_failed(path, code) : write_failed(path, code));
  ::fsync(folder);  // the rename itself on disk; a folder that cannot be synced still holds the file
  return ok();
}

Result<void> append_to(int folder, const std::string& name, const std::string& path,
                       const bridge::Bytes& bytes, const WriteOptions& options) {
  const int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | (options.create ? O_CREAT : 0);
  Descriptor file(::openat(folder, name.c_str(), flags, options.mode.value_or(0666)));
  if (file.get() < 0) return open_failed(path, errno);
  if (auto written = write_all(file.get(), bytes, path); !written) return written;
  if (int code = file.close(); code != 0) return write_failed(path, code);
  return ok();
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
    options.mode = static_cast<unsigned>(parsed["mode"].get<std::int64_t>() & 0777);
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
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash + 1 == path.size()) return open_failed(path, EISDIR);
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = path.substr(slash + 1);
  auto opened = open_checked_folder(folder, path);
  if (!opened) return opened.error();
  Descriptor dir(opened.value());
  if (options.append && !options.create_new) return append_to(dir.get(), name, path, bytes, options);
  return replace_whole(dir.get(), name, path, bytes, options);
}

}  // namespace sorv::fs
