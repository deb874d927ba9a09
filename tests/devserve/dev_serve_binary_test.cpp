// The real program in development mode: its ready line, and the permission
// grants and scopes as a page meets them over the bridge.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "http_client.h"
#include "shell_process.h"

namespace sorv::devserve {
namespace {

using testing::HttpClient;
using testing::RawResponse;
using testing::ShellProcess;

// Percent-encodes every byte except ASCII letters, digits and -_.!~*'(), the set
// encodeURIComponent leaves alone. For example, "plugin:fs|write_file" becomes
// "plugin%3Afs%7Cwrite_file", which is how commands go into the /ipc/ path.
std::string encode_component(const std::string& s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) ||
        std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High nibble first, then low nibble: the byte 0x7C ('|') gives '7' then 'C'.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// All tests in the suite share one running program, started once in SetUpTestSuite. State a test
// leaves behind, such as files in the download folder, is still there for the tests that follow.
class DevServeBinary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shell_ = new ShellProcess(SORV_BINARY); }
  static void TearDownTestSuite() {
    delete shell_;
    shell_ = nullptr;
  }
  // Every test first needs the program to have printed its ready line; on failure the line it did
  // print is shown.
  void SetUp() override { ASSERT_TRUE(shell_->ready()) << "ready line: " << shell_->ready_line(); }

