#pragma once
// Replacing a small file whole, so that a crash, a kill or a full disk leaves
// either the old content or the new one, never a torn or empty file: the new
// content goes to a temporary file in the same folder, reaches the disk, and
// then takes the old file's name in one rename.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace sorv::files {

struct AtomicWriteHooks {
  // Runs after the temporary file is complete and before it is renamed; lets
  // a test stop the writer at the worst moment.
  std::function<void()> before_rename;
};

// The file is created owner-only (0600): these files hold sign-in tokens.
Result<void> write_file_atomically(const std::string& path, std::string_view contents,
                                   const AtomicWriteHooks& hooks = {});

// The whole file, or nothing when it cannot be read.
std::optional<std::string> read_whole_file(const std::string& path);

}  // namespace sorv::files
