#pragma once
// Development mode: the embedded front end and the bridge over HTTP on
// 127.0.0.1, for tests in a real browser. Every bridge call must carry the
// random token printed on the ready line (and put into the served page), the
// Host header must name the server itself and a foreign Origin is refused,
// so other local programs and pages in the browser cannot drive the bridge.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/payload.h"
#include "config/assets.h"
#include "core/result.h"

namespace sorv {
class App;
}

namespace sorv::devserve {

class DevServer {
 public:
  virtual ~DevServer() = default;
  // "http://127.0.0.1:PORT/"
  virtual std::string url() const = 0;
  virtual int port() const = 0;
  virtual std::string token() const = 0;
  // Closes the listener, ends every connection and joins their threads.
  // Calls still waiting for their answer are answered 503.
  virtual void stop() = 0;
};

// What the server serves: the embedded files and the bridge.
struct DevBackend {
  std::function<std::optional<config::ServedAsset>(std::string_view path)> serve_asset;
  // Runs one bridge call; `respond` may be called on any thread, exactly once.
  std::function<void(bridge::InvokeRequest, std::function<void(bridge::InvokeResponse)>)> invoke;
};

// How much the server lets a client take. A browser opens a handful of
// connections per origin; a burst of callers beyond `max_connections` waits
// in the listen queue until a connection is free, and connections that only
// wait for their client give way to it.
struct ServerLimits {
  std::size_t max_connections = 64;
  // A request head (and the wait for it on a kept-alive connection) must be
  // complete within this time, so a client that trickles bytes cannot hold a
  // connection.
  int head_timeout_ms = 10'000;
  // The longest wait for each piece of a body.
  int body_idle_timeout_ms = 30'000;
};

// Binds 127.0.0.1:port (0: any free port) and serves until stopped.
Result<std::unique_ptr<DevServer>> start_dev_server(DevBackend backend, int port, ServerLimits limits = {});

// The same for the application: its embedded files and app.invoke.
Result<std::unique_ptr<DevServer>> start_dev_server(App& app, int port);

}  // namespace sorv::devserve
