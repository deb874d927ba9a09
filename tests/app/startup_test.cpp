// Start-up as whole processes: the registration order, each failure of the
// start-up with its message and exit code 101 (provoked in sorv-faulty), and
// development mode from its ready line to a clean stop.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <thread>

#include "app/registration.h"
#include "child_process.h"

namespace sorv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using shell_testing::ChildProcess;
using Env = std::map<std::string, std::optional<std::string>>;

// Both start modes must register the same nine services; the vector comparison fails on any
// reordering, addition or omission, not only on a missing name.
TEST(Registration, NineServicesInTheirFixedOrder) {
  const std::vector<std::string> expected{"opener", "sql",   "fs",           "notification",   "http",
                                          "shell",  "store", "window-state", "single-instance"};
  EXPECT_EQ(make_shell_builder(StartMode::Desktop).service_names(), expected);
  EXPECT_EQ(make_shell_builder(StartMode::DevServe).service_names(), expected);
}

// A home of its own for every process, so no test touches the user's files
// or meets another test's single-instance guard.
class Process : public ::testing::Test {
 protected:
  // mkdtemp replaces the XXXXXX with a unique suffix and creates the directory. The runtime
  // directory is narrowed to mode 0700 because the XDG base directory specification expects the
  // runtime directory to be accessible only by its owner.
  void SetUp() override {
    char tmpl[] = "/tmp/sorv-start-XXXXXX";
    root_ = ::mkdtemp(tmpl);
    for (const char* d : {"home", "config", "data", "runtime"}) fs::create_directories(root_ + "/" + d);
    ::chmod((root_ + "/runtime").c_str(), 0700);
  }
  // Removes the whole tree, including whatever the child processes wrote into it.
  void TearDown() override { fs::remove_all(root_); }

  // Points HOME and every XDG location into root_. DISPLAY and WAYLAND_DISPLAY carry no value, and
  // SORV_TEST_FAULT gets a value only when a fault list is passed.
  Env env(std::optional<std::string> fault = std::nullopt) const {
    return {{"HOME", root_ + "/home"},          {"XDG_CONFIG_HOME", root_ + "/config"},
            {"XDG_DATA_HOME", root_ + "/data"}, {"XDG_RUNTIME_DIR", root_ + "/runtime"},
            {"DISPLAY", std::nullopt},          {"WAYLAND_DISPLAY", std::nullopt},
            {"SORV_TEST_FAULT", fault}};
  }

  // Path returned by mkdtemp; every path handed to a child process is built from it.
  std::string root_;
};

// One provoked failure: the SORV_TEST_FAULT value, whether the program runs with --dev-serve
// --port 0, and a text that must appear somewhere in its standard error.
struct FailureRow {
  const char* fault;
  bool dev_serve;
  const char* message;
};

// Each row starts the faulty binary with its fault and needs both exit code 101 and the row's
// message. The message is matched as a substring, so other output around it does not matter.
TEST_F(Process, EveryStartupFailureEndsWith101AndItsMessage) {
  const FailureRow rows[] = {
      {"thread-create", false, "unable to create thread with 8MiB stack: Resource temporarily unavailable"},
      {"context-panic", false,
       "thread 'context creation' failed: test fault: context construction aborted\n"
       "failed to create the generated application context\n"},
      {"build", true, "failed to run application: test fault: a service's set-up failed"},
      {"setup", true, "Failed to setup app: failed to create the notification-area icon: test fault"},
  };
  for (const auto& row : rows) {
    std::vector<std::string> argv{SORV_FAULTY_BINARY};
    // Only the build and setup rows run as a dev server; the first two rows start in desktop mode.
    if (row.dev_serve) argv.insert(argv.end(), {"--dev-serve", "--port", "0"});
    ChildProcess child(argv, env(row.fault));
    ASSERT_TRUE(child.started());
    // The fault name and the captured standard error are printed on failure, so the row that broke
    // can be seen.
    EXPECT_EQ(child.wait(30s), 101) << row.fault << "\n" << child.err();
    EXPECT_NE(child.err().find(row.message), std::string::npos) << row.fault << "\n" << child.err();
  }
}

