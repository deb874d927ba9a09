#pragma once
// Which addresses the window may go to. The window shows the application and
// nothing else: a dropped file, a link or a script that would take it to a
// web address or a local file would leave the shop with a page that has no
// way back. Links meant for the outside world are opened by the desktop
// instead (the opener's page scripts), before they ever reach this rule.

#include <string>
#include <string_view>
#include <vector>

namespace sorv::platform {

class NavigationRule {
 public:
  // `also_allowed`: exact addresses allowed besides the application's pages
  // (a test page of the test executable).
  explicit NavigationRule(std::vector<std::string> also_allowed = {});

  // A page of the application's own origin ("sorv://app/…").
  static bool is_app_page(std::string_view url);
  // Whether the window itself may show what `url` answers with: the
  // application's pages, and what those pages make themselves (about:, blob:,
  // data:, which is also how they save a file), which nothing from outside
  // can hand the window. Frames inside the pages are the pages' own business.
  bool allows(std::string_view url) const;

 private:
  std::vector<std::string> also_allowed_;
};

}  // namespace sorv::platform
