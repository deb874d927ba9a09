// The development server for the application; apart from the server so that
// the server can be used (and tested) without an application.
#include "app/app.h"
#include "devserve/dev_server.h"

namespace sorv::devserve {

Result<std::unique_ptr<DevServer>> start_dev_server(App& app, int port) {
  DevBackend backend;
  backend.serve_asset = [&app](std::string_view path) {
    return config::serve_asset(app.context().assets, path);
  };
  backend.invoke = [&app](bridge::InvokeRequest request,
                          std::function<void(bridge::InvokeResponse)> respond) {
    app.invoke(std::move(request), std::move(respond));
  };
  return start_dev_server(std::move(backend), port);
}

}  // namespace sorv::devserve
