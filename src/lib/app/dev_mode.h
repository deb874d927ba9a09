#pragma once
// Development mode: the application without a window, its pages and bridge
// served over HTTP on 127.0.0.1 for browser tests.

#include "app/app.h"
#include "app/startup.h"

namespace sorv {

// Catches SIGINT and SIGTERM from here on; a stop asked for during start-up
// takes effect as soon as the loop runs. Call before anything else.
void catch_stop_signals();

// Starts the development server, prints "ready URL TOKEN" as the first line
// on standard output, and runs the loop until SIGINT or SIGTERM; then the
// services' exit work runs and 0 is returned.
int serve_in_development_mode(App& app, int port, const DevServerFactory& start_server);

}  // namespace sorv
