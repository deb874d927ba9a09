/*
 * Checks parse_semver against the semantic-versioning grammar. Valid texts must split into numeric
 * major, minor and patch plus pre-release and build strings, and printing the result must
 * reproduce the input exactly. Malformed texts, including one number past the 64-bit range, must
 * be rejected.
 */
#include "config/semver.h"

#include <gtest/gtest.h>

namespace sorv::config {
namespace {

TEST(SemVer, ParsesValidVersions) {
  struct Case {
    const char* text;
    std::uint64_t major, minor, patch;
    const char* pre;
    const char* build;
  };
  // The largest 64-bit value must parse whole; the same text plus one appears among the rejected
  // inputs, so overflow is refused and never wraps.
  const Case cases[] = {
      {"1.4.2", 1, 4, 2, "", ""},
      {"0.0.0", 0, 0, 0, "", ""},
      {"10.20.30", 10, 20, 30, "", ""},
      {"1.0.0-alpha", 1, 0, 0, "alpha", ""},
      {"1.0.0-alpha.1", 1, 0, 0, "alpha.1", ""},
      {"1.0.0-0.3.7", 1, 0, 0, "0.3.7", ""},
      {"1.0.0-x-y-z.--", 1, 0, 0, "x-y-z.--", ""},
      {"1.0.0+20130313144700", 1, 0, 0, "", "20130313144700"},
      {"1.0.0-beta+exp.sha.5114f85", 1, 0, 0, "beta", "exp.sha.5114f85"},
      {"1.0.0+001", 1, 0, 0, "", "001"},  // build metadata may lead with zeros
      {"18446744073709551615.0.0", 18446744073709551615ull, 0, 0, "", ""},
  };
  for (const auto& c : cases) {
    auto v = parse_semver(c.text);
    ASSERT_TRUE(v.ok()) << c.text << ": " << v.error().message;
    EXPECT_EQ(v.value().major, c.major) << c.text;
    EXPECT_EQ(v.value().minor, c.minor) << c.text;
    EXPECT_EQ(v.value().patch, c.patch) << c.text;
    EXPECT_EQ(v.value().pre, c.pre) << c.text;
    EXPECT_EQ(v.value().build, c.build) << c.text;
    // to_string must give back the input byte for byte, so parsing normalises nothing.
    EXPECT_EQ(to_string(v.value()), c.text);
  }
}

TEST(SemVer, RejectsInvalidVersions) {
  for (const char* text : {"",           "1",         "1.2",       "1.2.3.4", "01.2.3",
                           "1.02.3",     "1.2.03",    "1.2.3-",    "1.2.3+",  "1.2.3-01",
                           "1.2.3-a..b", "1.2.3-a_b", "1.2.3+a+b", "v1.2.3",  " 1.2.3",
                           "1.2.3 ",     "1..3",      "-1.2.3",    "1.2.x",   "18446744073709551616.0.0"}) {
    // Rejections cover leading zeros in numbers and in numeric pre-release parts, empty
    // identifiers, "_", a second "+", a "v" prefix and surrounding spaces.
    EXPECT_FALSE(parse_semver(text).ok()) << "'" << text << "'";
  }
}

}  // namespace
}  // namespace sorv::config
