// Which addresses the window may go to: its own pages and what they make
// themselves, and nothing from elsewhere.
#include "platform/navigation_rule.h"

#include <gtest/gtest.h>

namespace sorv::platform {
namespace {

TEST(NavigationRule, KeepsTheWindowOnTheApplicationsPages) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"sorv://app/index.html", true},
      {"sorv://app/", true},
      {"sorv://app", true},
      {"sorv://app/orders?id=7#top", true},
      {"sorv://app?x=1", true},
      // What a dropped file, a dropped link or a script would open.
      {"file:///home/shop/orders.xlsx", false},
      {"https://example.com/", false},
      {"http://127.0.0.1:1420/", false},
      {"ftp://example.com/file", false},
      // Look-alikes of the application's origin.
      {"sorv://application/index.html", false},
      {"sorv://app.example.com/", false},
      {"sorv://apps/", false},
      {"sorv:app/index.html", false},
      {"", false},
      // Made inside the application's pages (a frame to print from).
      {"about:blank", true},
      {"about:srcdoc", true},
      {"blob:sorv://app/5f0c2a9e-1b7e-4c41-9a1d-2f4f0d9b7c10", true},
      {"data:text/html,<p>receipt</p>", true},
      {"DATA:text/plain,x", true},
      {"aboutblank", false},
      {"blobby:x", false},
  };
  const NavigationRule rule;
  for (const auto& c : cases) EXPECT_EQ(rule.allows(c.url), c.allowed) << c.url;
}

TEST(NavigationRule, AlsoAllowsTheExactAddressesItIsGiven) {
  const NavigationRule rule({"http://127.0.0.1:8999/bench.html"});
  EXPECT_TRUE(rule.allows("http://127.0.0.1:8999/bench.html"));
  EXPECT_FALSE(rule.allows("http://127.0.0.1:8999/other.html"));
  EXPECT_TRUE(rule.allows("sorv://app/index.html"));
}

}  // namespace
}  // namespace sorv::platform
