// "plugin:fs|write_file" on real files in a temporary home, with the
// application's real folder scope.
#include "services/fs/write_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../http/bridge_harness.h"
#include "services/factories.h"

namespace sorv::nettest {
namespace {

using nlohmann::json;

// Reads the whole file in binary mode, so bytes such as "\0" come back unchanged. A file that
// cannot be opened reads as an empty string.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Wraps text as a raw byte body, the form the page sends file contents in. The JSON-array form is
// tested separately below.
bridge::Payload raw(const std::string& text) {
  return bridge::Payload::of_bytes(bridge::Bytes(text.begin(), text.end()));
}

// home is declared before caller and fs, so it is built before them and destroyed after them. Each
// test gets a fresh temporary home, caller and fs service.
class WriteFileTest : public ::testing::Test {
 protected:
  Answer write(bridge::Payload body, std::map<std::string, std::string> headers) {
    return caller.call(*fs, Call{"write_file", std::move(body), std::move(headers), "sorv://app"});
  }
  // The update's form: a name relative to the Download folder (code 7).
  Answer write_download(const std::string& name, const std::string& content, json options = json::object()) {
    // Overwrites any baseDir the caller passed, so every write_download lands in the Download
    // folder. The other options (append, createNew, create, mode) pass through as given, and
    // dump() turns them into header text such as {"append":true,"baseDir":7}.
    options["baseDir"] = 7;
    return write(raw(content), {{"path", name}, {"options", options.dump()}});
  }

