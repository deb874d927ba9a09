// The folder scope on real folders: a made-up home with the application's
// data folders, a Download folder, a documents folder and another user's home.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "bridge/scope.h"

namespace sorv::bridge {
namespace {

namespace fs = std::filesystem;

constexpr const char* kId = "com.sorv.merchant.desktop";

config::ScopeGrant app_fs_scope() {
  config::ScopeGrant scope;
  for (const char* var : {"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG", "$DOWNLOAD"}) {
    scope.allow.push_back({{"path", var}});
    scope.allow.push_back({{"path", std::string(var) + "/*"}});
  }
  return scope;
}

class FsScope : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/sorv-fs-scope-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    home_ = root_ + "/home/shop";
    for (const auto& d : {home_ + "/.config/" + kId, home_ + "/.local/share/" + kId + "/logs",
                          home_ + "/Downloads/sub", home_ + "/Documents", root_ + "/home/other/Downloads"})
      fs::create_directories(d);
    touch(home_ + "/.config/" + kId + "/sorv.db");
    touch(home_ + "/Documents/secret.txt");
    touch(home_ + "/Downloads/old.exe");
    vars_.folders = {{"$APPCONFIG", home_ + "/.config/" + kId},
                     {"$APPDATA", home_ + "/.config/" + kId},
                     {"$APPLOCALDATA", home_ + "/.local/share/" + kId},
                     {"$APPCACHE", home_ + "/.local/share/" + kId},
                     {"$APPLOG", home_ + "/.local/share/" + kId + "/logs"},
                     {"$DOWNLOAD", home_ + "/Downloads"}};
  }
  void TearDown() override { fs::remove_all(root_); }

  static void touch(const std::string& path) { std::ofstream(path) << "x"; }
  Result<std::string> check(const std::string& path) const {
    return check_fs_path(app_fs_scope(), path, vars_);
  }
  std::string downloads() const { return home_ + "/Downloads"; }

  std::string root_, home_;
  PathVariables vars_;
};

TEST_F(FsScope, AdmitsFilesDirectlyInTheSixFolders) {
  for (const auto& path :
       {downloads() + "/sorv-update.exe", downloads() + "/old.exe", downloads(),
        home_ + "/.config/" + kId + "/sorv.db", home_ + "/.config/" + kId + "/.window-state.json",
        home_ + "/.local/share/" + kId + "/.cookies", home_ + "/.local/share/" + kId + "/logs/a.log",
        downloads() + "/sub"}) {
    auto result = check(path);
    EXPECT_TRUE(result.ok()) << path << ": " << (result.ok() ? "" : result.error().message);
  }
}

TEST_F(FsScope, AnswersTheResolvedPath) {
  auto result = check(downloads() + "//./sorv-update.exe");
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value(), downloads() + "/sorv-update.exe");
}

TEST_F(FsScope, RefusesEverythingElseWithThePathAsGiven) {
  for (const auto& path : {downloads() + "/sub/sorv-update.exe", home_ + "/Documents/secret.txt",
                           downloads() + "/../Documents/secret.txt", downloads() + "/../.bashrc",
                           downloads() + "/missing/../../Documents/new.txt", downloads() + "/missing/../../x",
                           root_ + "/home/other/Downloads/sorv-update.exe", home_ + "/.config/x", home_,
                           downloads() + "/..", std::string("/etc/passwd"), std::string("sorv-update.exe")}) {
    auto result = check(path);
    ASSERT_FALSE(result.ok()) << path << " admitted as " << result.value();
    EXPECT_EQ(result.error().message, "forbidden path: " + path);
  }
}

TEST_F(FsScope, FollowsSymbolicLinksOutOfTheFolder) {
  fs::create_symlink(home_ + "/Documents/secret.txt", downloads() + "/link-to-secret");
  fs::create_symlink(home_ + "/Documents/not-yet.txt", downloads() + "/dangling");
  fs::create_symlink(home_ + "/Documents", downloads() + "/docs");
  fs::create_symlink("loop-b", downloads() + "/loop-a");
  fs::create_symlink("loop-a", downloads() + "/loop-b");
  for (const auto& name : {"/link-to-secret", "/dangling", "/docs", "/docs/secret.txt", "/loop-a"})
    EXPECT_FALSE(check(downloads() + name).ok()) << name;
}

