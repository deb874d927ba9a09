// The program's entry. Without arguments it is the desktop application; the
// command line is otherwise not read (a second start's arguments go to the
// running copy). `sorv --dev-serve [--port N]` runs the same application
// without a window and serves its pages and bridge on 127.0.0.1 for tests.
#include <charconv>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "app/fatal.h"
#include "app/startup.h"
#include "devserve/dev_server.h"
#include "platform/platform.h"

namespace sorv {
namespace {

constexpr int kDefaultDevPort = 1420;

// Whatever escapes on any thread is an unrecoverable error of the shell.
[[noreturn]] void on_terminate() {
  std::string message = "unrecoverable error";
  if (auto current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      message += ": " + std::string(e.what());
    } catch (...) {
    }
  }
  die_unrecoverable(message);
}

bool parse_port(std::string_view text, int& port) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 65535) return false;
  port = value;
  return true;
}

StartOptions dev_serve_options(int argc, char** argv) {
  StartOptions options{
      StartMode::DevServe,
      [] { return Result<std::unique_ptr<platform::Platform>>(platform::make_headless_platform()); },
      kDefaultDevPort, [](App& app, int port) { return devserve::start_dev_server(app, port); }};
  for (int i = 2; i < argc; ++i) {
    std::string_view arg = argv[i];
    bool ok = false;
    if (arg == "--port" && i + 1 < argc)
      ok = parse_port(argv[++i], options.dev_port);
    else if (arg.rfind("--port=", 0) == 0)
      ok = parse_port(arg.substr(7), options.dev_port);
    if (!ok) die_unrecoverable("usage: sorv --dev-serve [--port N]");
  }
  return options;
}

}  // namespace

int program_entry(int argc, char** argv) {
  std::set_terminate(on_terminate);
  // Writes to a closed socket or pipe must fail with EPIPE, not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  if (argc >= 2 && std::string_view(argv[1]) == "--dev-serve") return run(dev_serve_options(argc, argv));
  return run(StartOptions{StartMode::Desktop, platform::make_desktop_platform, kDefaultDevPort, {}});
}

}  // namespace sorv

int main(int argc, char** argv) { return sorv::program_entry(argc, argv); }
