#pragma once
// The origin of the embedded files in the window. The host is fixed so that
// local storage and the Origin header the merchant service sees never change.

#include <optional>
#include <string>
#include <string_view>

namespace sorv::platform {

inline constexpr std::string_view kAppScheme = "sorv";
inline constexpr std::string_view kAppHost = "app";
inline constexpr std::string_view kAppOrigin = "sorv://app";

// The page address for a configured page such as "index.html"; absolute
// addresses are kept.
inline std::string app_page_url(std::string_view page) {
  if (page.find("://") != std::string_view::npos) return std::string(page);
  while (!page.empty() && page.front() == '/') page.remove_prefix(1);
  return std::string(kAppOrigin) + "/" + std::string(page);
}

// What an address of the embedded files names after the origin ("/ipc/x?y",
// "" for the origin alone), exactly as the page wrote it: the escapes are the
// readers' business, so a malformed one reaches the same checks as on every
// other road. Nothing for an address of any other origin.
inline std::optional<std::string_view> app_target(std::string_view url) {
  const std::string_view scheme_and_host(kAppOrigin);
  if (url.substr(0, scheme_and_host.size()) != scheme_and_host) return std::nullopt;
  std::string_view target = url.substr(scheme_and_host.size());
  if (!target.empty() && target.front() != '/' && target.front() != '?' && target.front() != '#')
    return std::nullopt;
  return target;
}

}  // namespace sorv::platform
