// Where a page's download lands: the name it may have, the numbering of
// names that are taken, and the exclusive reservation in the folder.

#include "platform/download_target.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace sorv::platform {
namespace {

namespace fs = std::filesystem;

TEST(DownloadTarget, OnlyTheEmbeddedPagesCountAsTheApplications) {
  struct Case {
    const char* url;
    bool app;
  };
  const Case cases[] = {
      {"sorv://app/index.html", true},
      {"sorv://app/", true},
      {"sorv://app", false},
      {"sorv://application/index.html", false},
      {"sorv://app.example.com/index.html", false},
      {"http://app/index.html", false},
      {"file:///tmp/page.html", false},
      {"about:blank", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_app_page(c.url), c.app) << c.url;
}

TEST(DownloadTarget, OnlyBlobsOfTheApplicationsOriginAreItsOwnDownloads) {
  struct Case {
    const char* url;
    bool own;
  };
  const Case cases[] = {
      {"blob:sorv://app/11d7c128-2de0-49fb-a746-51654a33f42c", true},
      // Made by a frame of an opaque origin (a data: or sandboxed srcdoc frame).
      {"blob:null/99107a65-072f-4c69-b4ec-99b44d56d323", false},
      // Any frame can write a data: address or link to one elsewhere.
      {"data:image/png;base64,AQID", false},
      {"sorv://app/logo.png", false},
      {"http://127.0.0.1:8787/broken.png", false},
      // Look-alikes of the application's origin.
      {"blob:sorv://application/11d7c128", false},
      {"blob:sorv://app.example.com/11d7c128", false},
      {"blob:sorv://app", false},
      {"blob:http://app/11d7c128", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_app_blob(c.url), c.own) << c.url;
}

// Folder parts are cut away for both separators (the literal holds two backslashes), control
// characters are dropped, trailing spaces are trimmed, and a name that ends up empty, "." or ".."
// becomes "download".
TEST(DownloadTarget, SuggestedNamesAreReducedToAPlainFileName) {
  struct Case {
    const char* suggested;
    const char* name;
  };
  const Case cases[] = {
      {"送货单-3f9a2c1b.png", "送货单-3f9a2c1b.png"},
      {"../../.bashrc", ".bashrc"},
      {"/etc/passwd", "passwd"},
      {"folder\\\\evil.exe", "evil.exe"},
      {"line\nbreak\t.png", "linebreak.png"},
      {"trailing  ", "trailing"},
      {"..", "download"},
      {".", "download"},
      {"", "download"},
      {"dir/", "download"},
  };
  for (const auto& c : cases) EXPECT_EQ(download_file_name(c.suggested), c.name) << c.suggested;
}

// Number 0 leaves the name unchanged; otherwise " (n)" goes before the last dot only, so
// "archive.tar.gz" becomes "archive.tar (1).gz", while a leading dot as in ".profile" is not
// treated as an extension and the number is added at the end.
TEST(DownloadTarget, NumbersGoBeforeTheLastExtension) {
  struct Case {
    const char* name;
    unsigned number;
    const char* numbered;
  };
  const Case cases[] = {
      {"送货单-3f9a2c1b.png", 0, "送货单-3f9a2c1b.png"},
      {"送货单-3f9a2c1b.png", 1, "送货单-3f9a2c1b (1).png"},
      {"对账单.png", 12, "对账单 (12).png"},
      {"archive.tar.gz", 1, "archive.tar (1).gz"},
      {"README", 2, "README (2)"},
      {".profile", 1, ".profile (1)"},
  };
  for (const auto& c : cases) EXPECT_EQ(numbered_file_name(c.name, c.number), c.numbered) << c.name;
}

// Each test gets its own folder from mkdtemp, which TearDown removes with everything in it.
class Reservation : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sorv-download-XXXXXX";
    folder_ = ::mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(folder_); }
  // Returns the whole file as text, or an empty string when the file cannot be opened.
  std::string read(const std::string& name) {
    std::ifstream in(folder_ + "/" + name);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string folder_;
};

// With "送货单.png" and "送货单 (2).png" already present, three calls give (1), (3) and (4): each call
// creates an empty file, so the next call sees that name as taken.
TEST_F(Reservation, TakesTheFirstFreeNameAndLeavesExistingFilesAlone) {
  std::ofstream(folder_ + "/送货单.png") << "first";
  std::ofstream(folder_ + "/送货单 (2).png") << "third";
  const std::string expected[] = {"送货单 (1).png", "送货单 (3).png", "送货单 (4).png"};
  for (const auto& name : expected) {
    auto reserved = reserve_download_file(folder_, "送货单.png");
    ASSERT_TRUE(reserved.ok()) << reserved.error().message;
    EXPECT_EQ(reserved.value(), folder_ + "/" + name);
    EXPECT_TRUE(fs::is_regular_file(reserved.value()));
    EXPECT_EQ(fs::file_size(reserved.value()), 0u);
  }
  // The reservations never overwrite files that were already there, so the original contents are
  // still present.
  EXPECT_EQ(read("送货单.png"), "first");
  EXPECT_EQ(read("送货单 (2).png"), "third");
}

// A directory and a dangling symbolic link each occupy a name. The check at the end shows that the
// reservation did not create a file through the link's target.
TEST_F(Reservation, ANameTakenByAFolderOrALinkIsSkipped) {
  fs::create_directory(folder_ + "/photo.png");
  fs::create_symlink("/nonexistent/target", folder_ + "/photo (1).png");
  auto reserved = reserve_download_file(folder_, "photo.png");
  ASSERT_TRUE(reserved.ok()) << reserved.error().message;
  EXPECT_EQ(reserved.value(), folder_ + "/photo (2).png");
  EXPECT_FALSE(fs::exists("/nonexistent/target"));
}

// Reserving in a folder that does not exist fails, and the message must name the full path that
// was tried.
TEST_F(Reservation, AFolderThatCannotTakeTheFileIsAnError) {
  auto missing = reserve_download_file(folder_ + "/gone", "a.png");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message.find(folder_ + "/gone/a.png"), std::string::npos)
      << missing.error().message;
}

}  // namespace
}  // namespace sorv::platform
