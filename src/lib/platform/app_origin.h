#pragma once
// The origin of the embedded files in the window. The host is fixed so that
// local storage and the Origin header the merchant service sees never change.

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

}  // namespace sorv::platform
