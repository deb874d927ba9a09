#pragma once
// Semantic versions (MAJOR.MINOR.PATCH[-PRE][+BUILD]) as the product version
// is written.

#include <string>
#include <string_view>

#include "config/context.h"
#include "core/result.h"

namespace sorv::config {

// Parses the whole text strictly: numbers without leading zeros, dot-separated
// non-empty identifiers of [0-9A-Za-z-], numeric pre-release identifiers without
// leading zeros. The error names what is wrong.
Result<SemVer> parse_semver(std::string_view text);

std::string to_string(const SemVer& version);

}  // namespace sorv::config