// With no DISPLAY or WAYLAND_DISPLAY, the desktop program must stop with 101. rfind with position
// 0 only matches at the start, so this checks that standard error begins with the prefix.
TEST_F(Process, WithoutADisplayTheDesktopProgramFailsToBuild) {
  ChildProcess child({SORV_BINARY}, env());
  EXPECT_EQ(child.wait(30s), 101) << child.err();
  EXPECT_EQ(child.err().rfind("failed to run application: ", 0), 0u) << child.err();
}

// The build and setup faults make the faulty binary exit 101 in this mode. The shipped one must
// still print its ready line and exit 0 on SIGTERM.
TEST_F(Process, TheShippedProgramIgnoresFaultRequests) {
  ChildProcess child({SORV_BINARY, "--dev-serve", "--port", "0"}, env("build,setup,context-panic"));
  auto ready = child.read_line(30s);
  ASSERT_TRUE(ready.has_value()) << child.err();
  child.signal(SIGTERM);
  EXPECT_EQ(child.wait(30s), 0) << child.err();
}

// Sends a bare HTTP/1.1 GET to the loopback port and returns the raw answer, headers included, or
// an empty string if the connection fails. Connection: close makes the server end the stream, so
// the recv loop stops when recv returns 0.
std::string http_get(int port, const std::string& path) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                          "\r\nConnection: close\r\n\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    // The ten-second limit applies to each recv call, not to the whole read. On a timeout recv
    // returns -1, which also ends the loop.
    timeval limit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    char buffer[65536];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return answer;
}

TEST_F(Process, DevServeAnnouncesItselfServesThePageAndStopsCleanly) {
  // The whole start, fetch and stop sequence runs twice, once for each signal, and each run must
  // end with 0 and an empty standard error.
  for (int sig : {SIGTERM, SIGINT}) {
    ChildProcess child({SORV_BINARY, "--dev-serve", "--port", "0"}, env());
    auto ready = child.read_line(30s);
    ASSERT_TRUE(ready.has_value()) << child.err();
    std::smatch m;
    const std::regex form(R"(^ready http://127\.0\.0\.1:(\d+)/ ([0-9A-Za-z_-]{16,})$)");
    ASSERT_TRUE(std::regex_match(*ready, m, form)) << *ready;
    int port = std::stoi(m[1]);
    // The served page must carry the same token in its meta tag, which ties the page to the ready
    // line.
    std::string page = http_get(port, "/");
    EXPECT_NE(page.find("<meta name=\"sorv-bridge-token\" content=\"" + m[2].str() + "\">"),
              std::string::npos)
        << page.substr(0, 400);
    EXPECT_NE(page.find("<div id=\"root\"></div>"), std::string::npos);
    child.signal(sig);
    EXPECT_EQ(child.wait(30s), 0) << "signal " << sig << "\n" << child.err();
    // The key-value and window files belong to the services' own tests; here
    // it is enough that the stop went through the exit work without a word.
    EXPECT_EQ(child.err(), "");
  }
}

// Both copies share one runtime directory, and both must still reach their ready lines. Neither
// guard file may appear, whereas the desktop test below waits for the -sic file to appear.
TEST_F(Process, DevServersTakeNoSingleInstanceGuard) {
  ChildProcess first({SORV_BINARY, "--dev-serve", "--port", "0"}, env());
  ChildProcess second({SORV_BINARY, "--dev-serve", "--port", "0"}, env());
  EXPECT_TRUE(first.read_line(30s).has_value()) << first.err();
  EXPECT_TRUE(second.read_line(30s).has_value()) << second.err();
  EXPECT_FALSE(fs::exists(root_ + "/runtime/com.sorv.merchant.desktop-sic"));
  EXPECT_FALSE(fs::exists(root_ + "/runtime/com.sorv.merchant.desktop-sim"));
  first.signal(SIGTERM);
  second.signal(SIGTERM);
  EXPECT_EQ(first.wait(30s), 0);
  EXPECT_EQ(second.wait(30s), 0);
}

