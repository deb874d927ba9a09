#pragma once
// Development mode: the embedded front end and the bridge over HTTP on
// 127.0.0.1, for tests in a real browser. Every bridge call must carry the
// random token printed on the ready line.

#include <memory>
#include <string>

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
  virtual std::string token() const = 0;
  virtual void stop() = 0;
};

// Binds 127.0.0.1:port and serves until stopped. Bridge calls go to app.invoke.
Result<std::unique_ptr<DevServer>> start_dev_server(App& app, int port);

}  // namespace sorv::devserve
