#pragma once
// Address patterns in the constructor-string form of the URL Pattern standard,
// as far as the shell's scopes use them: "https://shop.example.com/*",
// "http://localhost:*". Components the pattern names must match ("*" matches
// any value of a component; "*" inside a path matches any run of characters);
// components it leaves out match anything, except that a pattern naming a host
// and no port matches only the scheme's default port.

#include <optional>
#include <string>
#include <string_view>

#include "bridge/url.h"

namespace sorv::bridge {

class UrlPattern {
 public:
  // Nothing when the text is no pattern of this form.
  static std::optional<UrlPattern> parse(std::string_view text);

  bool matches(const Url& url) const;

 private:
  std::string protocol_;
  std::optional<std::string> username_, password_;
  std::optional<std::string> hostname_;
  std::optional<std::string> port_;
  std::optional<std::string> pathname_;
  std::optional<std::string> search_, hash_;
};

}  // namespace sorv::bridge
