/*
 * Runs start-up in its order: builder, then the context on its own thread, the platform, the
 * build, and then the development server or the windowed loop. Any failure before the loop ends
 * the process with code 101.
 */
#include "app/startup.h"

#include "app/context_thread.h"
#include "app/dev_mode.h"
#include "app/fatal.h"

namespace sorv {
namespace {

constexpr std::string_view kRunFailed = "failed to run application: ";

}  // namespace

int run(const StartOptions& options) {
  // Stop signals are caught first, so a stop asked for during start-up waits in the pipe until the
  // loop runs.
  if (options.mode == StartMode::DevServe) catch_stop_signals();
  Builder builder = make_shell_builder(options.mode);
  config::ShellContext context = create_context_on_thread(config::embedded_assets());

  auto platform = options.make_platform();
  if (!platform) die_unrecoverable(std::string(kRunFailed) + platform.error().message);
  auto app = builder.build(std::move(context), std::move(platform).value());
  if (!app) die_unrecoverable(std::string(kRunFailed) + app.error().message);

  if (options.mode == StartMode::DevServe)
    return serve_in_development_mode(*app.value(), options.dev_port, options.start_dev_server);
  return app.value()->run(WindowMode::Configured);
}

}  // namespace sorv
