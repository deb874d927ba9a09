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
  // Closes the listener and ends every connection and socket. Calls still
  // waiting for their answer are answered 503 first.
  virtual void stop() = 0;
};

// What the server serves: the embedded files and the bridge.
struct DevBackend {
  std::function<std::optional<config::ServedAsset>(std::string_view path)> serve_asset;
  // Runs one bridge call; `respond` may be called on any thread, exactly once.
  std::function<void(bridge::InvokeRequest, std::function<void(bridge::InvokeResponse)>)> invoke;
};

// How much the server lets a client take. Connections are served from one
// event loop, so a connection that only waits costs a descriptor and nothing
// else; the time limits bound how long a client can hold one.
struct ServerLimits {
  // Requests read or answered at once. A request beyond them waits for its
  // turn (connections that only wait for a request, and bridge sockets, do
  // not count), and is answered 503 if its turn does not come in time.
  std::size_t max_requests = 64;
  int turn_timeout_ms = 10'000;
  // Bridge sockets open at once; an upgrade beyond them is answered 503.
  std::size_t max_sockets = 256;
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
