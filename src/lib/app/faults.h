#pragma once
// Fault points for tests. Only the test executable (sorv-faulty) reads the
// environment; the shipped program links faults_off.cpp, where every answer is
// "no", so a user can never reach these roads by accident.

#include <string_view>

namespace sorv::faults {

// True when this is the test executable and SORV_TEST_FAULT names `point`
// (a comma-separated list), e.g. SORV_TEST_FAULT=context-panic.
bool requested(std::string_view point);

// The start-up failures that tests provoke, one per failure of the start-up.
namespace point {
// The context-creation thread cannot be started.
inline constexpr std::string_view thread_create = "thread-create";
// The context construction ends abnormally.
inline constexpr std::string_view context_panic = "context-panic";
// A service's own set-up fails while the application is built.
inline constexpr std::string_view build = "build";
// Creating the window "main" fails.
inline constexpr std::string_view window = "window";
// The set-up hook fails (the notification-area icon cannot be made).
inline constexpr std::string_view setup = "setup";
// Hiding the window on a close request fails.
inline constexpr std::string_view hide = "hide";
}  // namespace point

}  // namespace sorv::faults
