// The program a shop runs carries no test machinery: the control socket, the
// test page, the file-choice and print hooks and the fault points are linked
// into the test executable only.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace sorv {
namespace {

std::string contents(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Texts that only the test machinery holds: its environment variables, the
// control socket's commands and what the hooks report.
const char* const kTestOnlyTexts[] = {"SORV_TEST_CONTROL",
                                      "SORV_TEST_PAGE",
                                      "SORV_TEST_WINDOW_LABEL",
                                      "SORV_TEST_FAULT",
                                      "SORV_TEST_FILE_CHOICE",
                                      "SORV_TEST_PRINT_PDF",
                                      "eval-js",
                                      "tray-menu",
                                      "answered with the file printer"};

TEST(ShippedProgram, HoldsNoneOfTheTestMachinery) {
  const std::string shipped = contents(SORV_BINARY);
  const std::string faulty = contents(SORV_FAULTY_BINARY);
  ASSERT_FALSE(shipped.empty());
  for (const char* text : kTestOnlyTexts) {
    EXPECT_EQ(shipped.find(text), std::string::npos) << text << " is in " << SORV_BINARY;
    // The same look finds them where they belong.
    EXPECT_NE(faulty.find(text), std::string::npos) << text << " is missing from " << SORV_FAULTY_BINARY;
  }
}

}  // namespace
}  // namespace sorv