  TempHome home;
  BridgeCaller caller;
  std::unique_ptr<Service> fs = make_fs_service();
};

TEST_F(WriteFileTest, WritingTwiceLeavesOnlyTheSecondContent) {
  // The second content is shorter than the first, so reading back exactly "second" shows that the
  // write replaces the old bytes rather than overlaying them.
  ASSERT_TRUE(write_download("sorv-update.exe", "first installer, the longer one").ok);
  Answer second = write_download("sorv-update.exe", "second");
  ASSERT_TRUE(second.ok) << second.error;
  // A successful write answers with a JSON null and no other result.
  EXPECT_TRUE(second.json().is_null());
  EXPECT_EQ(read_file(home.downloads() / "sorv-update.exe"), "second");
}

TEST_F(WriteFileTest, OptionsChooseAppendOrCreateNew) {
  ASSERT_TRUE(write_download("log.txt", "one").ok);
  ASSERT_TRUE(write_download("log.txt", "+two", {{"append", true}}).ok);
  EXPECT_EQ(read_file(home.downloads() / "log.txt"), "one+two");

  // createNew on an existing file fails at open time and leaves "one+two" untouched.
  Answer again = write_download("log.txt", "new", {{"createNew", true}});
  EXPECT_FALSE(again.ok);
  const std::string path = (home.downloads() / "log.txt").string();
  // Only the prefix with the full path is checked, because the system's reason after "with error:
  // " varies.
  EXPECT_TRUE(again.error.starts_with("failed to open file at path: " + path + " with error: "))
      << again.error;
  EXPECT_EQ(read_file(path), "one+two");

  // createNew succeeds when the name is free. create:false refuses a missing file and makes
  // nothing.
  EXPECT_TRUE(write_download("fresh.txt", "x", {{"createNew", true}}).ok);
  Answer missing = write_download("absent.txt", "x", {{"create", false}});
  EXPECT_FALSE(missing.ok);
  EXPECT_FALSE(std::filesystem::exists(home.downloads() / "absent.txt"));
}

// lstat reports a link's own mode rather than its target's. Masking with 07777 keeps the
// permission, setuid, setgid and sticky bits and drops the file-type bits; if lstat fails, the
// zeroed struct gives 0.
unsigned mode_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// The names in a folder, hidden ones included: a temporary file left behind shows here.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
  // directory_iterator leaves out "." and "..". Sorting makes the comparison independent of
  // listing order.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(WriteFileTest, ModeSetsOnlyThePermissionBitsOfANewFile) {
  // Fixing the umask at 022 makes the expected modes predictable; the previous umask is put back
  // at the end.
  const mode_t saved = ::umask(022);
  struct Case {
    int mode;
    unsigned expected;
  };
  // The special bits are dropped and then the umask applies. For example, 04755 loses setuid and
  // gives 0755; 06777 loses setuid and setgid, and 022 clears group and other write, giving 0755;
  // 02700 gives 0700.
  const Case cases[] = {{0600, 0600},  {0755, 0755},  {04755, 0755},
                        {06777, 0755}, {01777, 0755}, {02700, 0700}};
  int n = 0;
  for (const auto& c : cases) {
    // Each case uses a new name, because mode only applies to a file the write creates, as the
    // next test shows.
    const std::string name = "file-" + std::to_string(n++) + ".bin";
    ASSERT_TRUE(write_download(name, "secret", {{"mode", c.mode}}).ok) << c.mode;
    // std::oct prints the requested mode in octal in the failure message.
    EXPECT_EQ(mode_of(home.downloads() / name), c.expected) << std::oct << c.mode;
  }
  ::umask(saved);
}

TEST_F(WriteFileTest, AReplacedFileKeepsItsPermissions) {
  // The first write creates the file as 0700. The second asks for 0644, but the replaced file
  // keeps 0700 while taking the new content.
  ASSERT_TRUE(write_download("sorv-update.exe", "old", {{"mode", 0700}}).ok);
  ASSERT_TRUE(write_download("sorv-update.exe", "new", {{"mode", 0644}}).ok);
  EXPECT_EQ(mode_of(home.downloads() / "sorv-update.exe"), 0700u);
  EXPECT_EQ(read_file(home.downloads() / "sorv-update.exe"), "new");
}

// A write that fails part-way (here the file-size limit stops it, as a full
// disk would) keeps the old installer whole and leaves no temporary file.
TEST_F(WriteFileTest, AFailedWriteKeepsTheOldFileWhole) {
  // 1000 bytes is under the 4096-byte limit set below, and it is written before that limit exists.
  const std::string old_content(1000, 'o');
  ASSERT_TRUE(write_download("sorv-update.exe", old_content).ok);
  const std::string path = (home.downloads() / "sorv-update.exe").string();
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Lowers this process's file-size limit to 4096 bytes. Writing past it raises SIGXFSZ, whose
  // default action ends the process.
  small.rlim_cur = 4096;
  // Ignoring SIGXFSZ makes the oversized write fail with an error instead; the previous handler is
  // saved so it can be restored.
  auto* previous = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // 64 × 1024 = 65536 bytes, sixteen times the limit, so the write stops part-way.
  Answer failed = write_download("sorv-update.exe", std::string(64 * 1024, 'n'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous);
  // The limit and the handler are restored before these checks, so the rest of the run is not
  // limited.
  EXPECT_FALSE(failed.ok);
  EXPECT_TRUE(failed.error.starts_with("failed to write bytes to file at path: " + path + " with error: "))
      << failed.error;
  EXPECT_EQ(read_file(path), old_content);
  // Only the installer remains; a leftover temporary file, hidden or not, would also be listed
  // here.
  EXPECT_EQ(names_in(home.downloads()), std::vector<std::string>{"sorv-update.exe"});
}

// A fresh account has no Download folder yet: the first save makes it, with
// the folders above it that are missing too.
TEST_F(WriteFileTest, TheDownloadFolderIsMadeWhenMissing) {
  // A umask of 022 is why each made folder is expected to be 0755.
  const mode_t saved = ::umask(022);
  struct Case {
    const char* user_dirs;  // config/user-dirs.dirs, or nothing
    std::filesystem::path folder;
  };
  // With no user-dirs file, the default Download folder is used. With the entry, $HOME stands for
  // home.root(), and the folder is two levels deep, neither of which exists yet.
  const Case cases[] = {
      {nullptr, home.downloads()},
      {"XDG_DOWNLOAD_DIR=\"$HOME/下载/新\"\n", home.root() / "下载" / "新"},
  };
  for (const auto& c : cases) {
    // The default folder is removed on each round, so the first save must make the folder itself.
    std::filesystem::remove_all(home.downloads());
    // The second case writes user-dirs.dirs under the temporary home's config folder, where the
    // folder lookup reads it.
    if (c.user_dirs) {
      std::filesystem::create_directories(home.root() / "config");
      std::ofstream(home.root() / "config" / "user-dirs.dirs") << c.user_dirs;
    }
    Answer saved_file = write_download("sorv-update.exe", "installer");
    ASSERT_TRUE(saved_file.ok) << c.folder << ": " << saved_file.error;
    EXPECT_EQ(read_file(c.folder / "sorv-update.exe"), "installer");
    struct stat info {};
    // stat checks that each made folder is 0755 under umask 022 and is owned by the running user.
    ASSERT_EQ(::stat(c.folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u) << c.folder;
    EXPECT_EQ(info.st_uid, ::getuid());
  }
  // Only the Download folder itself is made, not a folder a path names inside it.
  EXPECT_TRUE(write_download("sub/x.txt", "x").error.starts_with("forbidden path: "));
  // After the loop the second case's configuration is still in place, so the Download folder is
  // 下载/新, and no "sub" was made in it.
  EXPECT_FALSE(std::filesystem::exists(home.root() / "下载" / "新" / "sub"));
  ::umask(saved);
}

// A JSON array of values 0–255 is written as those bytes: [104,105,0] gives three bytes, "hi"
// followed by a NUL, which the length-3 string keeps.
TEST_F(WriteFileTest, BodyMayBeAnArrayOfByteValues) {
  ASSERT_TRUE(write(bridge::Payload::of_json(json::array({104, 105, 0})),
                    {{"path", "bytes.bin"}, {"options", R"({"baseDir":7})"}})
                  .ok);
  EXPECT_EQ(read_file(home.downloads() / "bytes.bin"), std::string("hi\0", 3));
  // The refused bodies are an object, a string, 256 (above a byte), -1 (below a byte) and a
  // non-number; all of them get the same text.
  for (json body :
       {json::object(), json("text"), json::array({1, 256}), json::array({-1}), json::array({"a"})}) {
    SCOPED_TRACE(body.dump());
    EXPECT_EQ(
        write(bridge::Payload::of_json(body), {{"path", "bytes.bin"}, {"options", R"({"baseDir":7})"}}).error,
        "unexpected invoke body");
  }
}

TEST_F(WriteFileTest, PathHeaderIsPercentDecodedAndMustBeUtf8) {
  // The path header is percent-decoded before use (%20 becomes a space), so the encoded name must
  // become the name checked on the next line.
  ASSERT_TRUE(
      write(raw("x"), {{"path", "%E5%AE%89%E8%A3%85%20%E5%8C%85.exe"}, {"options", R"({"baseDir":7})"}}).ok);
  EXPECT_TRUE(std::filesystem::exists(home.downloads() / "安装 包.exe"));

  // A 0xFF byte cannot appear in UTF-8 and is refused. A decoded NUL gets the same refusal text.
  EXPECT_EQ(write(raw("x"), {{"path", "bad%FF.exe"}, {"options", R"({"baseDir":7})"}}).error,
            "path is not a valid UTF-8");
  EXPECT_EQ(write(raw("x"), {{"path", "cut%00.exe"}, {"options", R"({"baseDir":7})"}}).error,
            "path is not a valid UTF-8");
  // A call with no path header fails with "missing file path".
  EXPECT_EQ(write(raw("x"), {{"options", R"({"baseDir":7})"}}).error, "missing file path");
}

TEST_F(WriteFileTest, InvalidOptionsHeaderIsIgnored) {
  const std::string target = (home.downloads() / "plain.txt").string();
  // The options header is not JSON, so it is treated as absent. The absolute path is then used as
  // given and lies directly in the Download folder.
  Answer a = write(raw("content"), {{"path", target}, {"options", "{not json"}});
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_EQ(read_file(target), "content");
}

TEST_F(WriteFileTest, FolderScopeAdmitsOnlyDirectChildrenOfItsFolders) {
  std::filesystem::create_directories(home.downloads() / "sub");
  const std::string nested = (home.downloads() / "sub" / "sorv-update.exe").string();
  // The subfolder exists, but a file inside it is refused; the error names the joined absolute
  // path.
  EXPECT_EQ(write_download("sub/sorv-update.exe", "x").error, "forbidden path: " + nested);
  EXPECT_FALSE(std::filesystem::exists(nested));

  const std::string escape = (home.downloads() / ".." / "escaped.txt").string();
  // A name climbing out with ".." is refused, and nothing appears in the home root.
  EXPECT_TRUE(write_download("../escaped.txt", "x").error.starts_with("forbidden path: "));
  EXPECT_FALSE(std::filesystem::exists(home.root() / "escaped.txt"));

  std::filesystem::create_directories(home.root() / "Documents");
  const std::string documents = (home.root() / "Documents" / "notes.txt").string();
  // A folder that is not in the scope, such as Documents, is refused even for a direct child.
  EXPECT_EQ(write(raw("x"), {{"path", documents}}).error, "forbidden path: " + documents);

  std::filesystem::create_directories(home.root() / "config" / "com.sorv.merchant.desktop");
  const std::string roaming = (home.root() / "config" / "com.sorv.merchant.desktop" / "sorv.db").string();
  // A direct child of this config subfolder is within the scope and is written.
  EXPECT_TRUE(write(raw("x"), {{"path", roaming}}).ok);
}

// The scope is checked before the file is opened; what changes in between
// must not lead the write elsewhere. Here the change is made right after the
// check, and the write is given the path that the check answered.
TEST_F(WriteFileTest, ALinkMadeAfterTheCheckDoesNotLeadTheWriteOutside) {
  std::filesystem::create_directories(home.root() / "Documents");
  const auto outside = home.root() / "Documents" / "notes.txt";
  std::ofstream(outside) << "the user's notes";
  const auto target = home.downloads() / "sorv-update.exe";
  // The target name is made a link to a file in Documents. This stands for a change made just
  // after the scope check.
  std::filesystem::create_symlink(outside, target);
  // write_bytes is called directly, skipping the scope check, with the path the check would have
  // approved.
  auto written = fs::write_bytes(target.string(), {'x'}, fs::WriteOptions{});
  ASSERT_TRUE(written.ok()) << written.error().message;
  EXPECT_EQ(read_file(outside), "the user's notes");
  // The write replaced the link itself with a regular file instead of following it, so the notes
  // outside are unchanged.
  EXPECT_FALSE(std::filesystem::is_symlink(target));
  EXPECT_EQ(read_file(target), "x");

  // Append must open the existing file rather than replace it; with a link at that name the open
  // fails, and nothing is appended to the link's target.
  std::filesystem::create_symlink(outside, home.downloads() / "log.txt");
  fs::WriteOptions append;
  append.append = true;
  EXPECT_FALSE(fs::write_bytes((home.downloads() / "log.txt").string(), {'x'}, append).ok());
  EXPECT_EQ(read_file(outside), "the user's notes");
}

TEST_F(WriteFileTest, AFolderSwappedForALinkAfterTheCheckIsNotWrittenInto) {
  const auto documents = home.root() / "Documents";
  std::filesystem::create_directories(documents);
  // The real Download folder is moved aside, kept for the second half, so a link to Documents can
  // take its name.
  std::filesystem::rename(home.downloads(), home.root() / "Downloads.old");
  std::filesystem::create_symlink(documents, home.downloads());
  const std::string path = (home.downloads() / "sorv-update.exe").string();
  auto written = fs::write_bytes(path, {'x'}, fs::WriteOptions{});
  ASSERT_FALSE(written.ok());
  EXPECT_TRUE(written.error().message.starts_with("failed to open file at path: " + path + " with error: "))
      << written.error().message;
  // Documents stays empty, not even holding a temporary file, so nothing was written through the
  // swapped folder.
  EXPECT_EQ(names_in(documents), std::vector<std::string>{});

  // Deeper: a folder above the checked one swapped for a link.
  std::filesystem::remove(home.downloads());
  // The real Download folder is put back before the deeper case.
  std::filesystem::rename(home.root() / "Downloads.old", home.downloads());
  const auto elsewhere = home.root() / "elsewhere";
  // elsewhere/Downloads is made while still inside the real home, so after the rename below it
  // sits at the link's target.
  std::filesystem::create_directories(elsewhere / "Downloads");
  const auto real_root = home.root().string() + ".real";
  std::filesystem::rename(home.root(), real_root);
  // The home root itself becomes a link. Resolved through it, the path would land in
  // elsewhere/Downloads.
  std::filesystem::create_symlink(real_root + "/elsewhere", home.root());
  auto deeper = fs::write_bytes(path, {'x'}, fs::WriteOptions{});
  // The link is removed and the real root renamed back before any check, so the rest of the test
  // and the TempHome cleanup see the original layout.
  std::filesystem::remove(home.root());
  std::filesystem::rename(real_root, home.root());
  EXPECT_FALSE(deeper.ok());
  // After the restore, this path is the real elsewhere/Downloads, and it must be empty.
  EXPECT_EQ(names_in(elsewhere / "Downloads"), std::vector<std::string>{});
}

TEST_F(WriteFileTest, UnknownFolderCodeIsRefused) {
  // A baseDir code with no folder behind it fails with "unknown path".
  EXPECT_EQ(write(raw("x"), {{"path", "a.txt"}, {"options", R"({"baseDir":999})"}}).error, "unknown path");
}

}  // namespace
}  // namespace sorv::nettest
