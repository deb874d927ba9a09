#include "bridge/glob.h"

#include <gtest/gtest.h>

#include <ostream>

namespace sorv::bridge {
namespace {

struct GlobCase {
  const char* pattern;
  const char* text;
  bool expected;
};

std::ostream& operator<<(std::ostream& out, const GlobCase& c) {
  return out << '"' << c.pattern << "\" vs \"" << c.text << '"';
}

class PlainGlob : public ::testing::TestWithParam<GlobCase> {};

TEST_P(PlainGlob, MatchesWholeTextCaseSensitively) {
  const auto& c = GetParam();
  EXPECT_EQ(glob_match(c.pattern, c.text), c.expected) << c.pattern << " vs " << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Labels, PlainGlob,
    ::testing::Values(
        GlobCase{"main", "main", true}, GlobCase{"main", "Main", false}, GlobCase{"main", "main2", false},
        GlobCase{"main", " main", false}, GlobCase{"main", "mai", false}, GlobCase{"*", "", true},
        GlobCase{"*", "a/b/c", true}, GlobCase{"m*n", "main", true}, GlobCase{"m*n", "mains", false},
        GlobCase{"m?in", "main", true}, GlobCase{"m?in", "min", false}, GlobCase{"[mn]ain", "nain", true},
        GlobCase{"[!m]ain", "main", false}, GlobCase{"[!m]ain", "xain", true}, GlobCase{"[a-c]x", "bx", true},
        GlobCase{"[a-c]x", "dx", false}, GlobCase{"[]]", "]", true}, GlobCase{"[!]]", "a", true},
        GlobCase{"[ab", "[ab", true}, GlobCase{"[ab", "a", false}, GlobCase{"a-*-*-b", "a-x-y-z-b", true},
        GlobCase{"********x", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaay", false},
        GlobCase{"mailto:*", "mailto:a@b.c", true}, GlobCase{"http://*", "https://x", false}));

TEST(GlobLongTexts, StarsOverAVeryLongAddress) {
  std::string url = "https://" + std::string(2'000'000, 'a') + "/b";
  EXPECT_TRUE(glob_match("https://*a*/b", url));
  EXPECT_FALSE(glob_match("https://*a*/c", url));
}

TEST(GlobOptions, LiteralSeparatorKeepsStarsInsideOneFolder) {
  GlobOptions o;
  o.literal_separator = true;
  EXPECT_TRUE(glob_match("/d/*", "/d/file", o));
  EXPECT_TRUE(glob_match("/d/*", "/d/.hidden", o));
  EXPECT_FALSE(glob_match("/d/*", "/d/sub/file", o));
  EXPECT_FALSE(glob_match("/d/?", "/d//", o));
  EXPECT_FALSE(glob_match("/d/[!a]x", "/d//x", o));
  EXPECT_TRUE(glob_match("/d/*", "/d/a\\b", o)) << "a backslash is a file-name character on its own";
}

TEST(GlobOptions, BackslashAsSeparatorIsOptIn) {
  GlobOptions o;
  o.literal_separator = true;
  o.backslash_is_separator = true;
  EXPECT_TRUE(glob_match("C:/d/*", "C:\\d\\file", o));
  EXPECT_FALSE(glob_match("C:/d/*", "C:\\d\\sub\\file", o));
}

TEST(GlobOptions, IgnoringCaseTouchesAsciiLettersOnly) {
  GlobOptions o;
  o.ignore_ascii_case = true;
  EXPECT_TRUE(glob_match("/Home/*", "/hOME/X", o));
  EXPECT_TRUE(glob_match("[a-c]", "B", o));
  EXPECT_TRUE(glob_match("[!a-c]", "D", o));
  EXPECT_FALSE(glob_match("[!a-c]", "B", o));
  EXPECT_FALSE(glob_match("\xc3\xa9", "\xc3\x89", o)) << "é and É differ outside ASCII";
}

TEST(GlobEscape, MakesEveryGlobCharacterLiteral) {
  for (const char* name : {"/home/a*b", "/x/[weird]?", "/plain"}) {
    EXPECT_TRUE(glob_match(glob_escape(name), name)) << name;
  }
  EXPECT_FALSE(glob_match(glob_escape("/home/a*b"), "/home/aXXb"));
  EXPECT_FALSE(glob_match(glob_escape("/x/?"), "/x/y"));
}

}  // namespace
}  // namespace sorv::bridge
