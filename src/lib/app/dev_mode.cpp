#include "app/dev_mode.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "app/fatal.h"
#include "devserve/dev_server.h"

namespace sorv {
namespace {

int stop_pipe[2] = {-1, -1};
bool server_stopped = false;

// Signal handlers may do next to nothing: wake the loop through a pipe.
extern "C" void on_stop_signal(int) {
  int saved = errno;
  [[maybe_unused]] auto n = ::write(stop_pipe[1], "s", 1);
  errno = saved;
}

void stop_server_once(devserve::DevServer& server) {
  if (server_stopped) return;
  server_stopped = true;
  server.stop();
}

void watch_stop_signals(App& app, devserve::DevServer& server) {
  app.platform().watch_readable(stop_pipe[0], [&app, &server] {
    char drained[16];
    while (::read(stop_pipe[0], drained, sizeof drained) > 0) {
    }
    // No new calls while the services do their exit work.
    stop_server_once(server);
    (void)app.request_exit(0);
  });
}

}  // namespace

void catch_stop_signals() {
  if (::pipe2(stop_pipe, O_CLOEXEC | O_NONBLOCK) != 0) die_unrecoverable("failed to watch for stop signals");
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // Also when the shell that started us asked for SIGINT to be ignored.
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int serve_in_development_mode(App& app, int port, const DevServerFactory& start_server) {
  if (stop_pipe[0] < 0) catch_stop_signals();
  if (!start_server) die_unrecoverable("failed to start the development server: this program has none");
  auto server = start_server(app, port);
  if (!server) die_unrecoverable("failed to start the development server: " + server.error().message);
  watch_stop_signals(app, *server.value());
  std::printf("ready %s %s\n", server.value()->url().c_str(), server.value()->token().c_str());
  std::fflush(stdout);
  int code = app.run(WindowMode::None);
  stop_server_once(*server.value());
  return code;
}

}  // namespace sorv
