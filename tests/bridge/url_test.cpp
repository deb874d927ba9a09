#include "bridge/url.h"

#include <gtest/gtest.h>

#include <ostream>

namespace sorv::bridge {
namespace {

struct ParseCase {
  const char* input;
  const char* host;
  const char* port;
  const char* path;
  const char* serialized;
};

std::ostream& operator<<(std::ostream& out, const ParseCase& c) { return out << '"' << c.input << '"'; }

class UrlParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(UrlParse, SplitsAndNormalises) {
  const auto& c = GetParam();
  auto url = parse_url(c.input);
  ASSERT_TRUE(url.has_value()) << c.input;
  EXPECT_EQ(url->host, c.host) << c.input;
  EXPECT_EQ(url->port, c.port) << c.input;
  EXPECT_EQ(url->path, c.path) << c.input;
  EXPECT_EQ(url->serialize(), c.serialized) << c.input;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, UrlParse,
    ::testing::Values(
        ParseCase{"https://Shop.Example.COM/a/b?q=1#f", "shop.example.com", "", "/a/b",
                  "https://shop.example.com/a/b?q=1#f"},
        ParseCase{"https://shop.example.com", "shop.example.com", "", "/", "https://shop.example.com/"},
        ParseCase{"HTTPS://shop.example.com:443/x", "shop.example.com", "", "/x",
                  "https://shop.example.com/x"},
        ParseCase{"https://shop.example.com:8443/x", "shop.example.com", "8443", "/x",
                  "https://shop.example.com:8443/x"},
        ParseCase{"http://localhost:01420/", "localhost", "1420", "/", "http://localhost:1420/"},
        ParseCase{"http://localhost:80/", "localhost", "", "/", "http://localhost/"},
        ParseCase{"https://shop.example.com@evil.test/", "evil.test", "", "/",
                  "https://shop.example.com@evil.test/"},
        ParseCase{"https://a:b@c@evil.test/", "evil.test", "", "/", "https://a:b%40c@evil.test/"},
        ParseCase{"https://evil.test\\@shop.example.com/", "evil.test", "", "/@shop.example.com/",
                  "https://evil.test/@shop.example.com/"},
        ParseCase{"https:///shop.example.com/x", "shop.example.com", "", "/x", "https://shop.example.com/x"},
        ParseCase{"https:shop.example.com/x", "shop.example.com", "", "/x", "https://shop.example.com/x"},
        ParseCase{"  https://shop.exa\tmple.com/x\n ", "shop.example.com", "", "/x",
                  "https://shop.example.com/x"},
        ParseCase{"https://%73hop.example.com/", "shop.example.com", "", "/", "https://shop.example.com/"},
        ParseCase{"http://2130706433/", "127.0.0.1", "", "/", "http://127.0.0.1/"},
        ParseCase{"http://0x7f.1/", "127.0.0.1", "", "/", "http://127.0.0.1/"},
        ParseCase{"http://[::1]:8080/", "[::1]", "8080", "/", "http://[::1]:8080/"},
        ParseCase{"https://h/a/./b/../c", "h", "", "/a/c", "https://h/a/c"},
        ParseCase{"https://h/a/%2e%2E/c", "h", "", "/c", "https://h/c"},
        ParseCase{"https://h/a b", "h", "", "/a%20b", "https://h/a%20b"},
        ParseCase{"mailto:someone@example.com", "", "", "someone@example.com",
                  "mailto:someone@example.com"}));

TEST(UrlParse, RejectsWhatIsNoAbsoluteAddress) {
  for (const char* bad :
       {"", "shop.example.com/x", "/relative", "1http://x/", "https://", "https:///", "https://h:99999/",
        "https://h:8a/", "https://exa mple.com/", "https://a<b/", "http://1.2.3.4.5/", "http://256.1.1.1.1/",
        "http://999999999999/", "https://\xc3\xa9.example/", "http://[::1/"}) {
    EXPECT_FALSE(parse_url(bad).has_value()) << bad;
  }
}

TEST(UrlParse, KeepsUserInfoApartFromHost) {
  auto url = parse_url("https://user:pw@host.test:444/p");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->username, "user");
  EXPECT_EQ(url->password, "pw");
  EXPECT_EQ(url->host, "host.test");
  EXPECT_EQ(url->port, "444");
}

}  // namespace
}  // namespace sorv::bridge
