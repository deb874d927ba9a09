#pragma once
// The shell's start-up, in its fixed order: builder and services, hooks, the
// context on its own thread, building the application, then the event loop.

#include <functional>
#include <memory>

#include "app/registration.h"
#include "core/result.h"
#include "devserve/dev_server.h"
#include "platform/platform.h"

namespace sorv {

using PlatformFactory = std::function<Result<std::unique_ptr<platform::Platform>>()>;
// The development server comes from the program that links it (it runs on
// libsoup, which the core does not link).
using DevServerFactory = std::function<Result<std::unique_ptr<devserve::DevServer>>(App&, int port)>;

struct StartOptions {
  StartMode mode = StartMode::Desktop;
  PlatformFactory make_platform;
  int dev_port = 1420;
  DevServerFactory start_dev_server;  // development mode only
};

// Returns the exit code that was requested once the loop has ended and the
// exit work is done. Start-up failures end the process with exit code 101.
int run(const StartOptions& options);

}  // namespace sorv
