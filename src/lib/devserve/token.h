#pragma once
// The development server's bridge token.

#include <string>
#include <string_view>

#include "core/result.h"

namespace sorv::devserve {

// 32 bytes from the kernel's random source, as 64 hexadecimal digits.
Result<std::string> make_bridge_token();

// Compares in time that depends on the lengths only, so the answer times do
// not tell how much of a guess was right.
bool same_token(std::string_view a, std::string_view b);

}  // namespace sorv::devserve
