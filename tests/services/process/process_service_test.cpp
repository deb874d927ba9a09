// The process service: execute meets the application's empty process scope,
// and open admits only the configured address pattern. A recording launcher
// stands in for the desktop's opener so nothing opens on the test machine.
#include "services/process/process_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "../http/bridge_harness.h"
#include "services/process/run_program.h"

namespace sorv::nettest {
namespace {

using nlohmann::json;

// Records each command line the service asks to start instead of starting it; the list sits behind
// a shared_ptr, so the launcher handed to the service and the fixture both read and write the same
// vector.
struct RecordingLauncher {
  std::shared_ptr<std::vector<std::vector<std::string>>> started =
      std::make_shared<std::vector<std::vector<std::string>>>();
  Launcher launcher() {
    // Each launch appends its argv unchanged and reports success, so a test sees the exact
    // arguments the service built, for example {"xdg-open", path}.
    return [list = started](const std::vector<std::string>& argv) -> Result<void> {
      list->push_back(argv);
      return ok();
    };
  }
};

class ProcessServiceTest : public ::testing::Test {
 protected:
  // Members are built in declaration order: home first, so the made-up home exists before the
  // service, and recorder before shell, whose initializer calls recorder.launcher().
  Answer call(const std::string& command, json args) { return caller.call(*shell, command, std::move(args)); }
  TempHome home;
  BridgeCaller caller;
  RecordingLauncher recorder;
  std::unique_ptr<Service> shell = make_process_service(recorder.launcher());
};

TEST_F(ProcessServiceTest, ExecuteIsRefusedAndNothingRuns) {
  // The marker is the file touch would create, so its absence at the end shows no program ran, not
  // only that the answer was an error.
  const auto marker = home.root() / "ran";
  // The three programs are a command line starting a downloaded file, a bare name found through
  // the search path and an absolute path; execute and spawn must each refuse every one with the
  // same text naming it.
  for (const auto& [program, args] : std::vector<std::pair<std::string, json>>{
           {"cmd", json::array({"/c", "start", "", (home.downloads() / "sorv-update.exe").string()})},
           {"touch", json::array({marker.string()})},
           {"/usr/bin/touch", json::array({marker.string()})}}) {
    SCOPED_TRACE(program);
    Answer a = call("execute", {{"program", program}, {"args", args}, {"options", json::object()}});
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.error, "program not allowed on the configured shell scope: " + program);
    Answer spawned = call("spawn", {{"program", program}, {"args", args}, {"options", json::object()}});
    EXPECT_EQ(spawned.error, "program not allowed on the configured shell scope: " + program);
  }
  EXPECT_FALSE(std::filesystem::exists(marker));
  // The launcher was never reached, so the refusal comes before anything is started.
  EXPECT_TRUE(recorder.started->empty());
}

TEST_F(ProcessServiceTest, OpenAdmitsOnlyTheConfiguredPattern) {
  struct Case {
    std::string path;
    bool admitted;
  };
  // Admitted are https, http to localhost with a port, mailto with an address and tel with digits;
  // refused are other schemes, https with no host or an empty authority, text that starts with an
  // option, and a bare mailto.
  for (const Case& c :
       {Case{"https://shop.example.com/orders/1", true}, Case{"http://localhost:1420/", true},
        Case{"mailto:owner@shop.example", true}, Case{"tel:4001234567", true},
        Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false}, Case{"https://", false},
        Case{"https:///etc/passwd", false}, Case{"--help https://x.example", false},
        Case{"ftp://files.example/a", false}, Case{"mailto:", false}}) {
    SCOPED_TRACE(c.path);
    // Cleared per case so the comparison below sees only this path's launch.
    recorder.started->clear();
    Answer a = call("open", {{"path", c.path}});
    EXPECT_EQ(a.ok, c.admitted) << a.error;
    if (c.admitted) {
      EXPECT_TRUE(a.json().is_null());
      // An admitted path reaches xdg-open as one argument, exactly as given.
      EXPECT_EQ(*recorder.started, (std::vector<std::vector<std::string>>{{"xdg-open", c.path}}));
    } else {
      EXPECT_TRUE(recorder.started->empty());
    }
  }
}

TEST_F(ProcessServiceTest, OpenFollowsTheConfiguration) {
  // The setting is replaced in place: false turns open off, a string becomes the admitted pattern,
  // and an empty object admits nothing.
  caller.context().config.pluginSettings = {{"shell", {{"open", false}}}};
  EXPECT_FALSE(call("open", {{"path", "https://shop.example.com/"}}).ok);
  caller.context().config.pluginSettings = {{"shell", {{"open", "^https://docs\\.example/"}}}};
  EXPECT_TRUE(call("open", {{"path", "https://docs.example/help"}}).ok);
  EXPECT_FALSE(call("open", {{"path", "https://shop.example.com/"}}).ok);
  caller.context().config.pluginSettings = json::object();
  EXPECT_FALSE(call("open", {{"path", "https://shop.example.com/"}}).ok);
  EXPECT_EQ(recorder.started->size(), 1u);
}

TEST_F(ProcessServiceTest, OpenWithANamedProgramIsRefused) {
  // The same https path is admitted without "with", so the refusal comes from naming a program.
  EXPECT_FALSE(call("open", {{"path", "https://shop.example.com/"}, {"with", "firefox"}}).ok);
  EXPECT_TRUE(recorder.started->empty());
}

TEST(RunProgram, CollectsOutputAndExitCodeWithoutAShell) {
  // The script writes "out\n" and then SHOP's value with no newline to stdout, "err\n" to stderr,
  // and exits 3: code 3, no signal, and the non-ASCII value arrives intact.
  auto out = process::run_program(
      {"sh", {"-c", "echo out; echo err >&2; printf '%s' \"$SHOP\"; exit 3"}, "/", {{"SHOP", "农资"}}});
  ASSERT_TRUE(out.ok()) << out.error().message;
  EXPECT_EQ(out.value().code, 3);
  EXPECT_EQ(out.value().signal, std::nullopt);
  EXPECT_EQ(out.value().stdout_text, "out\n农资");
  EXPECT_EQ(out.value().stderr_text, "err\n");

  // Arguments are never read by a shell: the text arrives as one argument.
  auto literal = process::run_program({"printf", {"%s", "$(touch /tmp/never); `id`"}, std::nullopt, {}});
  ASSERT_TRUE(literal.ok());
  EXPECT_EQ(literal.value().stdout_text, "$(touch /tmp/never); `id`");

  // A process killed by a signal has no exit code; only the signal number is set.
  auto killed = process::run_program({"sh", {"-c", "kill -9 $$"}, std::nullopt, {}});
  ASSERT_TRUE(killed.ok());
  EXPECT_EQ(killed.value().code, std::nullopt);
  EXPECT_EQ(killed.value().signal, 9);

  // A program that cannot be found gives an error result rather than an exit code.
  EXPECT_FALSE(process::run_program({"no-such-program-sorv", {}, std::nullopt, {}}).ok());
}

}  // namespace
}  // namespace sorv::nettest
