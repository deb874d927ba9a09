/*
 * Collects services, hooks and window listeners through chained setters, then hands them all to a
 * new App in build, placing the core modules ahead of the registered services and running every
 * service's set-up. Each setter returns the builder so the calls chain. build moves out the
 * builder's services and hooks, and empties its service list.
 */
#include "app/app.h"
#include "services/core_modules.h"

namespace sorv {

// A second service with a name already registered replaces the first in its slot, so the first
// registration's position, and so its set-up order, is kept: registering "fs" twice leaves one
// "fs" where the first stood.
Builder& Builder::register_service(std::unique_ptr<Service> service) {
  for (auto& existing : services_) {
    if (existing->name() == service->name()) {
      existing = std::move(service);
      return *this;
    }
  }
  services_.push_back(std::move(service));
  return *this;
}

Builder& Builder::set_setup_hook(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

Builder& Builder::add_window_listener(WindowListener listener) {
  listeners_.push_back(std::move(listener));
  return *this;
}

Builder& Builder::set_command_handler(CommandHandlerHook handler) {
  command_handler_ = std::move(handler);
  return *this;
}

std::vector<std::string> Builder::service_names() const {
  std::vector<std::string> names;
  for (const auto& s : services_) names.emplace_back(s->name());
  return names;
}

Result<std::unique_ptr<App>> Builder::build(config::ShellContext context,
                                            std::unique_ptr<platform::Platform> platform) {
  // The shell's own core modules ("path", "app") come ahead of the registered
  // services and are set up first.
  std::vector<std::unique_ptr<Service>> services = make_core_modules();
  for (auto& s : services_) services.push_back(std::move(s));
  services_.clear();
  auto app = std::make_unique<App>(std::move(context), std::move(platform), std::move(services),
                                   std::move(setup_), std::move(listeners_), std::move(command_handler_));
  // When any service's set-up fails, its error is returned and the half-built App is destroyed
  // here.
  if (auto r = app->setup_services(); !r) return r.error();
  return app;
}

}  // namespace sorv
