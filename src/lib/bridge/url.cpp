/*
 * Parses an absolute address into a Url the way browsers do. clean_input trims the text, the
 * scheme is read and lower-cased, the fragment and then the query are cut off the end, and the
 * rest is split into user info, host, port and path. Hosts of special schemes are percent-decoded,
 * lower-cased, checked for forbidden characters and, when their last label is numeric, rewritten
 * in dotted IPv4 form. Paths are split, cleared of "." and ".." segments and percent-encoded
 * segment by segment. Any failure answers nothing rather than a partial Url, and serialize writes
 * the parts back, so spellings that differ only in case, default port, backslashes or dot segments
 * come out the same.
 */
#include "bridge/url.h"

#include <cstdint>
#include <vector>

#include "core/text.h"

namespace sorv::bridge {
namespace {

using text::ascii_lower;

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Meaningful only for a character is_hex accepts; 'B' is lowered to 'b' and gives 11.
int hex_value(char c) { return is_digit(c) ? c - '0' : ascii_lower(c) - 'a' + 10; }

// Leading and trailing C0 controls and spaces are dropped, tabs and newlines
// anywhere removed, as a browser does before parsing.
std::string clean_input(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
  std::string out;
  for (std::size_t i = begin; i < end; ++i)
    if (text[i] != '\t' && text[i] != '\n' && text[i] != '\r') out += text[i];
  return out;
}

enum class EncodeSet { Path, Query, SpecialQuery, Fragment, UserInfo };

bool needs_encoding(unsigned char c, EncodeSet set) {
  // Controls and every byte from DEL up, which covers each byte of a UTF-8 sequence, are encoded
  // in every set. The sets differ only in the ASCII punctuation they add.
  if (c < 0x20 || c >= 0x7f) return true;
  switch (set) {
    case EncodeSet::Fragment:
      return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case EncodeSet::Query:
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
    case EncodeSet::SpecialQuery:
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '\'';
    case EncodeSet::Path:
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '?' || c == '`' || c == '{' ||
             c == '}';
    case EncodeSet::UserInfo:
      // The range '[' to '^' adds '[', '\\', ']' and '^' to the path set.
      return needs_encoding(c, EncodeSet::Path) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
             (c >= '[' && c <= '^') || c == '|';
  }
  return false;
}

std::string percent_encode(std::string_view s, EncodeSet set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (needs_encoding(c, set)) {
      out += '%';
      // The high nibble comes first, in upper case: a space (0x20) becomes "%20" and byte 0xC3
      // becomes "%C3".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

std::string percent_decode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Lenient: a '%' without two hexadecimal digits after it is kept as written, so "%zz" and a
    // trailing "%4" pass through unchanged.
    if (s[i] == '%' && i + 2 < s.size() && is_hex(s[i + 1]) && is_hex(s[i + 2])) {
      out += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// One IPv4 part: decimal, "0x" hexadecimal or "0" octal, as browsers accept them.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  int radix = 10;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    radix = 16;
    s.remove_prefix(2);
  } else if (s.size() >= 2 && s[0] == '0') {
    radix = 8;
    s.remove_prefix(1);
  }
  // The value is capped at 2^32 so that a long run of digits cannot overflow 64 bits. Any capped
  // value then fails the range checks in parse_ipv4.
  std::uint64_t value = 0;
  for (char c : s) {
    int digit = radix == 16 ? (is_hex(c) ? hex_value(c) : -1) : (is_digit(c) ? c - '0' : -1);
    // "08" fails here, because 8 is no octal digit. A bare "0x" leaves no digits and reads as 0.
    if (digit < 0 || digit >= radix) return std::nullopt;
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
    if (value > 0xffffffffULL) value = 0x100000000ULL;  // too big either way; stop growing
  }
  return value;
}

bool ends_in_number(std::string_view host) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= host.size(); ++i) {
    if (i == host.size() || host[i] == '.') {
      parts.push_back(host.substr(start, i - start));
      start = i + 1;
    }
  }
  // A trailing dot adds an empty last label, so "a.b." is judged by "b".
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  std::string_view last = parts.back();
  if (last.empty()) return false;
  bool digits = true;
  for (char c : last) digits = digits && is_digit(c);
  // An all-digit label such as "09" counts even though it parses as no number, so the host goes to
  // parse_ipv4 and is rejected there instead of being kept as a name.
  return digits || parse_ipv4_number(last).has_value();
}

// A host whose last label is a number is an IPv4 address ("2130706433" and
// "0x7f.1" are 127.0.0.1); it is written in dotted form, or rejected.
std::optional<std::string> parse_ipv4(std::string_view host) {
  std::vector<std::uint64_t> numbers;
  std::size_t start = 0;
  std::vector<std::string_view> parts;
  for (std::size_t i = 0; i <= host.size(); ++i) {
    if (i == host.size() || host[i] == '.') {
      parts.push_back(host.substr(start, i - start));
      start = i + 1;
    }
  }
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  // An empty part, as in "1..2", fails parse_ipv4_number below.
  if (parts.size() > 4) return std::nullopt;
  for (auto part : parts) {
    auto n = parse_ipv4_number(part);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return std::nullopt;
  std::uint64_t limit = 1ULL << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return std::to_string((address >> 24) & 255) + "." + std::to_string((address >> 16) & 255) + "." +
         std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

bool forbidden_host_char(unsigned char c) {
  if (c <= 0x20 || c == 0x7f) return true;
  switch (c) {
    case '#':
    case '%':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

std::optional<std::string> parse_host(std::string_view raw, bool special) {
  // A bracketed host is accepted when its inside holds only hexadecimal digits, ':' and '.'. It is
  // kept with its brackets, in lower case.
  if (!raw.empty() && raw.front() == '[') {
    if (raw.size() < 3 || raw.back() != ']') return std::nullopt;
    for (char c : raw.substr(1, raw.size() - 2))
      if (!is_hex(c) && c != ':' && c != '.') return std::nullopt;
    return ascii_lower(raw);
  }
  // Non-special hosts keep their case and their percent escapes. Since the characters checked here
  // are already refused, encoding touches only bytes from 0x80 up, '"' and '`'.
  if (!special) {
    for (char c : raw)
      if (c != '%' && forbidden_host_char(static_cast<unsigned char>(c))) return std::nullopt;
    return percent_encode(raw, EncodeSet::Fragment);
  }
  // Decoding comes before the character check, so "%2F" or "%40" in a host is refused as '/' or
  // '@', and "EXAMPLE.com" becomes "example.com".
  std::string host = ascii_lower(percent_decode(raw));
  if (host.empty()) return std::nullopt;
  for (char c : host) {
    auto u = static_cast<unsigned char>(c);
    // Names outside ASCII would need IDNA; the shell's scopes only name
    // ASCII hosts, so such an address is rejected rather than guessed at.
    if (u >= 0x80 || forbidden_host_char(u)) return std::nullopt;
  }
  if (ends_in_number(host)) return parse_ipv4(host);
  return host;
}

// Escaped dots count as dots, so "/a/%2E%2E/b" normalises to "/b".
bool is_dot(std::string_view seg) { return seg == "." || ascii_lower(seg) == "%2e"; }
bool is_dot_dot(std::string_view seg) {
  std::string s = ascii_lower(seg);
  return s == ".." || s == ".%2e" || s == "%2e." || s == "%2e%2e";
}

// Splits at "/", drops "." segments and lets ".." remove the one before it.
std::string normalise_path(std::string_view raw) {
  std::vector<std::string> out;
  std::size_t start = raw.empty() || raw[0] != '/' ? 0 : 1;
  bool trailing = false;
  while (true) {
    std::size_t slash = raw.find('/', start);
    std::string_view seg =
        raw.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    bool last = slash == std::string_view::npos;
    if (is_dot_dot(seg)) {
      // ".." at the root removes nothing, so "/../x" gives "/x".
      if (!out.empty()) out.pop_back();
      trailing = last;
    } else if (is_dot(seg)) {
      trailing = last;
    } else {
      out.push_back(percent_encode(seg, EncodeSet::Path));
      trailing = false;
    }
    if (last) break;
    start = slash + 1;
  }
  std::string path;
  for (const auto& seg : out) path += "/" + seg;
  // A path ending in "." or ".." keeps a final "/", and an empty result becomes "/". "/a/b/.."
  // gives "/a/", and "/a/./b/../c/" gives "/a/c/" through its empty last segment.
  if (trailing || path.empty()) path += "/";
  return path;
}

}  // namespace

std::string_view default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return "80";
  if (scheme == "https" || scheme == "wss") return "443";
  if (scheme == "ftp") return "21";
  // "file" has no default port, nor does any non-special scheme.
  return "";
}

bool Url::is_special() const {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

std::string Url::serialize() const {
  std::string out = scheme + ":";
  if (has_host) {
    out += "//";
    // A password without a username still writes ":password@".
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) out += ":" + password;
      out += "@";
    }
    out += host;
    if (!port.empty()) out += ":" + port;
  }
  out += path;
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

std::optional<Url> parse_url(std::string_view text) {
  std::string input = clean_input(text);
  std::string_view s = input;
  std::size_t colon = s.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(s[0])) return std::nullopt;
  for (char c : s.substr(0, colon))
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  Url url;
  url.scheme = ascii_lower(s.substr(0, colon));
  std::string_view rest = s.substr(colon + 1);
  bool special = url.is_special();

  if (std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment = percent_encode(rest.substr(hash + 1), EncodeSet::Fragment);
    rest = rest.substr(0, hash);
  }
  if (std::size_t q = rest.find('?'); q != std::string_view::npos) {
    url.query = percent_encode(rest.substr(q + 1), special ? EncodeSet::SpecialQuery : EncodeSet::Query);
    rest = rest.substr(0, q);
  }
  auto is_slash = [&](char c) { return c == '/' || (special && c == '\\'); };
  std::string path_text;

  // Special schemes other than file always have an authority. A file address, or one of any other
  // scheme, has one only after two slashes.
  bool authority = special
                       ? url.scheme != "file" || (rest.size() >= 2 && is_slash(rest[0]) && is_slash(rest[1]))
                       : rest.size() >= 2 && rest[0] == '/' && rest[1] == '/';
  if (authority) {
    // A special scheme skips any run of slashes before the host ("https:host" too).
    std::size_t i = 0;
    if (special && url.scheme != "file") {
      while (i < rest.size() && is_slash(rest[i])) ++i;
    } else {
      i = 2;
    }
    std::size_t end = i;
    while (end < rest.size() && !is_slash(rest[end])) ++end;
    std::string_view auth = rest.substr(i, end - i);
    path_text = std::string(rest.substr(end));
    // The last "@" ends the user info, so "https://host@evil/" is on "evil".
    if (std::size_t at = auth.rfind('@'); at != std::string_view::npos) {
      std::string_view info = auth.substr(0, at);
      // The first ':' ends the username, so a password may hold ':'; the UserInfo set writes it as
      // "%3A".
      std::size_t sep = info.find(':');
      url.username = percent_encode(info.substr(0, sep), EncodeSet::UserInfo);
      if (sep != std::string_view::npos)
        url.password = percent_encode(info.substr(sep + 1), EncodeSet::UserInfo);
      auth = auth.substr(at + 1);
    }
    std::string_view host_text = auth, port_text;
    bool has_port = false;
    // For a bracketed host the port colon is searched after the ']', so the colons inside an IPv6
    // address are not taken as a port. A '[' without a closing ']' fails the parse.
    std::size_t bracket_end = auth.empty() || auth[0] != '[' ? 0 : auth.find(']');
    if (bracket_end == std::string_view::npos) return std::nullopt;
    if (std::size_t pc = auth.find(':', bracket_end); pc != std::string_view::npos) {
      host_text = auth.substr(0, pc);
      port_text = auth.substr(pc + 1);
      has_port = true;
    }
    url.has_host = true;
    if (url.scheme == "file") {
      if (has_port) return std::nullopt;
      if (!host_text.empty()) {
        auto host = parse_host(host_text, true);
        if (!host) return std::nullopt;
        url.host = *host == "localhost" ? "" : *host;
      }
    } else if (host_text.empty()) {
      if (special || has_port || !url.username.empty()) return std::nullopt;
    } else {
      auto host = parse_host(host_text, special);
      if (!host) return std::nullopt;
      url.host = *host;
    }
    if (!port_text.empty()) {
      std::uint64_t port = 0;
      for (char c : port_text) {
        if (!is_digit(c)) return std::nullopt;
        port = port * 10 + static_cast<std::uint64_t>(c - '0');
        if (port > 65535) return std::nullopt;
      }
      url.port = std::to_string(port);
      if (url.port == default_port(url.scheme)) url.port.clear();
    }
  } else {
    path_text = std::string(rest);
  }

  if (special) {
    for (char& c : path_text)
      if (c == '\\') c = '/';
    url.path = normalise_path(path_text);
  } else if (url.has_host || (!path_text.empty() && path_text[0] == '/')) {
    url.path = path_text.empty() ? "" : normalise_path(path_text);
  } else {
    url.path = percent_encode(path_text, EncodeSet::Fragment);  // an opaque path, e.g. "mailto:a@b"
  }
  return url;
}

}  // namespace sorv::bridge
