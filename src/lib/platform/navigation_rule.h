#pragma once
// Which addresses the window may show. The window shows the application and
// nothing else: a dropped file, a link or a script that would take it to
// another address would leave the shop with a page that has no way back.
// Links meant for the outside world are opened by the desktop instead (the
// opener's page script), before they ever reach this rule.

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
  bool is_app_page(std::string_view url) const;
  // Whether a frame may start loading `url`. Frames inside the application's
  // pages may hold what those pages make themselves (about:, blob:, data:);
  // anything from elsewhere (the web, local files) is refused outright.
  bool may_start(std::string_view url) const;
  // Whether the main frame may show the document that `url` answered with:
  // only the application's pages.
  bool may_show_in_main_frame(std::string_view url) const;

 private:
  std::vector<std::string> also_allowed_;
};

}  // namespace sorv::platform
