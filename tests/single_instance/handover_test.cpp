// The hand-over message: how a second start's working directory and
// arguments are written, framed and read back.
#include "services/single_instance/handover.h"

#include <gtest/gtest.h>

namespace sorv::single_instance {
namespace {

// The bytes parse_handover puts in place of each invalid UTF-8 sequence.
const std::string kReplacement = "\xEF\xBF\xBD";

TEST(Handover, NamesFollowTheIdentifier) {
  // Both names are the identifier with a fixed suffix, one for the lock file and one for the
  // socket.
  EXPECT_EQ(lock_name("com.sorv.merchant.desktop"), "com.sorv.merchant.desktop-sim");
  EXPECT_EQ(endpoint_name("com.sorv.merchant.desktop"), "com.sorv.merchant.desktop-sic");
}

// Data is cwd, "|", the arguments joined by "|", then a NUL. The lengths are given explicitly
// because the literals hold a NUL that the const char* constructor would stop at; for example, 10
// + 1 + 13 bytes + NUL = 25.
TEST(Handover, DataIsCwdBarArgumentsJoinedWithBarsAndANul) {
  using Args = std::vector<std::string>;
  struct Case {
    std::optional<std::string> cwd;
    Args args;
    std::string data;
  };
  const Case cases[] = {
      {"/home/shop", {"/usr/bin/sorv"}, std::string("/home/shop|/usr/bin/sorv\0", 25)},
      {"/home/shop",
       {"/usr/bin/sorv", "a b", "订单"},
       std::string("/home/shop|/usr/bin/sorv|a b|订单\0", 36)},
      {std::nullopt, {"sorv"}, std::string("|sorv\0", 6)},
      {"/bad\xFF", {"sorv"}, std::string("|sorv\0", 6)},  // not valid UTF-8: sent empty
      {"/x", {}, std::string("/x|\0", 4)},
  };
  // With no arguments a trailing bar remains: "/x|" then the NUL.
  for (const auto& c : cases) EXPECT_EQ(handover_data(c.cwd, c.args), c.data);
}

TEST(Handover, FrameCarriesKindAndLengthLittleEndian) {
  std::string data("/w|sorv\0", 8);
  std::string f = frame(kHandoverKind, data);
  // The frame is an 8-byte header followed by the data unchanged, so 8 + 8 = 16.
  ASSERT_EQ(f.size(), 16u);
  // The header holds the kind, then the data length, each in four little-endian bytes; here the
  // kind reads back as 1542 and the length as 8.
  EXPECT_EQ(f.substr(0, 8), std::string("\x06\x06\x00\x00\x08\x00\x00\x00", 8));
  EXPECT_EQ(f.substr(8), data);
  unsigned char header[kFrameHeaderSize];
  std::copy(f.begin(), f.begin() + 8, header);
  FrameHeader h = read_header(header);
  EXPECT_EQ(h.kind, 1542u);
  EXPECT_EQ(h.length, 8u);

  // Reversed bytes confirm little-endian order, and an all-ones length reads back as the maximum
  // unsigned 32-bit value without being rejected.
  unsigned char big[kFrameHeaderSize] = {0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(read_header(big).kind, 0x12345678u);
  EXPECT_EQ(read_header(big).length, 0xFFFFFFFFu);
}

TEST(Handover, ParsingSplitsAtEveryBarAndStopsAtTheNul) {
  using Args = std::vector<std::string>;
  struct Case {
    std::string data;
    std::string cwd;
    Args args;
  };
  // Bars are not escaped, so each one splits. The first piece is the cwd, the data ends at the
  // first NUL, and empty pieces between trailing bars stay as empty arguments.
  const Case cases[] = {
      {std::string("/home|/usr/bin/sorv\0", 20), "/home", {"/usr/bin/sorv"}},
      // A "|" inside the working directory or an argument makes more pieces.
      {std::string("/a|b|/usr/bin/sorv|x|y\0", 23), "/a", {"b", "/usr/bin/sorv", "x", "y"}},
      {std::string("|sorv\0", 6), "", {"sorv"}},
      {std::string("no bar at all\0", 14), "no bar at all", {}},
      {std::string("/w|sorv||\0", 10), "/w", {"sorv", "", ""}},
      {std::string("/w|sorv\0|ignored", 16), "/w", {"sorv"}},
      {"/w|sorv", "/w", {"sorv"}},  // a missing NUL ends at the data's end
      {"", "", {}},
  };
  for (const auto& c : cases) {
    Handover h = parse_handover(c.data);
    EXPECT_EQ(h.cwd, c.cwd) << c.data;
    EXPECT_EQ(h.args, c.args) << c.data;
  }
}

TEST(Handover, WriteThenReadGivesBackWhatWasSent) {
  std::vector<std::string> args{"/opt/sorv/sorv", "--flag", "价格"};
  // The round trip holds only because no value contains a bar.
  Handover h = parse_handover(handover_data(std::string("/srv/店"), args));
  EXPECT_EQ(h.cwd, "/srv/店");
  EXPECT_EQ(h.args, args);
}

TEST(Handover, InvalidUtf8IsReplacedOneMarkPerSequence) {
  // Each invalid spot gets exactly one mark, and the NUL still ends the data.
  Handover h = parse_handover(std::string("/w\xFF|a\xC3\0", 7));
  EXPECT_EQ(h.cwd, "/w" + kReplacement);
  EXPECT_EQ(h.args, std::vector<std::string>{"a" + kReplacement});
}

}  // namespace
}  // namespace sorv::single_instance
