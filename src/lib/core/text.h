#pragma once
// ASCII letter case and white space for the texts the shell reads by rule
// (schemes, host names, header names, media types, configuration lines):
// never the locale's rules, and only ASCII letters change.

#include <string>
#include <string_view>

namespace sorv::text {

// White space as HTTP's header grammar has it.
inline constexpr std::string_view kHeaderSpace = " \t";
// ASCII white space as the web's standards have it (data: addresses, header
// values that a page hands over).
inline constexpr std::string_view kAsciiSpace = " \t\n\f\r";

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

constexpr bool is_one_of(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// `text` without the characters of `space` at either end.
constexpr std::string_view trim(std::string_view text, std::string_view space = kHeaderSpace) {
  while (!text.empty() && is_one_of(text.front(), space)) text.remove_prefix(1);
  while (!text.empty() && is_one_of(text.back(), space)) text.remove_suffix(1);
  return text;
}

}  // namespace sorv::text
