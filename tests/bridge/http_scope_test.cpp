// The HTTP scope as the update meets it: any https address on the merchant
// service's host at the default port, any http address on the loopback name.
#include <gtest/gtest.h>

#include <ostream>

#include "bridge/scope.h"
#include "bridge/url_pattern.h"

namespace sorv::bridge {
namespace {

config::ScopeGrant fetch_scope() {
  config::ScopeGrant scope;
  scope.allow = {{{"url", "https://shop.example.com/*"}}, {{"url", "http://localhost:*"}}};
  return scope;
}

struct FetchCase {
  const char* url;
  bool admitted;
};

std::ostream& operator<<(std::ostream& out, const FetchCase& c) { return out << '"' << c.url << '"'; }

class HttpScope : public ::testing::TestWithParam<FetchCase> {};

TEST_P(HttpScope, AdmitsOnlyTheServiceHostAndLoopback) {
  const auto& c = GetParam();
  auto result = check_http_url(fetch_scope(), c.url);
  EXPECT_EQ(result.ok(), c.admitted) << c.url;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, HttpScope,
    ::testing::Values(
        FetchCase{"https://shop.example.com/velta/app/version-win.json", true},
        FetchCase{"https://shop.example.com/", true}, FetchCase{"https://shop.example.com", true},
        FetchCase{"https://SHOP.example.com/a?b=c#d", true},
        FetchCase{"https://shop.example.com:443/x", true},
        FetchCase{"https://user:pw@shop.example.com/x", true},
        FetchCase{"https://shop.example.com:8443/x", false}, FetchCase{"http://shop.example.com/x", false},
        FetchCase{"https://shop.example.com.evil.test/x", false},
        FetchCase{"https://evil.test/shop.example.com/", false},
        FetchCase{"https://shop.example.com@evil.test/", false},
        FetchCase{"https://evil.test\\@shop.example.com/", false},
        FetchCase{"https://evil.test#@shop.example.com/", false},
        FetchCase{"http://localhost:1420/ipc", true}, FetchCase{"http://localhost/", true},
        FetchCase{"http://localhost:8787/api/auth/me", true}, FetchCase{"http://LOCALHOST:8787/", true},
        FetchCase{"https://localhost/", false}, FetchCase{"https://localhost:1420/", false},
        FetchCase{"http://localhost.evil.test/", false}, FetchCase{"http://localhost@evil.test:8787/", false},
        FetchCase{"http://127.0.0.1:8787/", false}, FetchCase{"ftp://localhost/", false},
        FetchCase{"not a url", false}));

TEST(HttpScope, RefusalNamesTheAddressAsParsed) {
  auto result = check_http_url(fetch_scope(), "HTTPS://Evil.Test");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, "url not allowed on the configured scope: https://evil.test/");
  auto loopback = check_http_url(fetch_scope(), "https://localhost:1420/x");
  ASSERT_FALSE(loopback.ok());
  EXPECT_EQ(loopback.error().message, "url not allowed on the configured scope: https://localhost:1420/x");
}

TEST(HttpScope, DenyEntriesWinOverAllowEntries) {
  auto scope = fetch_scope();
  scope.deny = {{{"url", "http://localhost:1420"}}};
  EXPECT_FALSE(check_http_url(scope, "http://localhost:1420/").ok());
  EXPECT_TRUE(check_http_url(scope, "http://localhost:1421/").ok());
}

TEST(HttpScope, EmptyOrMalformedEntriesAdmitNothing) {
  EXPECT_FALSE(check_http_url({}, "https://shop.example.com/").ok());
  config::ScopeGrant odd;
  odd.allow = {nlohmann::json("https://shop.example.com/*"),
               {{"path", "https://shop.example.com/*"}},
               {{"url", 42}},
               {{"url", "https://shop.example.com/:name"}},
               {{"url", "no pattern"}}};
  EXPECT_FALSE(check_http_url(odd, "https://shop.example.com/x").ok());
}

TEST(UrlPatternForms, NamedPortAndPathAreCompared) {
  auto pattern = UrlPattern::parse("https://shop.example.com:8443/api/*");
  ASSERT_TRUE(pattern);
  EXPECT_TRUE(pattern->matches(*parse_url("https://shop.example.com:8443/api/x/y")));
  EXPECT_FALSE(pattern->matches(*parse_url("https://shop.example.com:8443/other")));
  EXPECT_FALSE(pattern->matches(*parse_url("https://shop.example.com/api/x")));
  auto explicit_default = UrlPattern::parse("https://shop.example.com:443/*");
  ASSERT_TRUE(explicit_default);
  EXPECT_TRUE(explicit_default->matches(*parse_url("https://shop.example.com/x")));
}

}  // namespace
}  // namespace sorv::bridge
