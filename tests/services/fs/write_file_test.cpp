// "plugin:fs|write_file" on real files in a temporary home, with the
// application's real folder scope.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "../http/bridge_harness.h"
#include "services/factories.h"

namespace sorv::nettest {
namespace {

using nlohmann::json;

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bridge::Payload raw(const std::string& text) {
  return bridge::Payload::of_bytes(bridge::Bytes(text.begin(), text.end()));
}

class WriteFileTest : public ::testing::Test {
 protected:
  Answer write(bridge::Payload body, std::map<std::string, std::string> headers) {
    return caller.call(*fs, Call{"write_file", std::move(body), std::move(headers), "sorv://app"});
  }
  // The update's form: a name relative to the Download folder (code 7).
  Answer write_download(const std::string& name, const std::string& content, json options = json::object()) {
    options["baseDir"] = 7;
    return write(raw(content), {{"path", name}, {"options", options.dump()}});
  }

  TempHome home;
  BridgeCaller caller;
  std::unique_ptr<Service> fs = make_fs_service();
};

TEST_F(WriteFileTest, WritingTwiceLeavesOnlyTheSecondContent) {
  ASSERT_TRUE(write_download("sorv-update.exe", "first installer, the longer one").ok);
  Answer second = write_download("sorv-update.exe", "second");
  ASSERT_TRUE(second.ok) << second.error;
  EXPECT_TRUE(second.json().is_null());
  EXPECT_EQ(read_file(home.downloads() / "sorv-update.exe"), "second");
}

TEST_F(WriteFileTest, OptionsChooseAppendOrCreateNew) {
  ASSERT_TRUE(write_download("log.txt", "one").ok);
  ASSERT_TRUE(write_download("log.txt", "+two", {{"append", true}}).ok);
  EXPECT_EQ(read_file(home.downloads() / "log.txt"), "one+two");

  Answer again = write_download("log.txt", "new", {{"createNew", true}});
  EXPECT_FALSE(again.ok);
  const std::string path = (home.downloads() / "log.txt").string();
  EXPECT_TRUE(again.error.starts_with("failed to open file at path: " + path + " with error: "))
      << again.error;
  EXPECT_EQ(read_file(path), "one+two");

  EXPECT_TRUE(write_download("fresh.txt", "x", {{"createNew", true}}).ok);
  Answer missing = write_download("absent.txt", "x", {{"create", false}});
  EXPECT_FALSE(missing.ok);
  EXPECT_FALSE(std::filesystem::exists(home.downloads() / "absent.txt"));
}

TEST_F(WriteFileTest, ModeSetsThePermissionsOfANewFile) {
  ASSERT_TRUE(write_download("private.bin", "secret", {{"mode", 0600}}).ok);
  struct stat info {};
  ASSERT_EQ(::stat((home.downloads() / "private.bin").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(WriteFileTest, BodyMayBeAnArrayOfByteValues) {
  ASSERT_TRUE(write(bridge::Payload::of_json(json::array({104, 105, 0})),
                    {{"path", "bytes.bin"}, {"options", R"({"baseDir":7})"}})
                  .ok);
  EXPECT_EQ(read_file(home.downloads() / "bytes.bin"), std::string("hi\0", 3));
  for (json body :
       {json::object(), json("text"), json::array({1, 256}), json::array({-1}), json::array({"a"})}) {
    SCOPED_TRACE(body.dump());
    EXPECT_EQ(
        write(bridge::Payload::of_json(body), {{"path", "bytes.bin"}, {"options", R"({"baseDir":7})"}}).error,
        "unexpected invoke body");
  }
}

TEST_F(WriteFileTest, PathHeaderIsPercentDecodedAndMustBeUtf8) {
  ASSERT_TRUE(
      write(raw("x"), {{"path", "%E5%AE%89%E8%A3%85%20%E5%8C%85.exe"}, {"options", R"({"baseDir":7})"}}).ok);
  EXPECT_TRUE(std::filesystem::exists(home.downloads() / "安装 包.exe"));

  EXPECT_EQ(write(raw("x"), {{"path", "bad%FF.exe"}, {"options", R"({"baseDir":7})"}}).error,
            "path is not a valid UTF-8");
  EXPECT_EQ(write(raw("x"), {{"path", "cut%00.exe"}, {"options", R"({"baseDir":7})"}}).error,
            "path is not a valid UTF-8");
  EXPECT_EQ(write(raw("x"), {{"options", R"({"baseDir":7})"}}).error, "missing file path");
}

TEST_F(WriteFileTest, InvalidOptionsHeaderIsIgnored) {
  const std::string target = (home.downloads() / "plain.txt").string();
  Answer a = write(raw("content"), {{"path", target}, {"options", "{not json"}});
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_EQ(read_file(target), "content");
}

TEST_F(WriteFileTest, FolderScopeAdmitsOnlyDirectChildrenOfItsFolders) {
  std::filesystem::create_directories(home.downloads() / "sub");
  const std::string nested = (home.downloads() / "sub" / "sorv-update.exe").string();
  EXPECT_EQ(write_download("sub/sorv-update.exe", "x").error, "forbidden path: " + nested);
  EXPECT_FALSE(std::filesystem::exists(nested));

  const std::string escape = (home.downloads() / ".." / "escaped.txt").string();
  EXPECT_TRUE(write_download("../escaped.txt", "x").error.starts_with("forbidden path: "));
  EXPECT_FALSE(std::filesystem::exists(home.root() / "escaped.txt"));

  std::filesystem::create_directories(home.root() / "Documents");
  const std::string documents = (home.root() / "Documents" / "notes.txt").string();
  EXPECT_EQ(write(raw("x"), {{"path", documents}}).error, "forbidden path: " + documents);

  std::filesystem::create_directories(home.root() / "config" / "com.sorv.merchant.desktop");
  const std::string roaming = (home.root() / "config" / "com.sorv.merchant.desktop" / "sorv.db").string();
  EXPECT_TRUE(write(raw("x"), {{"path", roaming}}).ok);
}

TEST_F(WriteFileTest, UnknownFolderCodeIsRefused) {
  EXPECT_EQ(write(raw("x"), {{"path", "a.txt"}, {"options", R"({"baseDir":999})"}}).error, "unknown path");
}

}  // namespace
}  // namespace sorv::nettest
