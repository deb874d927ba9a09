// The per-user folders from the XDG variables and user-dirs.dirs.
#include "core/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "env_guard.h"

namespace sorv::paths {
namespace {

namespace fs = std::filesystem;
// The identifier appended to each per-user data folder.
const std::string kId = "com.sorv.merchant.desktop";

// umask can only be read by setting it, so this sets 0 and at once restores the previous mask.
mode_t current_umask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

class Paths : public ::testing::Test {
 protected:
  // Each test gets a fresh mkdtemp folder holding a fake HOME, and the three XDG variables are
  // cleared so every test starts from the defaults.
  void SetUp() override {
    char tmpl[] = "/tmp/sorv-paths-XXXXXX";
    root_ = ::mkdtemp(tmpl);
    home_ = root_ + "/home";
    fs::create_directories(home_);
    env_.set("HOME", home_);
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) env_.set(v, std::nullopt);
  }
  // Removes the whole temporary tree, the fake HOME included.
  void TearDown() override { fs::remove_all(root_); }
  // The stream is a temporary, so the file is flushed and closed at the end of the statement,
  // before download_dir reads it.
  void write_user_dirs(const std::string& dir, const std::string& text) {
    fs::create_directories(dir);
    std::ofstream(dir + "/user-dirs.dirs") << text;
  }

  std::string root_, home_;
  shell_testing::EnvGuard env_;
};

// With no XDG variables set, the defaults are $HOME/.config and $HOME/.local/share, each with the
// identifier appended.
TEST_F(Paths, DataFoldersFollowXdgVariablesWhenAbsolute) {
  EXPECT_EQ(roaming_data_dir(kId), home_ + "/.config/" + kId);
  EXPECT_EQ(local_data_dir(kId), home_ + "/.local/share/" + kId);
  env_.set("XDG_CONFIG_HOME", root_ + "/cfg");
  env_.set("XDG_DATA_HOME", root_ + "/data");
  EXPECT_EQ(roaming_data_dir(kId), root_ + "/cfg/" + kId);
  EXPECT_EQ(local_data_dir(kId), root_ + "/data/" + kId);
  // Relative values are ignored, as the XDG rules say.
  env_.set("XDG_CONFIG_HOME", "relative/cfg");
  // An empty value is handled like the relative one: both fall back to the HOME defaults.
  env_.set("XDG_DATA_HOME", "");
  EXPECT_EQ(roaming_data_dir(kId), home_ + "/.config/" + kId);
  EXPECT_EQ(local_data_dir(kId), home_ + "/.local/share/" + kId);
}

TEST_F(Paths, DownloadFolderFromUserDirs) {
  struct Case {
    const char* file;
    std::string expected;
  };
  // A file without the key, or with an unusable value (a relative path, or "$HOMEWORK", which is
  // not the $HOME prefix), gives $HOME/Downloads. A trailing slash is dropped, spaces around the
  // key and "=" are accepted, and when the key appears twice the last one wins.
  const Case cases[] = {
      {"", home_ + "/Downloads"},
      {"# only a comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", home_ + "/Downloads"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/下载\"\n", home_ + "/下载"},
      {"  XDG_DOWNLOAD_DIR = \"$HOME/Downloads/\"  \n", home_ + "/Downloads"},
      {"XDG_DOWNLOAD_DIR=\"/srv/downloads\"\n", "/srv/downloads"},
      {"XDG_DOWNLOAD_DIR=\"$HOME\"\n", home_},
      {"XDG_DOWNLOAD_DIR=\"$HOMEWORK/x\"\n", home_ + "/Downloads"},
      {"XDG_DOWNLOAD_DIR=\"relative\"\n", home_ + "/Downloads"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/a\"\nXDG_DOWNLOAD_DIR=\"$HOME/b\"\n", home_ + "/b"},
  };
  for (const auto& c : cases) {
    // Every case overwrites the same file, so earlier cases leave nothing behind.
    write_user_dirs(home_ + "/.config", c.file);
    EXPECT_EQ(download_dir(), c.expected) << c.file;
  }
  // Once XDG_CONFIG_HOME is set, user-dirs.dirs is read from that folder instead of $HOME/.config.
  env_.set("XDG_CONFIG_HOME", root_ + "/elsewhere");
  write_user_dirs(root_ + "/elsewhere", "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n");
  EXPECT_EQ(download_dir(), home_ + "/Fetched");
}

TEST_F(Paths, RuntimeFolderPrefersXdgAndFallsBackToAPrivateFolder) {
  env_.set("XDG_RUNTIME_DIR", root_);
  EXPECT_EQ(runtime_dir(kId), root_);

  env_.set("XDG_RUNTIME_DIR", std::nullopt);
  // The process id keeps the fallback name unique per run; the folder takes the form
  // /tmp/<id>-<uid>.
  std::string id = "com.sorv.test-" + std::to_string(::getpid());
  std::string expected = "/tmp/" + id + "-" + std::to_string(::getuid());
  // Removes any leftover folder so that runtime_dir has to create it.
  fs::remove_all(expected);
  ASSERT_EQ(runtime_dir(id), expected);
  struct stat st {};
  ASSERT_EQ(::lstat(expected.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A folder others can enter is not trusted with the guard.
  ::chmod(expected.c_str(), 0755);
  EXPECT_FALSE(runtime_dir(id).has_value());
  fs::remove_all(expected);

  // Nor is a symbolic link planted under that name.
  fs::create_directory_symlink(root_, expected);
  EXPECT_FALSE(runtime_dir(id).has_value());
  fs::remove(expected);
}

TEST_F(Paths, EnsurePrivateDirCreatesMissingParentsOwnerOnly) {
  std::string deep = root_ + "/a/b/c";
  ASSERT_TRUE(ensure_private_dir(deep).ok());
  // Every missing parent gets 0700 too, not only the last folder.
  for (const std::string& p : {root_ + "/a", root_ + "/a/b", deep}) {
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0) << p;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
  }
  EXPECT_TRUE(ensure_private_dir(deep).ok());  // already there
  std::ofstream(root_ + "/file") << "x";
  // A path that is a file, or that runs through a file, fails instead of being replaced.
  EXPECT_FALSE(ensure_private_dir(root_ + "/file").ok());
  EXPECT_FALSE(ensure_private_dir(root_ + "/file/below").ok());
}

TEST_F(Paths, EnsureDownloadDirCreatesTheUsersFolderOpenToReading) {
  write_user_dirs(home_ + "/.config", "XDG_DOWNLOAD_DIR=\"$HOME/下载/店铺\"\n");
  auto made = ensure_download_dir();
  ASSERT_TRUE(made.ok()) << made.error().message;
  EXPECT_EQ(made.value(), home_ + "/下载/店铺");
  for (const std::string& p : {home_ + "/下载", home_ + "/下载/店铺"}) {
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0) << p;
    // Download folders get 0755 filtered by the umask; a umask of 022 gives 0755, and 077 gives
    // 0700.
    EXPECT_EQ(st.st_mode & 0777, 0755u & ~current_umask()) << p;
  }
  EXPECT_TRUE(ensure_download_dir().ok());  // already there

  std::ofstream(home_ + "/plain") << "x";
  write_user_dirs(home_ + "/.config", "XDG_DOWNLOAD_DIR=\"$HOME/plain/Downloads\"\n");
  auto blocked = ensure_download_dir();
  ASSERT_FALSE(blocked.ok());
  // The error must name the file that blocks the path.
  EXPECT_NE(blocked.error().message.find(home_ + "/plain"), std::string::npos) << blocked.error().message;
}

}  // namespace
}  // namespace sorv::paths
