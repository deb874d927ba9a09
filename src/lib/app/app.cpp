/*
 * Keeps the services in registration order and routes work to them in that order. Set-up stops at
 * the first failing service, and run() hands the platform a first-turn callback that creates the
 * configured windows, tells each service of them, then runs the set-up hook. Exit work and
 * clean-up run at most once. The window-host callbacks capture this App, so it must outlive its
 * windows.
 */
#include "app/app.h"

#include "app/fatal.h"
#include "app/faults.h"
#include "core/paths.h"

namespace sorv {

App::App(config::ShellContext context, std::unique_ptr<platform::Platform> platform,
         std::vector<std::unique_ptr<Service>> services, SetupHook setup,
         std::vector<WindowListener> listeners, CommandHandlerHook command_handler)
    : context_(std::move(context)),
      platform_(std::move(platform)),
      services_(std::move(services)),
      setup_(std::move(setup)),
      listeners_(std::move(listeners)),
      command_handler_(std::move(command_handler)) {}

App::~App() = default;

// Linear search; the first service with that name wins, and nullptr means none.
Service* App::service(std::string_view name) const {
  for (const auto& s : services_)
    if (s->name() == name) return s.get();
  return nullptr;
}

Result<void> App::setup_services() {
  if (faults::requested(faults::point::build)) return make_error("test fault: a service's set-up failed");
  for (const auto& s : services_) {
    // Later services are left unset-up; the error reads "service <name>: <message>".
    if (auto r = s->setup(*this); !r)
      return make_error("service " + std::string(s->name()) + ": " + r.error().message);
  }
  return ok();
}

int App::run(WindowMode mode) {
  int code = platform_->run([this, mode] {
    if (auto r = create_windows_and_run_setup(mode); !r)
      die_unrecoverable("Failed to setup app: " + r.error().message);
  });
  exit_work_and_cleanup();
  return code;
}

Result<void> App::create_windows_and_run_setup(WindowMode mode) {
  if (mode == WindowMode::Configured) {
    for (const auto& settings : context_.config.windows) {
      if (!settings.create) continue;
      if (faults::requested(faults::point::window))
        return make_error("failed to create window " + settings.label + ": test fault");
      auto window = platform_->create_window(settings, window_host());
      if (!window) return window.error();
      platform::Window& created = *window.value();
      // Services see each window before it is shown.
      for (const auto& s : services_) s->on_window_created(*this, created);
      // Shown only now, with its remembered placement already applied, so it
      // never appears somewhere else first.
      if (settings.visible && !created.is_visible()) {
        (void)created.show();
        if (settings.focus) (void)created.set_focus();
      }
    }
  }
  return setup_ ? setup_(*this) : ok();
}

void App::exit_work_and_cleanup() {
  // exchange returns the previous value, so a second call, whether from run() or the caller,
  // returns at once.
  if (exit_work_done_.exchange(true)) return;
  for (const auto& s : services_) s->on_exit(*this);
  platform_->cleanup();
}

platform::WindowHost App::window_host() {
  platform::WindowHost host;
  host.serve_asset = [this](std::string_view path) { return config::serve_asset(context_.assets, path); };
  host.invoke = [this](bridge::InvokeRequest request, Responder respond) {
    invoke(std::move(request), std::move(respond));
  };
  for (const auto& s : services_)
    for (auto& script : s->page_scripts()) host.page_scripts.push_back(std::move(script));
  host.on_event = [this](platform::Window& window, platform::WindowEvent& event) {
    for (const auto& s : services_) s->on_window_event(*this, window, event);
    for (const auto& listener : listeners_) listener(*this, window, event);
  };
  // An empty string when no local data directory can be found.
  host.data_directory = paths::local_data_dir(context_.config.identifier).value_or("");
  host.icon = context_.defaultWindowIcon;
  return host;
}

}  // namespace sorv
