/*
 * Reads SORV_TEST_FAULT anew on every call.
 */
#include <cstdlib>
#include <string>

#include "app/faults.h"

namespace sorv::faults {

bool requested(std::string_view point) {
  const char* raw = std::getenv("SORV_TEST_FAULT");
  if (raw == nullptr) return false;
  std::string_view list(raw);
  // Entries match whole: "build,window" matches "window" but not "win".
  while (!list.empty()) {
    auto comma = list.find(',');
    if (list.substr(0, comma) == point) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace sorv::faults
