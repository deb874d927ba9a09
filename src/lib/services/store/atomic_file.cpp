/*
 * Replaces a file's content through a temporary file in the same folder. Leftover temporaries for
 * the same target are removed first. The new content is written and synced to disk, then renamed
 * over the target, and the folder is synced so that the rename persists. Any failure before or
 * during the rename unlinks the temporary file and returns an error naming the step and the
 * system's error text. read_whole_file reads a file in binary, or gives nothing on failure.
 */
#include "services/store/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace sorv::files {

namespace {

// For "a/b.json" the folder is "a"; a bare name gives "." and "/x" gives "/".
std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

Error failure(const std::string& path, const char* step, int code) {
  return make_error("failed to " + std::string(step) + " " + path + ": " + std::strerror(code));
}

// A write may take fewer bytes than asked, so the loop goes on with the rest; a write interrupted
// by a signal is retried, and any other error returns false with errno left for the caller.
bool write_all(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t written = ::write(fd, contents.data(), contents.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Temporary files of a writer that was killed before its rename.
void remove_leftovers(const std::string& folder, const std::string& prefix) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir)) {
    // Names are gathered first and unlinked only after the folder is closed, so the folder is not
    // changed while it is being read.
    if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0) stale.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  for (const auto& name : stale) ::unlink((folder + "/" + name).c_str());
}

void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be opened is simply not synced; the write has already succeeded.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Result<void> write_file_atomically(const std::string& path, std::string_view contents,
                                   const AtomicWriteHooks& hooks) {
  const std::string folder = folder_of(path);
  const std::string prefix = "." + base_of(path) + ".tmp-";
  remove_leftovers(folder, prefix);
  std::string temp = folder + "/" + prefix + "XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // mkostemp creates the file 0600
  if (fd < 0) return failure(path, "create a temporary file for", errno);
  if (!write_all(fd, contents) || ::fsync(fd) != 0) {
    // errno is saved before close and unlink, which may overwrite it.
    const int code = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return failure(path, "write", code);
  }
  if (::close(fd) != 0) {
    const int code = errno;
    ::unlink(temp.c_str());
    return failure(path, "write", code);
  }
  // The temporary file is complete and on disk here, so stopping now leaves the old file
  // untouched.
  if (hooks.before_rename) hooks.before_rename();
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int code = errno;
    ::unlink(temp.c_str());
    return failure(path, "replace", code);
  }
  // The rename itself must reach the disk, or a crash could bring back the old name.
  sync_folder(folder);
  return ok();
}

std::optional<std::string> read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  // bad() reports a read error; reaching the end of the file is not one.
  if (in.bad()) return std::nullopt;
  return std::move(buffer).str();
}

}  // namespace sorv::files
