#pragma once
// Fault points for tests. Only the test executable (sorv-faulty) reads the
// environment; the shipped program links faults_off.cpp, where every answer is
// "no", so a user can never reach these roads by accident.

#include <string_view>

namespace sorv::faults {

// True when this is the test executable and SORV_TEST_FAULT names `point`
// (a comma-separated list), e.g. SORV_TEST_FAULT=context-panic.
bool requested(std::string_view point);
// True only in the test executable.
bool test_build();

}  // namespace sorv::faults
