/*
 * Finds the per-user folders on Linux and creates them on demand. Each base folder comes from an
 * XDG variable when it holds an absolute path. Otherwise it is a fixed subfolder of the home
 * folder, which comes from HOME or the password database, and when no home is found the callers
 * get nothing. The Download folder is read from user-dirs.dirs under the config base, and the
 * runtime folder falls back to a checked folder under /tmp. ensure_dir creates a path one
 * component at a time with a chosen mode.
 */
#include "core/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

#include "core/text.h"

namespace sorv::paths {
namespace {

// An XDG variable counts only when it holds an absolute path; relative values
// are to be ignored.
std::optional<std::string> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::string(value);
}

std::optional<std::string> xdg_base(const char* variable, const char* fallback_under_home) {
  if (auto v = absolute_env(variable)) return v;
  auto home = home_dir();
  if (!home) return std::nullopt;
  return *home + "/" + fallback_under_home;
}

// White space around a line of user-dirs.dirs, a CR of a DOS line end included.
constexpr std::string_view kLineSpace = " \t\r";

// Reads one entry of user-dirs.dirs: NAME="$HOME/sub" or NAME="/absolute".
std::optional<std::string> user_dir(const std::string& config_home, std::string_view name,
                                    const std::string& home) {
  std::ifstream in(config_home + "/user-dirs.dirs");
  std::string line;
  std::optional<std::string> found;
  // Every line is read, so a later matching entry overrides an earlier one. A file that cannot be
  // opened just ends the loop with nothing found.
  while (std::getline(in, line)) {
    std::string t(text::trim(line, kLineSpace));
    if (t.empty() || t[0] == '#') continue;
    auto eq = t.find('=');
    if (eq == std::string::npos || text::trim(std::string_view(t).substr(0, eq), kLineSpace) != name)
      continue;
    std::string value(text::trim(std::string_view(t).substr(eq + 1), kLineSpace));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    // $HOME counts only as a whole word: "$HOME/Downloads" becomes home + "/Downloads", "$HOMEX"
    // is ignored, and any other relative value is skipped.
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/'))
      found = home + value.substr(5);
    else if (!value.empty() && value[0] == '/')
      found = value;
  }
  while (found && found->size() > 1 && found->back() == '/') found->pop_back();
  return found;
}

Result<void> ensure_dir(const std::string& path, mode_t mode) {
  if (path.empty()) return make_error("failed to create directory: empty path");
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    // Visits each prefix that ends before a slash, then the whole path: "/a/b" tries "/a" and then
    // "/a/b". EEXIST passes even for a file, so the stat below is what catches a final path that
    // is not a folder.
    pos = path.find('/', pos + 1);
    std::string prefix = path.substr(0, pos);
    if (prefix.empty() || prefix == "/") continue;
    if (mkdir(prefix.c_str(), mode) == 0 || errno == EEXIST) continue;
    return make_error("failed to create directory " + prefix + ": " + std::strerror(errno));
  }
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return make_error("failed to create directory " + path + ": not a directory");
  return ok();
}

}  // namespace

std::optional<std::string> home_dir() {
  if (auto h = absolute_env("HOME")) return h;
  // The 16384-byte buffer holds the password entry's strings. If getpwuid_r fails, a too small
  // buffer included, no home is returned.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* result = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || result == nullptr ||
      result->pw_dir == nullptr || result->pw_dir[0] != '/')
    return std::nullopt;
  return std::string(result->pw_dir);
}

std::optional<std::string> roaming_data_dir(const std::string& identifier) {
  auto base = xdg_base("XDG_CONFIG_HOME", ".config");
  if (!base) return std::nullopt;
  return *base + "/" + identifier;
}

std::optional<std::string> local_data_dir(const std::string& identifier) {
  auto base = xdg_base("XDG_DATA_HOME", ".local/share");
  if (!base) return std::nullopt;
  return *base + "/" + identifier;
}

std::optional<std::string> download_dir() {
  auto home = home_dir();
  auto config_home = xdg_base("XDG_CONFIG_HOME", ".config");
  if (!home || !config_home) return std::nullopt;
  if (auto dir = user_dir(*config_home, "XDG_DOWNLOAD_DIR", *home)) return dir;
  return *home + "/Downloads";
}

std::optional<std::string> runtime_dir(const std::string& identifier) {
  if (auto dir = absolute_env("XDG_RUNTIME_DIR")) {
    struct stat st {};
    if (stat(dir->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return dir;
  }
  // Without a runtime folder the guard lives in a per-user folder under /tmp.
  // Anyone may create that name first, so it is only used when it is a real
  // folder of ours that nobody else can enter.
  std::string dir = "/tmp/" + identifier + "-" + std::to_string(getuid());
  // EEXIST is accepted because the lstat below decides whether an existing entry may be used.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  struct stat st {};
  // lstat does not follow a symbolic link, so a link placed at this name is rejected as not a
  // folder.
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
      (st.st_mode & 077) != 0)
    return std::nullopt;
  return dir;
}

Result<void> ensure_private_dir(const std::string& path) { return ensure_dir(path, 0700); }

Result<std::string> ensure_download_dir() {
  auto dir = download_dir();
  if (!dir) return make_error("the Download folder has no location: HOME is not set");
  if (auto made = ensure_dir(*dir, 0755); !made) return made.error();
  return *dir;
}

}  // namespace sorv::paths
