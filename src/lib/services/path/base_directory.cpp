/*
 * Maps base directory codes to Linux folders following the XDG conventions. Base folders come from
 * XDG_*_HOME variables with fallbacks below the home folder, user folders such as Music or
 * Pictures from XDG_*_DIR variables or the user-dirs.dirs file, and app folders from the paths
 * helpers keyed by the identifier. Most lookups yield nullopt rather than a guess when their
 * source is missing.
 */
#include "services/path/base_directory.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "core/paths.h"

namespace sorv::path {
namespace {

// An empty variable counts as unset.
std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

// An XDG base folder: the variable when it holds an absolute path, else the
// fallback below the home folder.
std::optional<std::string> xdg_base(const char* variable, const char* fallback) {
  // A relative value is ignored: XDG_CACHE_HOME=cache falls back to $HOME/.cache.
  if (auto value = env(variable); value && value->front() == '/') return value;
  auto home = paths::home_dir();
  if (!home) return std::nullopt;
  return *home + "/" + fallback;
}

std::optional<std::string> executable_folder() {
  std::string buffer(4096, '\0');
  // readlink writes no terminator, so the buffer is cut to the returned length. Example:
  // /usr/bin/app gives /usr/bin, and /app gives /.
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0) return std::nullopt;
  buffer.resize(static_cast<std::size_t>(n));
  auto slash = buffer.rfind('/');
  return slash == 0 ? std::string("/") : buffer.substr(0, slash);
}

std::optional<std::string> below(std::optional<std::string> folder, const std::string& name) {
  if (!folder) return std::nullopt;
  return *folder + "/" + name;
}

}  // namespace

std::optional<std::string> xdg_user_dir(const std::string& name) {
  std::string variable = "XDG_" + name + "_DIR";
  // A variable only counts when it holds an absolute path; otherwise the user-dirs.dirs file
  // decides.
  if (auto value = env(variable.c_str()); value && value->front() == '/') return value;
  auto config = xdg_base("XDG_CONFIG_HOME", ".config");
  auto home = paths::home_dir();
  if (!config || !home) return std::nullopt;
  // A missing file reads as no lines, so the result is nullopt.
  std::ifstream file(*config + "/user-dirs.dirs");
  std::string line;
  while (std::getline(file, line)) {
    // Only a line of the exact form NAME="value" counts, and the first one decides. Example:
    // XDG_MUSIC_DIR="$HOME/Music" gives the home folder plus /Music.
    if (!line.starts_with(variable + "=\"") || line.back() != '"') continue;
    std::string value = line.substr(variable.size() + 2, line.size() - variable.size() - 3);
    if (value.starts_with("$HOME")) value = *home + value.substr(5);
    // A value equal to the home folder means the folder is unset, so it yields nothing.
    if (value.empty() || value.front() != '/' || value == *home) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

std::optional<std::string> resolve_base_directory(std::int64_t code, const std::string& identifier) {
  // A code outside the enumerators matches no case and reaches the nullopt after the switch.
  switch (static_cast<BaseDirectory>(code)) {
    case BaseDirectory::Audio:
      return xdg_user_dir("MUSIC");
    case BaseDirectory::Cache:
      return xdg_base("XDG_CACHE_HOME", ".cache");
    case BaseDirectory::Config:
      return xdg_base("XDG_CONFIG_HOME", ".config");
    case BaseDirectory::Data:
    // Data and LocalData share one folder, as do AppConfig with AppData and AppLocalData with
    // AppCache.
    case BaseDirectory::LocalData:
      return xdg_base("XDG_DATA_HOME", ".local/share");
    case BaseDirectory::Document:
      return xdg_user_dir("DOCUMENTS");
    case BaseDirectory::Download:
      return paths::download_dir();
    case BaseDirectory::Picture:
      return xdg_user_dir("PICTURES");
    case BaseDirectory::Public:
      return xdg_user_dir("PUBLICSHARE");
    case BaseDirectory::Video:
      return xdg_user_dir("VIDEOS");
    case BaseDirectory::Resource:
      return executable_folder();
    case BaseDirectory::Temp:
      // Temp never fails: an unset or empty TMPDIR gives /tmp.
      return env("TMPDIR").value_or("/tmp");
    case BaseDirectory::AppConfig:
    case BaseDirectory::AppData:
      return paths::roaming_data_dir(identifier);
    case BaseDirectory::AppLocalData:
    case BaseDirectory::AppCache:
      return paths::local_data_dir(identifier);
    case BaseDirectory::AppLog:
      return below(paths::local_data_dir(identifier), "logs");
    case BaseDirectory::Desktop:
      return xdg_user_dir("DESKTOP");
    case BaseDirectory::Executable:
      return xdg_base("XDG_BIN_HOME", ".local/bin");
    case BaseDirectory::Font:
      return below(xdg_base("XDG_DATA_HOME", ".local/share"), "fonts");
    case BaseDirectory::Home:
      return paths::home_dir();
    case BaseDirectory::Runtime:
      return env("XDG_RUNTIME_DIR");
    case BaseDirectory::Template:
      return xdg_user_dir("TEMPLATES");
  }
  return std::nullopt;
}

}  // namespace sorv::path
