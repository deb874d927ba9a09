#pragma once
// Starting the system's handler for an address or a folder. A program is
// started directly from an argument list, never through a shell, so nothing
// in an address can become a command.

#include <functional>
#include <string>
#include <vector>

#include "core/result.h"

namespace sorv {

// Starts argv[0] (looked up in PATH) with the rest as its arguments and does
// not wait for it to end.
using Launcher = std::function<Result<void>(const std::vector<std::string>& argv)>;

// The real launcher: posix_spawnp, the child reaped in the background.
Launcher system_launcher();

// The desktop's opener for addresses, files and folders.
inline constexpr const char* kDesktopOpener = "xdg-open";

}  // namespace sorv
