#pragma once
// Unrecoverable errors of the shell: the message goes to the standard error
// stream and the process ends at once with exit code 101.

#include <string_view>

namespace sorv {

inline constexpr int kUnrecoverableExitCode = 101;

[[noreturn]] void die_unrecoverable(std::string_view message);

}  // namespace sorv
