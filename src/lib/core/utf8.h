#pragma once
// UTF-8 checks for texts that come from outside: paths, program output, a
// second start's arguments, SQLite's TEXT values.

#include <string>
#include <string_view>

namespace sorv::text {

// Strict UTF-8: no overlong forms, no UTF-16 surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);

// The text with each maximal invalid sequence replaced by one U+FFFD, as
// browsers decode it.
std::string to_valid_utf8(std::string_view text);

}  // namespace sorv::text
