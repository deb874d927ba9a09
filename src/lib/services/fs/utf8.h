#pragma once
// UTF-8 checks for texts that come from outside (paths, program output).

#include <string>
#include <string_view>

namespace sorv::text {

bool is_valid_utf8(std::string_view text);
// The text with every invalid sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view text);

}  // namespace sorv::text
