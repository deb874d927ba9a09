#include "bridge/glob.h"

#include <cstddef>
#include <vector>

#include "core/text.h"

namespace sorv::bridge {
namespace {

using text::ascii_lower;

// With literal separators, matching is memoised over (pattern position, text
// position), so a pattern with many stars cannot backtrack exponentially; the
// texts there are paths, so the table stays small.
class Matcher {
 public:
  Matcher(std::string_view pattern, std::string_view text, const GlobOptions& options)
      : p_(pattern), t_(text), o_(options) {
    if (o_.literal_separator) memo_.assign((p_.size() + 1) * (t_.size() + 1), 0);
  }

  bool run() { return o_.literal_separator ? match(0, 0) : match_crossing(); }

 private:
  bool is_separator(char c) const { return c == '/' || (o_.backslash_is_separator && c == '\\'); }
  bool blocked(char c) const { return o_.literal_separator && is_separator(c); }

  bool same(char pattern_char, char text_char) const {
    if (pattern_char == '/' && o_.backslash_is_separator) return is_separator(text_char);
    if (o_.ignore_ascii_case) return ascii_lower(pattern_char) == ascii_lower(text_char);
    return pattern_char == text_char;
  }

  // Parses the set that starts at p_[open] == '['; answers the position after
  // its closing bracket, or npos when the set is not closed (then "[" is a
  // literal character, as in the shell).
  std::size_t set_end(std::size_t open) const {
    std::size_t i = open + 1;
    if (i < p_.size() && p_[i] == '!') ++i;
    if (i < p_.size() && p_[i] == ']') ++i;  // a leading "]" is a member
    while (i < p_.size() && p_[i] != ']') ++i;
    return i < p_.size() ? i + 1 : std::string_view::npos;
  }

  bool in_range(char lo, char hi, char c) const {
    auto inside = [&](char x) { return lo <= x && x <= hi; };
    if (inside(c)) return true;
    if (!o_.ignore_ascii_case) return false;
    char lower = ascii_lower(c);
    char upper = (lower >= 'a' && lower <= 'z') ? static_cast<char>(lower - 'a' + 'A') : lower;
    return inside(lower) || inside(upper);
  }

  bool set_contains(std::size_t open, std::size_t end, char c) const {
    std::size_t i = open + 1;
    bool inverted = false;
    if (p_[i] == '!') {
      inverted = true;
      ++i;
    }
    bool found = false;
    bool first = true;
    for (; i < end - 1; first = false) {
      char lo = p_[i];
      if (lo == ']' && !first) break;
      if (i + 2 < end - 1 && p_[i + 1] == '-') {
        found = found || in_range(lo, p_[i + 2], c);
        i += 3;
      } else {
        found = found || same(lo, c);
        ++i;
      }
    }
    return found != inverted;
  }

  // When "*" may match anything, the last star alone needs to be retried
  // (the classic wildcard walk): linear memory, however long the text.
  bool match_crossing() {
    std::size_t pi = 0, ti = 0;
    std::size_t star = std::string_view::npos, star_text = 0;
    while (ti < t_.size()) {
      if (pi < p_.size() && p_[pi] == '*') {
        star = ++pi;
        star_text = ti;
        continue;
      }
      if (pi < p_.size()) {
        std::size_t next = one_char(pi, t_[ti]);
        if (next != std::string_view::npos) {
          pi = next;
          ++ti;
          continue;
        }
      }
      if (star == std::string_view::npos) return false;
      pi = star;
      ti = ++star_text;
    }
    while (pi < p_.size() && p_[pi] == '*') ++pi;
    return pi == p_.size();
  }

  // The pattern position after the one-character item at `pi` when it
  // matches `c` ("?", a set or a literal); npos otherwise.
  std::size_t one_char(std::size_t pi, char c) const {
    if (p_[pi] == '?') return blocked(c) ? std::string_view::npos : pi + 1;
    if (p_[pi] == '[') {
      std::size_t end = set_end(pi);
      if (end != std::string_view::npos)
        return !blocked(c) && set_contains(pi, end, c) ? end : std::string_view::npos;
    }
    return same(p_[pi], c) ? pi + 1 : std::string_view::npos;
  }

  bool match(std::size_t pi, std::size_t ti) {
    char& seen = memo_[pi * (t_.size() + 1) + ti];
    if (seen != 0) return seen == 1;
    bool result = step(pi, ti);
    seen = result ? 1 : 2;
    return result;
  }

  bool step(std::size_t pi, std::size_t ti) {
    if (pi == p_.size()) return ti == t_.size();
    char c = p_[pi];
    if (c == '*') {
      std::size_t next = pi;
      while (next < p_.size() && p_[next] == '*') ++next;
      for (std::size_t k = ti;; ++k) {
        if (match(next, k)) return true;
        if (k == t_.size() || blocked(t_[k])) return false;
      }
    }
    if (ti == t_.size()) return false;
    std::size_t next = one_char(pi, t_[ti]);
    return next != std::string_view::npos && match(next, ti + 1);
  }

  std::string_view p_, t_;
  const GlobOptions& o_;
  std::vector<char> memo_;
};

}  // namespace

bool glob_match(std::string_view pattern, std::string_view text, const GlobOptions& options) {
  return Matcher(pattern, text, options).run();
}

std::string glob_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '*' || c == '?' || c == '[' || c == ']') {
      out += '[';
      out += c;
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace sorv::bridge
