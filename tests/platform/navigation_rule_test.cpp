// Which addresses the window may go to: its own pages, what they make
// themselves inside frames, and nothing from elsewhere.
#include "platform/navigation_rule.h"

#include <gtest/gtest.h>

namespace sorv::platform {
namespace {

TEST(NavigationRule, KeepsTheWindowOnTheApplicationsPages) {
  struct Case {
    const char* url;
    bool may_start, main_frame;
  };
  const Case cases[] = {
      {"sorv://app/index.html", true, true},
      {"sorv://app/", true, true},
      {"sorv://app", true, true},
      {"sorv://app/orders?id=7#top", true, true},
      {"sorv://app?x=1", true, true},
      // What a dropped file, a dropped link or a script would open.
      {"file:///home/shop/orders.xlsx", false, false},
      {"https://example.com/", false, false},
      {"http://127.0.0.1:1420/", false, false},
      {"ftp://example.com/file", false, false},
      // Look-alikes of the application's origin.
      {"sorv://application/index.html", false, false},
      {"sorv://app.example.com/", false, false},
      {"sorv://apps/", false, false},
      {"SORV://APP/index.html", false, false},
      {"sorv:app/index.html", false, false},
      {"", false, false},
      // Made inside the application's pages: frames may hold them, the
      // main frame may not show them.
      {"about:blank", true, false},
      {"about:srcdoc", true, false},
      {"blob:sorv://app/5f0c2a9e-1b7e-4c41-9a1d-2f4f0d9b7c10", true, false},
      {"data:text/html,<p>receipt</p>", true, false},
      {"DATA:text/plain,x", true, false},
      {"aboutblank", false, false},
      {"blobby:x", false, false},
  };
  const NavigationRule rule;
  for (const auto& c : cases) {
    EXPECT_EQ(rule.may_start(c.url), c.may_start) << c.url;
    EXPECT_EQ(rule.may_show_in_main_frame(c.url), c.main_frame) << c.url;
  }
}

TEST(NavigationRule, AlsoAllowsTheExactAddressesItIsGiven) {
  const NavigationRule rule({"http://127.0.0.1:8999/bench.html"});
  EXPECT_TRUE(rule.may_show_in_main_frame("http://127.0.0.1:8999/bench.html"));
  EXPECT_TRUE(rule.may_start("http://127.0.0.1:8999/bench.html"));
  EXPECT_FALSE(rule.may_start("http://127.0.0.1:8999/other.html"));
  EXPECT_TRUE(rule.may_show_in_main_frame("sorv://app/index.html"));
}

}  // namespace
}  // namespace sorv::platform
