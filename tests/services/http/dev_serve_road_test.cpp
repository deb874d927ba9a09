// The update's road through the real shell in development mode: the page's
// calls go over loopback as the window's page sends them (POST /ipc/...,
// JSON or raw bodies, call options as headers), to the HTTP and file services
// of a running `sorv --dev-serve`.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "../../devserve/http_client.h"
#include "bridge_harness.h"
#include "test_server.h"

namespace sorv::nettest {
namespace {

using devserve::testing::HttpClient;
using devserve::testing::RawResponse;
using nlohmann::json;

// Each test starts the real sorv binary in --dev-serve mode on a port the system picks, reads its
// ready line for the port and the bridge token, and stops it in TearDown.
class DevServeRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pipe carries the child's standard output back to the test process.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::execl(SORV_BINARY, SORV_BINARY, "--dev-serve", "--port", "0", static_cast<char*>(nullptr));
      // This runs only if execl fails. _Exit ends the forked copy without running the test
      // process's exit handlers.
      std::_Exit(127);
    }
    ::close(out[1]);
    // Reads one byte at a time up to the first newline. If the child exits first, read returns 0
    // and whatever arrived is shown by the failed scan below.
    std::string ready;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') ready += c;
    ::close(out[0]);
    char token[200] = {};
    // Both the port and the token must parse. %199s keeps the token within the 200-byte buffer,
    // leaving room for its terminator.
    ASSERT_EQ(std::sscanf(ready.c_str(), "ready http://127.0.0.1:%d/ %199s", &port_, token), 2) << ready;
    token_ = token;
  }
  void TearDown() override {
    // pid_ stays -1 if SetUp never forked. waitpid reaps the stopped child so none is left behind.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }

  // Builds the raw request the page sends. ':' and '|' in the command are percent-encoded
  // (plugin:fs|write_file becomes plugin%3Afs%7Cwrite_file), and each line in extra_headers must
  // end with \r\n. Connection: close makes each call one connection.
  RawResponse post(const std::string& command, const std::string& body,
                   const std::string& type = "application/json", const std::string& extra_headers = "") {
    HttpClient client(port_);
    std::string encoded;
    for (char ch : command) encoded += ch == ':' ? "%3A" : ch == '|' ? "%7C" : std::string(1, ch);
    client.send_text("POST /ipc/" + encoded + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                     "\r\nX-Bridge-Token: " + token_ + "\r\nContent-Type: " + type + "\r\n" + extra_headers +
                     "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
                     body);
    return client.read_response(10000);
  }

  TempHome home;  // the shell inherits it: its Download folder is home.downloads()
  TestServer server;
  pid_t pid_ = -1;
  int port_ = 0;
  std::string token_;
};

TEST_F(DevServeRoad, InstallerIsFetchedChunkByChunkAndWrittenToTheDownloadFolder) {
  server.route("/velta/app/sorv-latest.exe", [](const TestRequest&, int fd) {
    TestServer::respond(fd, 200, "OK", "MZ installer bytes", {"Content-Type: application/octet-stream"});
  });
  json config = {{"clientConfig",
                  {{"method", "GET"},
                   {"url", server.url("/velta/app/sorv-latest.exe")},
                   {"headers", json::array()},
                   {"data", nullptr}}}};
  RawResponse prepared = post("plugin:http|fetch", config.dump());
  ASSERT_EQ(prepared.status, 200) << prepared.body;
  // prepared.body is the JSON id from fetch, and it is sent back as the rid. The answer's own rid
  // names the response body.
  RawResponse sent = post("plugin:http|fetch_send", json{{"rid", json::parse(prepared.body)}}.dump());
  ASSERT_EQ(sent.status, 200) << sent.body;
  json head = json::parse(sent.body);
  EXPECT_EQ(head["status"], 200);
  // The shell sends its own dev-serve loopback address as the Origin.
  EXPECT_EQ(server.requests().back().header("origin"), "http://127.0.0.1:" + std::to_string(port_));

  std::string installer;
  // The loop is capped at 100 reads, so a body without an end marker fails instead of hanging.
  for (int i = 0; i < 100; ++i) {
    RawResponse chunk = post("plugin:http|fetch_read_body", json{{"rid", head["rid"]}}.dump());
    ASSERT_EQ(chunk.status, 200) << chunk.body;
    EXPECT_EQ(chunk.headers["content-type"], "application/octet-stream");
    ASSERT_FALSE(chunk.body.empty());
    // A body that is the single byte 1 marks the end. Every other chunk ends with a 0 byte, which
    // is stripped, so "MZ installer bytes" arrives as 19 bytes and keeps 18.
    if (chunk.body == std::string(1, '\1')) break;
    ASSERT_EQ(chunk.body.back(), '\0');
    installer += chunk.body.substr(0, chunk.body.size() - 1);
  }
  EXPECT_EQ(installer, "MZ installer bytes");

  // The raw body plus path and options headers are the same form the write_file tests use through
  // the harness.
  RawResponse written = post("plugin:fs|write_file", installer, "application/octet-stream",
                             "path: sorv-update.exe\r\noptions: {\"baseDir\":7}\r\n");
  ASSERT_EQ(written.status, 200) << written.body;
  std::ifstream file(home.downloads() / "sorv-update.exe", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "MZ installer bytes");
}

TEST_F(DevServeRoad, RefusalsArriveAsErrorTexts) {
  json config = {{"clientConfig",
                  {{"method", "GET"},
                   {"url", "https://elsewhere.example/x"},
                   {"headers", json::array()},
                   {"data", nullptr}}}};
  // A refusal answers status 400 with the error text as a JSON string, here from the HTTP scope.
  RawResponse refused = post("plugin:http|fetch", config.dump());
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(json::parse(refused.body),
            "url not allowed on the configured scope: https://elsewhere.example/x");

  RawResponse program =
      post("plugin:shell|execute", R"({"program":"cmd","args":["/c","start"],"options":{}})");
  EXPECT_EQ(program.status, 400);
  EXPECT_EQ(json::parse(program.body), "program not allowed on the configured shell scope: cmd");

  // A permitted command still answers 200 with JSON. Joining "/d/" and the name gives a single
  // slash.
  RawResponse joined = post("plugin:path|join", R"({"paths":["/d/","sorv-update.exe"]})");
  EXPECT_EQ(joined.status, 200);
  EXPECT_EQ(json::parse(joined.body), "/d/sorv-update.exe");
}

}  // namespace
}  // namespace sorv::nettest
