#pragma once
// The shell's start-up, in its fixed order: builder and services, hooks, the
// context on its own thread, building the application, then the event loop.

#include <functional>
#include <memory>

#include "app/registration.h"
#include "core/result.h"
#include "platform/platform.h"

namespace sorv {

using PlatformFactory = std::function<Result<std::unique_ptr<platform::Platform>>()>;

struct StartOptions {
  StartMode mode = StartMode::Desktop;
  PlatformFactory make_platform;
  int dev_port = 1420;
};

// Returns the exit code that was requested once the loop has ended and the
// exit work is done. Start-up failures end the process with exit code 101.
int run(const StartOptions& options);

}  // namespace sorv
