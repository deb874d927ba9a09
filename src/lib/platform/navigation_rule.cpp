/*
 * Decides whether the window may navigate to an address: a page of the app's origin, an exact
 * configured address, or an about:, blob: or data: URL.
 */
#include "platform/navigation_rule.h"

#include <algorithm>

#include "core/text.h"
#include "platform/app_origin.h"

namespace sorv::platform {
namespace {

bool has_scheme(std::string_view url, std::string_view scheme) {
  // The colon must follow the scheme directly, and only the URL side is lowercased, so "DATA:x"
  // matches "data" but "datax:" does not.
  if (url.size() <= scheme.size() || url[scheme.size()] != ':') return false;
  return std::equal(scheme.begin(), scheme.end(), url.begin(),
                    [](char a, char b) { return a == text::ascii_lower(b); });
}

}  // namespace

NavigationRule::NavigationRule(std::vector<std::string> also_allowed) : also_allowed_(std::move(also_allowed)) {}

bool NavigationRule::is_app_page(std::string_view url) {
  if (url.substr(0, kAppOrigin.size()) != kAppOrigin) return false;
  if (url.size() == kAppOrigin.size()) return true;
  const char next = url[kAppOrigin.size()];
  return next == '/' || next == '?' || next == '#';
}

bool NavigationRule::allows(std::string_view url) const {
  if (is_app_page(url) || std::find(also_allowed_.begin(), also_allowed_.end(), url) != also_allowed_.end())
    return true;
  for (std::string_view scheme : {"about", "blob", "data"})
    if (has_scheme(url, scheme)) return true;
  return false;
}

}  // namespace sorv::platform
