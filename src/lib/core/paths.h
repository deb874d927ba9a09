#pragma once
// The shell's per-user folders on Linux: roaming data = $XDG_CONFIG_HOME/<id>,
// local data = $XDG_DATA_HOME/<id>, Download = the XDG DOWNLOAD directory.

#include <optional>
#include <string>

#include "core/result.h"

namespace sorv::paths {

std::optional<std::string> home_dir();
std::optional<std::string> roaming_data_dir(const std::string& identifier);
std::optional<std::string> local_data_dir(const std::string& identifier);
std::optional<std::string> download_dir();
// $XDG_RUNTIME_DIR, else a per-user folder; for the single-instance guard.
std::optional<std::string> runtime_dir(const std::string& identifier);

// Creates the folder and its missing parents; folders made here are owner-only (0700).
Result<void> ensure_private_dir(const std::string& path);

// The Download folder, created with its missing parents when it is not there.
// It is the user's own folder that file managers show, so folders made here
// get the usual 0755 rather than owner-only.
Result<std::string> ensure_download_dir();

}  // namespace sorv::paths