TEST_F(FsScope, FollowsLinksThatStayInside) {
  fs::create_symlink("old.exe", downloads() + "/current.exe");
  auto result = check(downloads() + "/current.exe");
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value(), downloads() + "/old.exe");
}

TEST_F(FsScope, AdmitsCanonicalPathsThroughALinkedHome) {
  std::string linked = root_ + "/linked-home";
  fs::create_symlink(home_, linked);
  PathVariables through_link = vars_;
  through_link.folders["$DOWNLOAD"] = linked + "/Downloads";
  EXPECT_TRUE(check_fs_path(app_fs_scope(), linked + "/Downloads/sorv-update.exe", through_link).ok());
  EXPECT_TRUE(check_fs_path(app_fs_scope(), downloads() + "/sorv-update.exe", through_link).ok());
}

// On Linux a name that differs only in letter case is another file or
// folder: "~/downloads" is no way into "~/Downloads".
TEST_F(FsScope, ComparesLetterCaseExactly) {
  fs::create_directories(home_ + "/downloads");
  fs::create_directories(home_ + "/DOWNLOADS");
  for (const auto& path : {home_ + "/downloads/sorv-update.exe", home_ + "/DOWNLOADS/sorv-update.exe",
                           home_ + "/downloads", home_ + "/.Config/" + kId + "/sorv.db"}) {
    auto result = check(path);
    ASSERT_FALSE(result.ok()) << path << " admitted as " << result.value();
    EXPECT_EQ(result.error().message, "forbidden path: " + path);
  }
  // Inside an admitted folder, the file's own name may have any case.
  EXPECT_TRUE(check(downloads() + "/Sorv-Update.EXE").ok());
}

TEST_F(FsScope, GlobCharactersInFolderNamesStayLiteral) {
  std::string odd = root_ + "/odd[1]*";
  fs::create_directories(odd);
  fs::create_directories(root_ + "/oddX*");
  PathVariables vars;
  vars.folders["$DOWNLOAD"] = odd;
  EXPECT_TRUE(check_fs_path(app_fs_scope(), odd + "/f", vars).ok());
  EXPECT_FALSE(check_fs_path(app_fs_scope(), root_ + "/oddX*/f", vars).ok());
}

TEST_F(FsScope, UnknownFolderAndDenyEntries) {
  PathVariables no_download = vars_;
  no_download.folders.erase("$DOWNLOAD");
  EXPECT_FALSE(check_fs_path(app_fs_scope(), downloads() + "/a", no_download).ok());
  auto scope = app_fs_scope();
  scope.deny.push_back({{"path", "$DOWNLOAD/*.exe"}});
  EXPECT_FALSE(check_fs_path(scope, downloads() + "/sorv-update.exe", vars_).ok());
  EXPECT_TRUE(check_fs_path(scope, downloads() + "/notes.txt", vars_).ok());
}

TEST_F(FsScope, RelativePathsAreTakenFromTheWorkingFolder) {
  std::string before = fs::current_path();
  fs::current_path(downloads());
  auto admitted = check("sorv-update.exe");
  auto refused = check("sub/sorv-update.exe");
  fs::current_path(before);
  ASSERT_TRUE(admitted.ok());
  EXPECT_EQ(admitted.value(), downloads() + "/sorv-update.exe");
  EXPECT_FALSE(refused.ok());
}

TEST_F(FsScope, OpenerPathUsesTheSameFolderRules) {
  config::ScopeGrant opener;
  opener.allow = {{{"url", "https://*"}}};
  auto refused = check_opener_path(opener, downloads(), vars_);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "Not allowed to open path " + downloads());
  EXPECT_TRUE(check_opener_path(app_fs_scope(), downloads(), vars_).ok());
  EXPECT_FALSE(check_opener_path(app_fs_scope(), downloads(), vars_, "nautilus").ok());
}

}  // namespace
}  // namespace sorv::bridge