TEST_F(Process, DevServeRefusesAMalformedPort) {
  // Each value is refused: a non-number, a number above 65535, a negative number and an empty
  // string. The empty standard output shows that no ready line was printed.
  for (const char* port : {"x", "70000", "-1", ""}) {
    ChildProcess child({SORV_BINARY, "--dev-serve", "--port", port}, env());
    EXPECT_EQ(child.wait(30s), 101) << port;
    EXPECT_EQ(child.out(), "") << port;
  }
}

// A virtual display of its own; Xvfb picks a free display number and prints it.
class VirtualDisplay {
 public:
  // With -displayfd 1, Xvfb picks a free display number and writes it to its standard output. If
  // no line arrives within 20 seconds, display_ stays empty.
  VirtualDisplay()
      : server_({"/usr/bin/Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"},
                {}) {
    if (auto number = server_.read_line(20s)) display_ = ":" + *number;
  }
  // Asks the server to stop, and gives it up to ten seconds to exit.
  ~VirtualDisplay() {
    server_.signal(SIGTERM);
    server_.wait(10s);
  }
  const std::string& display() const { return display_; }

 private:
  ChildProcess server_;
  std::string display_;
};

class DesktopProcess : public Process {
 protected:
  void SetUp() override {
    // The skip comes before Process::SetUp, so no temporary home is created when Xvfb is absent.
    if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "needs Xvfb";
    Process::SetUp();
    // The unique_ptr stops the server only when the fixture is destroyed, which is after TearDown
    // has removed the home.
    display_ = std::make_unique<VirtualDisplay>();
    // Catches the case where Xvfb printed no display number.
    ASSERT_FALSE(display_->display().empty());
  }
  Env desktop_env(std::optional<std::string> fault = std::nullopt) const {
    Env e = env(std::move(fault));
    e["DISPLAY"] = display_->display();
    return e;
  }
  std::unique_ptr<VirtualDisplay> display_;
};

// The window fault is injected only once a real display is present, so the failure comes from
// window creation rather than from having no display.
TEST_F(DesktopProcess, AFailedWindowCreationEndsWith101) {
  ChildProcess child({SORV_FAULTY_BINARY}, desktop_env("window"));
  EXPECT_EQ(child.wait(60s), 101) << child.err();
  EXPECT_NE(child.err().find("Failed to setup app: failed to create window main: test fault"),
            std::string::npos)
      << child.err();
}

TEST_F(DesktopProcess, ASecondStartHandsOverAndEndsWithZero) {
  ChildProcess first({SORV_BINARY}, desktop_env());
  const std::string endpoint = root_ + "/runtime/com.sorv.merchant.desktop-sic";
  // Polls for up to 600 × 50 ms = 30 s until the first copy has created its guard file.
  for (int i = 0; i < 600 && !fs::exists(endpoint); ++i) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(fs::exists(endpoint)) << first.err();

  ChildProcess second({SORV_BINARY, "--some", "a|b"}, desktop_env(), root_ + "/home");
  // The second start must end with 0 and print nothing.
  EXPECT_EQ(second.wait(30s), 0) << second.err();
  EXPECT_EQ(second.err(), "");
  // The running copy is still there, and still the one that holds the guard.
  EXPECT_EQ(::kill(first.pid(), 0), 0);
  ChildProcess third({SORV_BINARY}, desktop_env());
  // The third start also exits 0, which shows the first copy still holds the guard.
  EXPECT_EQ(third.wait(30s), 0) << third.err();
}

}  // namespace
}  // namespace sorv
