#pragma once
// Builds the application context on a thread of its own with an 8 MiB stack,
// as start-up requires, and waits for it. Every failure ends the process with
// exit code 101 and its message on the standard error stream.

#include <cstddef>

#include "config/context.h"

namespace sorv {

inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;
// Linux keeps thread names to 15 bytes.
inline constexpr const char* kContextThreadName = "ctx creation";

config::ShellContext create_context_on_thread(config::AssetTable assets);

}  // namespace sorv
