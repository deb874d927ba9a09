#pragma once
// The application: the context, the platform, the registered services in
// registration order, the hooks, and the bridge that routes calls to services.

#include <atomic>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "app/service.h"
#include "bridge/payload.h"
#include "config/context.h"
#include "core/result.h"
#include "core/worker_pool.h"
#include "platform/platform.h"

namespace sorv {

using SetupHook = std::function<Result<void>(App&)>;
using WindowListener = std::function<void(App&, platform::Window&, platform::WindowEvent&)>;
using Responder = std::function<void(bridge::InvokeResponse)>;
// Handles a call that names no service; returns whether it handled it (and
// then answered it through the responder).
using CommandHandlerHook = std::function<bool(const bridge::InvokeRequest&, const Responder&)>;

// Which windows the event loop's first turn creates: the configured ones, or
// none (development mode serves the pages over HTTP instead).
enum class WindowMode { Configured, None };

class App {
 public:
  App(config::ShellContext context, std::unique_ptr<platform::Platform> platform,
      std::vector<std::unique_ptr<Service>> services, SetupHook setup, std::vector<WindowListener> listeners,
      CommandHandlerHook command_handler);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  const config::ShellContext& context() const { return context_; }
  platform::Platform& platform() { return *platform_; }
  WorkerPool& workers() { return workers_; }

  const std::vector<std::unique_ptr<Service>>& services() const { return services_; }
  Service* service(std::string_view name) const;
  template <class T>
  T* service_as(std::string_view name) const {
    return dynamic_cast<T*>(service(name));
  }

  // Runs each service's set-up in registration order (building the application).
  Result<void> setup_services();

  // The bridge: checks the call against the grants and runs it on a worker
  // thread, or on the calling thread before it returns when the command runs
  // where received and the body is small. The responder may be called on any
  // thread, exactly once.
  void invoke(bridge::InvokeRequest request, Responder respond);

  platform::Window* find_window(std::string_view label) { return platform_->find_window(label); }

  // Runs the event loop. On its first turn the configured windows are created
  // and the set-up hook runs; a failure there ends the process with 101.
  // Returns the exit code once exit work and clean-up are done.
  int run(WindowMode mode = WindowMode::Configured);
  // Asks the event loop to end with `code`.
  Result<void> request_exit(int code) { return platform_->request_exit(code); }
  // Exit work of every service, then the platform's clean-up; only the first
  // call does anything.
  void exit_work_and_cleanup();

  // The window-host callbacks used when creating a window.
  platform::WindowHost window_host();

 private:
  Result<void> create_windows_and_run_setup(WindowMode mode);
  void run_command(const CommandSpec& spec, const bridge::InvokeRequest& request, std::string_view service,
                   std::string_view command, const std::vector<config::CommandGrant>& grants,
                   const Responder& respond) const;

  config::ShellContext context_;
  std::unique_ptr<platform::Platform> platform_;
  std::vector<std::unique_ptr<Service>> services_;
  SetupHook setup_;
  std::vector<WindowListener> listeners_;
  CommandHandlerHook command_handler_;
  std::atomic<bool> exit_work_done_{false};
  // Declared last so it is destroyed first: workers still running a command
  // may reach the services and the context.
  WorkerPool workers_;
};

class Builder {
 public:
  // One service per bridge name; registering a name again replaces the earlier one.
  Builder& register_service(std::unique_ptr<Service> service);
  Builder& set_setup_hook(SetupHook hook);
  Builder& add_window_listener(WindowListener listener);
  Builder& set_command_handler(CommandHandlerHook handler);

  // Bridge names in registration order.
  std::vector<std::string> service_names() const;

  Result<std::unique_ptr<App>> build(config::ShellContext context,
                                     std::unique_ptr<platform::Platform> platform);

 private:
  std::vector<std::unique_ptr<Service>> services_;
  SetupHook setup_;
  std::vector<WindowListener> listeners_;
  CommandHandlerHook command_handler_;
};

}  // namespace sorv