  // Sends a raw HTTP/1.1 POST to /ipc/<encoded command> with the program's own token and a
  // loopback Host. Each entry in `headers` must end in CRLF, since the text is spliced in just
  // before the blank line that ends the head.
  static RawResponse call(const std::string& command, const std::string& body,
                          const std::string& type = "application/json", const std::string& headers = "") {
    HttpClient client(shell_->port());
    client.send_text("POST /ipc/" + encode_component(command) +
                     " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(shell_->port()) +
                     "\r\nX-Bridge-Token: " + shell_->token() + "\r\nContent-Type: " + type +
                     "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + headers + "\r\n" + body);
    return client.read_response(20000);
  }

  // The error text of a refused call (the JSON text of a 400 answer).
  static std::string refusal(const std::string& command, const nlohmann::json& args) {
    // A refusal is a 400 whose body is a JSON string. Parsing without exceptions turns any other
    // body into a discarded value, so the raw body is returned instead and shows up in the failed
    // comparison.
    auto r = call(command, args.dump());
    EXPECT_EQ(r.status, 400) << command << ": " << r.body;
    auto value = nlohmann::json::parse(r.body, nullptr, false);
    return value.is_string() ? value.get<std::string>() : r.body;
  }

  static ShellProcess* shell_;
};

ShellProcess* DevServeBinary::shell_ = nullptr;

TEST_F(DevServeBinary, ServesThePageWithItsToken) {
  HttpClient client(shell_->port());
  client.send_text("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(shell_->port()) + "\r\n\r\n");
  auto r = client.read_response();
  ASSERT_EQ(r.status, 200);
  // rfind at position 0 is a prefix test, so a parameter such as a charset may follow "text/html".
  EXPECT_EQ(r.headers["content-type"].rfind("text/html", 0), 0u);
  EXPECT_NE(r.body.find("<meta name=\"sorv-bridge-token\" content=\"" + shell_->token() + "\">"),
            std::string::npos);
}

// None of these commands is named by the grants. Each is refused with the ACL text whatever its
// arguments, so the same {"path": "/tmp"} serves for all of them.
TEST_F(DevServeBinary, RefusesWhatTheGrantsDoNotName) {
  for (const char* command : {"plugin:opener|open_path", "plugin:window|set_title", "plugin:shell|kill",
                              "plugin:shell|stdin_write", "plugin:sql|vacuum"})
    EXPECT_EQ(refusal(command, {{"path", "/tmp"}}),
              std::string("Command ") + command + " not allowed by ACL");
}

// A permission name that names no command, and an application command that has no handler, are
// refused with "not found" rather than the ACL text.
TEST_F(DevServeBinary, GrantedNamesWithoutACommandAndApplicationCommands) {
  EXPECT_EQ(refusal("plugin:fs|scope-app-index", nlohmann::json::object()),
            "Command scope-app-index not found");
  EXPECT_EQ(refusal("plugin:fs|scope-app-recursive", nlohmann::json::object()),
            "Command scope-app-recursive not found");
  EXPECT_EQ(refusal("greet", nlohmann::json::object()), "Command greet not found");
}

// The shell scope admits no program, so even a plain "cmd" is refused before anything is started.
TEST_F(DevServeBinary, ProcessScopeNamesNoProgram) {
  EXPECT_EQ(refusal("plugin:shell|execute", {{"program", "cmd"},
                                             {"args", {"/c", "start", "", "x"}},
                                             {"options", nlohmann::json::object()}}),
            "program not allowed on the configured shell scope: cmd");
}

TEST_F(DevServeBinary, FetchIsLimitedToTheServiceHostAndLoopback) {
  auto fetch = [](const std::string& url) {
    return nlohmann::json{
        {"clientConfig",
         {{"method", "GET"}, {"url", url}, {"headers", nlohmann::json::array()}, {"data", nullptr}}}};
  };
  EXPECT_EQ(refusal("plugin:http|fetch", fetch("https://evil.test/x")),
            "url not allowed on the configured scope: https://evil.test/x");
  EXPECT_EQ(refusal("plugin:http|fetch", fetch("https://localhost:1420/")),
            "url not allowed on the configured scope: https://localhost:1420/");
  auto admitted = call("plugin:http|fetch", fetch("http://localhost:1/").dump());
  EXPECT_EQ(admitted.status, 200) << admitted.body;
}

TEST_F(DevServeBinary, WriteFileReachesOnlyTheDownloadFolderItself) {
  auto write = [](const std::string& path) {
    // The bytes go as a raw octet-stream body; the target path and options travel as headers, with
    // the path percent-encoded.
    return call("plugin:fs|write_file", "installer", "application/octet-stream",
                "path: " + encode_component(path) + "\r\noptions: {\"baseDir\":7}\r\n");
  };
  auto admitted = write("sorv-update.exe");
  ASSERT_EQ(admitted.status, 200) << admitted.body;
  // With the options header used here, the file lands directly in the program's download folder,
  // where it is read back.
  std::ifstream written(shell_->downloads() + "/sorv-update.exe");
  std::string content((std::istreambuf_iterator<char>(written)), {});
  EXPECT_EQ(content, "installer");
  // Writing the same name a second time is admitted as well, so an existing file does not block
  // the write.
  EXPECT_EQ(write("sorv-update.exe").status, 200) << "an existing file is admitted too";

  // The subfolder is created first, so the refusal below comes from the scope and not from a
  // missing folder.
  std::filesystem::create_directories(shell_->downloads() + "/sub");
  for (const char* path : {"sub/sorv-update.exe", "../escaped.exe"}) {
    auto refused = write(path);
    EXPECT_EQ(refused.status, 400) << path;
    // The refusal text joins the download folder and the path as given, without normalising it:
    // "../escaped.exe" shows up as "<downloads>/../escaped.exe".
    EXPECT_EQ(nlohmann::json::parse(refused.body).get<std::string>(),
              "forbidden path: " + shell_->downloads() + "/" + path);
  }
  // Neither refused write may leave a file behind.
  EXPECT_FALSE(std::filesystem::exists(shell_->downloads() + "/sub/sorv-update.exe"));
  EXPECT_FALSE(std::filesystem::exists(shell_->home() + "/escaped.exe"));
}

// Starts its own process rather than the shared one, since stopping it ends it; stop() returns the
// exit code the program ended with.
TEST(DevServeProcess, EndsWithCodeZeroOnTerm) {
  ShellProcess own(SORV_BINARY);
  ASSERT_TRUE(own.ready()) << "ready line: " << own.ready_line();
  EXPECT_EQ(own.stop(), 0);
}

}  // namespace
}  // namespace sorv::devserve
