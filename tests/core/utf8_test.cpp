// The one UTF-8 check and repair of texts from outside.
#include "core/utf8.h"

#include <gtest/gtest.h>

namespace sorv::text {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(Utf8, InvalidSequencesAreReplacedOneMarkEach) {
  struct Case {
    std::string in, out;
    bool valid;
  };
  const Case cases[] = {
      {"plain", "plain", true},
      {"农资", "农资", true},
      {"\xF0\x9F\x8C\xBE", "\xF0\x9F\x8C\xBE", true},  // a four-byte character
      {"a\xFF"
       "b",
       "a" + kReplacement + "b", false},
      {"\xC3", kReplacement, false},                                        // cut short at the end
      {"\xE5\x86", kReplacement, false},                                    // cut short, one mark
      {"\xE5\x86z", kReplacement + "z", false},                             // cut short before ASCII
      {"\xC0\xAF", kReplacement + kReplacement, false},                     // overlong "/"
      {"\xED\xA0\x80", kReplacement + kReplacement + kReplacement, false},  // a surrogate
      {"\xF4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement,
       false},                                           // above U+10FFFF
      {"\x80\x80", kReplacement + kReplacement, false},  // lone continuation bytes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_valid_utf8(c.in), c.out);
    EXPECT_EQ(is_valid_utf8(c.in), c.valid);
  }
}

}  // namespace
}  // namespace sorv::text
