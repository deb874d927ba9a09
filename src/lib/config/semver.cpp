/*
 * Parses and prints semantic versions. parse_semver takes the text apart from the right:
 * everything after the first "+" is build metadata, and everything after the first "-" of the
 * remainder is the pre-release part. What is left must be exactly three dot-separated numbers.
 * check_identifiers validates the two tail parts and parse_number the three numbers; each returns
 * the first error it finds, which parse_semver passes on. to_string rebuilds the text and adds the
 * tails only when they are non-empty.
 */
#include "config/semver.h"

#include <limits>

namespace sorv::config {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ident_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

Result<std::uint64_t> parse_number(std::string_view part, const char* what) {
  if (part.empty()) return make_error(std::string("empty ") + what + " version number");
  if (part.size() > 1 && part[0] == '0')
    return make_error(std::string("invalid leading zero in ") + what + " version number");
  std::uint64_t value = 0;
  for (char c : part) {
    if (!is_digit(c)) return make_error(std::string("unexpected character in ") + what + " version number");
    auto digit = static_cast<std::uint64_t>(c - '0');
    // value * 10 + digit must stay within uint64, so value may be at most (max − digit) / 10.
    // "18446744073709551615" is accepted, and "18446744073709551616" is reported as too large.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
      return make_error(std::string(what) + " version number too large");
    value = value * 10 + digit;
  }
  return value;
}

Result<void> check_identifiers(std::string_view text, bool pre_release) {
  const char* what = pre_release ? "pre-release" : "build metadata";
  std::size_t start = 0;
  for (;;) {
    std::size_t dot = text.find('.', start);
    // Splits on one dot at a time, so "a..b", a leading dot or a trailing dot gives an empty
    // identifier and fails.
    std::string_view id = text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
    if (id.empty()) return make_error(std::string("empty identifier in ") + what);
    bool numeric = true;
    for (char c : id) {
      if (!is_ident_char(c)) return make_error(std::string("unexpected character in ") + what);
      numeric = numeric && is_digit(c);
    }
    // Only numeric pre-release identifiers may not start with zero: "01" fails, while "0a" and a
    // build identifier "01" pass.
    if (pre_release && numeric && id.size() > 1 && id[0] == '0')
      return make_error("invalid leading zero in pre-release identifier");
    if (dot == std::string_view::npos) return ok();
    start = dot + 1;
  }
}

}  // namespace

Result<SemVer> parse_semver(std::string_view text) {
  SemVer v;
  std::size_t plus = text.find('+');
  if (plus != std::string_view::npos) {
    v.build = std::string(text.substr(plus + 1));
    if (auto r = check_identifiers(v.build, false); !r) return r.error();
    text = text.substr(0, plus);
  }
  std::size_t dash = text.find('-');
  if (dash != std::string_view::npos) {
    v.pre = std::string(text.substr(dash + 1));
    if (auto r = check_identifiers(v.pre, true); !r) return r.error();
    text = text.substr(0, dash);
  }
  std::size_t first = text.find('.');
  std::size_t second = first == std::string_view::npos ? first : text.find('.', first + 1);
  if (second == std::string_view::npos || text.find('.', second + 1) != std::string_view::npos)
    return make_error("expected MAJOR.MINOR.PATCH");
  auto major = parse_number(text.substr(0, first), "major");
  if (!major) return major.error();
  auto minor = parse_number(text.substr(first + 1, second - first - 1), "minor");
  if (!minor) return minor.error();
  auto patch = parse_number(text.substr(second + 1), "patch");
  if (!patch) return patch.error();
  v.major = major.value();
  v.minor = minor.value();
  v.patch = patch.value();
  return v;
}

std::string to_string(const SemVer& v) {
  std::string s = std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
  if (!v.pre.empty()) s += "-" + v.pre;
  if (!v.build.empty()) s += "+" + v.build;
  return s;
}

}  // namespace sorv::config
