/*
 * Defines the "app" bridge module, whose commands answer from the calling context's configuration
 * or from fixed values. It also assembles the core modules, with the path service first.
 */
#include "services/core_modules.h"

#include "services/factories.h"

namespace sorv {
namespace {

class AppModule final : public Service {
 public:
  AppModule() {
    // Every command of this module is registered to run where the call is received.
    constexpr Runs here = Runs::WhereReceived;
    add_command(
        "name", [](const CommandCall& c) { return answer(c.context.config.productName); }, here);
    add_command(
        "version", [](const CommandCall& c) { return answer(c.context.config.version); }, here);
    add_command(
        "identifier", [](const CommandCall& c) { return answer(c.context.config.identifier); }, here);
    // Answers JSON null rather than a string.
    add_command(
        "bundle_type", [](const CommandCall&) { return Result<bridge::Payload>(bridge::Payload::null()); },
        here);
    add_command(
        "shell_version", [](const CommandCall&) { return answer(SORV_VERSION); }, here);
  }
  std::string_view name() const override { return "app"; }

 private:
  // Wraps the text as a JSON string payload; this never returns an error.
  static Result<bridge::Payload> answer(std::string text) {
    return bridge::Payload::of_json(std::move(text));
  }
};

}  // namespace

std::unique_ptr<Service> make_app_module() { return std::make_unique<AppModule>(); }

std::vector<std::unique_ptr<Service>> make_core_modules() {
  std::vector<std::unique_ptr<Service>> modules;
  modules.push_back(make_path_service());
  modules.push_back(make_app_module());
  return modules;
}

}  // namespace sorv
