#pragma once
// Unix shell glob patterns: "*" any run of characters, "?" any one character,
// "[...]" one character of a set ("[!...]" inverts it, "a-z" ranges), every
// other character itself. A pattern always matches the whole text.

#include <string>
#include <string_view>

namespace sorv::bridge {

struct GlobOptions {
  // Compare ASCII letters without regard to case (other bytes compare exactly).
  bool ignore_ascii_case = false;
  // "*", "?" and "[...]" never match a separator, so a pattern cannot reach
  // below the folders that it spells out.
  bool literal_separator = false;
  // "/" in the pattern also matches "\" in the text (and "\" counts as a
  // separator for literal_separator). Only for texts that use both separators.
  bool backslash_is_separator = false;
};

bool glob_match(std::string_view pattern, std::string_view text, const GlobOptions& options = {});

// The pattern that matches exactly `text`: glob characters are wrapped in
// brackets, so a folder whose name holds "*" or "[" stays literal.
std::string glob_escape(std::string_view text);

}  // namespace sorv::bridge
