// The path module: folder codes resolved in a temporary home, and paths
// joined and taken apart as text.
#include <gtest/gtest.h>

#include <fstream>

#include "../http/bridge_harness.h"
#include "services/core_modules.h"
#include "services/factories.h"
#include "services/path/path_text.h"

namespace sorv::nettest {
namespace {

using nlohmann::json;

TEST(PathJoin, NormalisesThePartsItJoins) {
  struct Case {
    std::vector<std::string> parts;
    std::string joined;
  };
  // Shows that join collapses repeated slashes, drops "." and trailing slashes, lets ".." remove
  // the previous segment, drops ".." with nothing before it in a relative path, and yields "."
  // when nothing remains.
  for (const Case& c : std::vector<Case>{
           {{"/home/u/Downloads", "sorv-update.exe"}, "/home/u/Downloads/sorv-update.exe"},
           {{"/home/u/Downloads/", "sorv-update.exe"}, "/home/u/Downloads/sorv-update.exe"},
           {{"/home/u/Downloads//", "/sorv-update.exe"}, "/home/u/Downloads/sorv-update.exe"},
           {{"a", ".", "b", "./c"}, "a/b/c"},
           {{"a/b", "..", "c"}, "a/c"},
           {{"a", "../..", "b"}, "b"},
           {{"/", "..", "etc"}, "/etc"},
           {{"dir/"}, "dir"},
           {{}, "."},
           {{"", ""}, "."},
           {{"."}, "."},
           {{"a", ".."}, "."},
           {{"/"}, "/"},
       }) {
    // The trace prints the parts as a JSON array so a failing case can be identified.
    SCOPED_TRACE(json(c.parts).dump());
    EXPECT_EQ(path::join(c.parts), c.joined);
  }
}

TEST(PathParts, TakesPathsApart) {
  EXPECT_EQ(path::dirname("/home/u/file.txt"), "/home/u");
  // A file at the root has "/" as its folder; a bare name has ".".
  EXPECT_EQ(path::dirname("/file.txt"), "/");
  EXPECT_EQ(path::dirname("file.txt"), ".");
  EXPECT_EQ(path::basename("/home/u/file.txt/"), "file.txt");
  // A trailing slash is ignored, and "/" has no base name.
  EXPECT_EQ(path::basename("/"), std::nullopt);
  // Only the text after the last dot counts, without the dot; a name whose only dot leads it has
  // no extension.
  EXPECT_EQ(path::extname("/a/archive.tar.gz"), "gz");
  EXPECT_EQ(path::extname("/a/.bashrc"), std::nullopt);
  EXPECT_EQ(path::extname("/a/noext"), std::nullopt);
  EXPECT_TRUE(path::is_absolute("/a"));
  EXPECT_FALSE(path::is_absolute("a/b"));
  // An absolute part discards "x" and the base, then ".." and "opt" give "/opt"; with no absolute
  // part the parts join onto the base.
  EXPECT_EQ(path::resolve({"x", "/etc", "..", "opt"}, "/home/u"), "/opt");
  EXPECT_EQ(path::resolve({"x", "y"}, "/home/u"), "/home/u/x/y");
}

// TempHome gives each test a fresh home so folder codes resolve inside it.
class PathServiceTest : public ::testing::Test {
 protected:
  Answer call(const std::string& command, json args) { return caller.call(*paths, command, std::move(args)); }
  TempHome home;
  BridgeCaller caller;
  std::unique_ptr<Service> paths = make_path_service();
};

TEST_F(PathServiceTest, ResolvesTheDownloadFolderAndJoinsToIt) {
  // Code 7 resolves to the home's downloads folder, and a "path" argument is joined onto it.
  EXPECT_EQ(call("resolve_directory", {{"directory", 7}}).json(), home.downloads().string());
  EXPECT_EQ(call("resolve_directory", {{"directory", 7}, {"path", "sorv-update.exe"}}).json(),
            (home.downloads() / "sorv-update.exe").string());
  // The trailing slash on the first part is not doubled.
  Answer joined = call("join", {{"paths", {home.downloads().string() + "/", "sorv-update.exe"}}});
  EXPECT_EQ(joined.json(), (home.downloads() / "sorv-update.exe").string());
}

TEST_F(PathServiceTest, DownloadFolderFollowsTheUserDirsFile) {
  std::filesystem::create_directories(home.root() / "config");
  // $HOME in user-dirs.dirs expands to the temporary root, and a non-ASCII folder name passes
  // through unchanged.
  std::ofstream(home.root() / "config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/下载\"\n";
  EXPECT_EQ(call("resolve_directory", {{"directory", 7}}).json(), (home.root() / "下载").string());
}

TEST_F(PathServiceTest, FolderCodesOfTheApplication) {
  const std::string id = "com.sorv.merchant.desktop";
  // Codes 14, 15, 17 and 21 must give the identifier's config folder, the local data folder, its
  // logs folder and the home root.
  EXPECT_EQ(call("resolve_directory", {{"directory", 14}}).json(), (home.root() / "config" / id).string());
  EXPECT_EQ(call("resolve_directory", {{"directory", 15}}).json(), home.local_data().string());
  EXPECT_EQ(call("resolve_directory", {{"directory", 17}}).json(), (home.local_data() / "logs").string());
  EXPECT_EQ(call("resolve_directory", {{"directory", 21}}).json(), home.root().string());
}

TEST_F(PathServiceTest, UnknownCodesAndFoldersWithoutLocationAreUnknownPaths) {
  // Codes 0 and 999 fail with the same "unknown path" as a known code that has no location.
  EXPECT_EQ(call("resolve_directory", {{"directory", 0}}).error, "unknown path");
  EXPECT_EQ(call("resolve_directory", {{"directory", 999}}).error, "unknown path");
  // No user-dirs.dirs in the fresh home: the documents folder has no location.
  EXPECT_EQ(call("resolve_directory", {{"directory", 6}}).error, "unknown path");
}

TEST_F(PathServiceTest, OtherCommandsAnswerText) {
  // "ext" is given without the dot and is stripped from the base name.
  EXPECT_EQ(call("basename", {{"path", "/d/sorv-update.exe"}, {"ext", "exe"}}).json(), "sorv-update");
  EXPECT_EQ(call("basename", {{"path", "/d/sorv-update.exe"}}).json(), "sorv-update.exe");
  EXPECT_EQ(call("dirname", {{"path", "/d/sorv-update.exe"}}).json(), "/d");
  EXPECT_EQ(call("extname", {{"path", "/d/sorv-update.exe"}}).json(), "exe");
  // A path without an extension gives a failed answer, not an empty string.
  EXPECT_FALSE(call("extname", {{"path", "/d/README"}}).ok);
  EXPECT_EQ(call("is_absolute", {{"path", "/d"}}).json(), true);
  EXPECT_EQ(call("normalize", {{"path", "/d/./x/../y//"}}).json(), "/d/y");
  // "paths" must be an array.
  EXPECT_FALSE(call("join", {{"paths", "not an array"}}).ok);
}

TEST(AppModule, AnswersTheConfiguredIdentity) {
  BridgeCaller caller;
  auto modules = make_core_modules();
  // Exactly two core modules are expected, path first and app second.
  ASSERT_EQ(modules.size(), 2u);
  EXPECT_EQ(modules[0]->name(), "path");
  Service& app = *modules[1];
  EXPECT_EQ(app.name(), "app");
  EXPECT_EQ(caller.call(app, "name", json::object()).json(), "Sorv-Merchant");
  EXPECT_EQ(caller.call(app, "version", json::object()).json(), "1.4.2");
  EXPECT_EQ(caller.call(app, "identifier", json::object()).json(), "com.sorv.merchant.desktop");
  // bundle_type answers JSON null.
  EXPECT_TRUE(caller.call(app, "bundle_type", json::object()).json().is_null());
  // Compared against SORV_VERSION rather than a literal.
  EXPECT_EQ(caller.call(app, "shell_version", json::object()).json(), SORV_VERSION);
}

}  // namespace
}  // namespace sorv::nettest
