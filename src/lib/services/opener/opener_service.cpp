// The opener service ("plugin:opener|..."): addresses and folders opened with
// the desktop's handlers, each address checked against the opener scope.
#include "services/opener/opener_service.h"

#include <sys/stat.h>

#include "bridge/scope.h"
#include "services/path/path_text.h"

namespace sorv {

namespace {

class OpenerService final : public Service {
 public:
  // launcher_ is the only way any command here starts a program, so a test launcher sees every
  // call.
  OpenerService(OpenerSettings settings, Launcher launcher)
      : settings_(settings), launcher_(std::move(launcher)) {
    add_command("open_url", [this](const CommandCall& c) { return open_url(c); });
    add_command("open_path", [this](const CommandCall& c) { return open_path(c); });
    add_command("reveal_item_in_dir", [this](const CommandCall& c) { return reveal_item_in_dir(c); });
  }
  std::string_view name() const override { return "opener"; }
  std::vector<std::string> page_scripts() const override {
    // The link script is injected only when links should open externally; otherwise the page keeps
    // its own link handling.
    if (!settings_.open_links_externally) return {};
    return {std::string(embedded::script_opener_links)};
  }

 private:
  Result<bridge::Payload> open_with(const std::optional<std::string>& with, const std::string& target) {
    auto started = launcher_({with.value_or(kDesktopOpener), target});
    if (!started) return started.error();
    return bridge::Payload::null();
  }

  Result<bridge::Payload> open_url(const CommandCall& call) {
    const auto args = call.arguments();
    auto url = args.get<std::string>("url");
    if (!url) return url.error();
    auto with = args.optional<std::string>("with");
    if (!with) return with.error();
    // The scope check covers both the address and the program it would open with, before anything
    // is started.
    if (auto allowed = bridge::check_opener_url(call.scope(), url.value(), with.value()); !allowed)
      return allowed.error();
    return open_with(with.value(), url.value());
  }

  Result<bridge::Payload> open_path(const CommandCall& call) {
    const auto args = call.arguments();
    auto path = args.get<std::string>("path");
    if (!path) return path.error();
    auto with = args.optional<std::string>("with");
    if (!with) return with.error();
    // The path is checked against the scope with variables built from the app identifier.
    auto variables = bridge::app_path_variables(call.context.config.identifier);
    if (auto allowed = bridge::check_opener_path(call.scope(), path.value(), variables, with.value()); !allowed)
      return allowed.error();
    return open_with(with.value(), path.value());
  }

  // Shows the folder that holds the item (the first of `paths` when no `path`
  // is given); the desktop's opener cannot select the item itself.
  Result<bridge::Payload> reveal_item_in_dir(const CommandCall& call) {
    const auto args = call.arguments();
    auto path = args.optional<std::string>("path");
    if (!path) return path.error();
    // A missing `path` falls back to `paths`. A missing or non-list `paths` is reported as an
    // error about `path`, and an empty list leaves `path` unset, so the check below fails.
    if (!path.value()) {
      auto paths = args.get<std::vector<std::string>>("paths");
      if (!paths) return args.invalid("path", "a text");
      if (!paths.value().empty()) path.value() = paths.value().front();
    }
    if (!path.value()) return args.invalid("path", "a text");
    const std::string& item = *path.value();
    struct stat info {};
    // Only an absolute path that stat() finds is shown; a relative path fails as not existing.
    if (!path::is_absolute(item) || ::stat(item.c_str(), &info) != 0)
      return make_error("path does not exist: " + item);
    // The folder always opens with the desktop opener; this command reads no `with`.
    return open_with(std::nullopt, path::dirname(item));
  }

  OpenerSettings settings_;
  Launcher launcher_;
};

}  // namespace

std::unique_ptr<Service> make_opener_service(OpenerSettings settings, Launcher launcher) {
  return std::make_unique<OpenerService>(settings, std::move(launcher));
}

// The production form, starting programs through system_launcher().
std::unique_ptr<Service> make_opener_service(OpenerSettings settings) {
  return make_opener_service(settings, system_launcher());
}

}  // namespace sorv
