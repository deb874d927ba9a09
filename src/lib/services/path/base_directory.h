#pragma once
// Folder codes: the numbers by which the page names a well-known folder, as
// `directory` of "plugin:path|resolve_directory" and `baseDir` of
// "plugin:fs|write_file". This table is the one place that gives them meaning.
//
//  1 music          7 Download        13 app config     19 user programs
//  2 cache          8 pictures        14 app data       20 fonts
//  3 config         9 public share    15 app local data 21 home
//  4 data          10 videos          16 app cache      22 runtime
//  5 local data    11 resources       17 app log        23 templates
//  6 documents     12 temporary       18 desktop
//
// The "app" folders are those of the application identifier: app config and
// app data are the roaming data folder, app local data and app cache the
// local data folder, app log its "logs" folder (the same folders that the
// file scope's variables name). Only 7 is sent by the front end.

#include <cstdint>
#include <optional>
#include <string>

namespace sorv::path {

enum class BaseDirectory : std::int64_t {
  Audio = 1,
  Cache,
  Config,
  Data,
  LocalData,
  Document,
  Download,
  Picture,
  Public,
  Video,
  Resource,
  Temp,
  AppConfig,
  AppData,
  AppLocalData,
  AppCache,
  AppLog,
  Desktop,
  Executable,
  Font,
  Home,
  Runtime,
  Template,
};

// The folder that `code` names for this user, or nothing when the code is
// unknown or the system gives the folder no location.
std::optional<std::string> resolve_base_directory(std::int64_t code, const std::string& identifier);

// A folder of $XDG_CONFIG_HOME/user-dirs.dirs, e.g. "DOCUMENTS" for
// XDG_DOCUMENTS_DIR; an environment variable of that name wins.
std::optional<std::string> xdg_user_dir(const std::string& name);

}  // namespace sorv::path
