#pragma once
// Absolute addresses parsed the way browsers parse them (the WHATWG URL
// rules), far enough to decide scopes: scheme, user info, host, port, path,
// query and fragment. Special schemes (http, https, ws, wss, ftp, file) get
// lower-cased hosts, "\" read as "/" and the default port dropped.

#include <optional>
#include <string>
#include <string_view>

namespace sorv::bridge {

struct Url {
  std::string scheme;    // lower case, without ":"
  std::string username;  // percent-encoded as written
  std::string password;
  bool has_host = false;                // "scheme://..." form
  std::string host;                     // lower case for special schemes; IPv6 in brackets
  std::string port;                     // digits, empty when absent or the scheme's default
  std::string path;                     // "/..." for special schemes; opaque text otherwise
  std::optional<std::string> query;     // without "?"
  std::optional<std::string> fragment;  // without "#"

  bool is_special() const;
  // The address in its normal written form, e.g. "https://host/path?q".
  std::string serialize() const;
};

// Nothing when the text is no absolute address (no scheme, a bad host, a bad port).
std::optional<Url> parse_url(std::string_view text);

// The default port of a special scheme ("443" for https), "" for others.
std::string_view default_port(std::string_view scheme);

}  // namespace sorv::bridge
