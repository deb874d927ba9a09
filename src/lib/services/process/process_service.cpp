// The process service ("plugin:shell|..."): programs run only when the
// process scope names them (this application's scope names none), and
// addresses open with the desktop's opener when they match the configured
// pattern.
#include "services/process/process_service.h"

#include <regex>

#include "bridge/scope.h"
#include "core/utf8.h"
#include "services/process/run_program.h"

namespace sorv {

namespace {

using nlohmann::json;

// The pattern "open" admits: {"open": true} the default one, a text its own
// pattern, anything else none.
std::optional<std::string> open_pattern(const json& plugin_settings) {
  if (!plugin_settings.is_object() || !plugin_settings.contains("shell")) return std::nullopt;
  const json& shell = plugin_settings["shell"];
  if (!shell.is_object() || !shell.contains("open")) return std::nullopt;
  if (shell["open"].is_boolean())
    return shell["open"].get<bool>() ? std::optional<std::string>(kDefaultOpenPattern) : std::nullopt;
  if (shell["open"].is_string()) return shell["open"].get<std::string>();
  return std::nullopt;
}

bool open_admits(const json& plugin_settings, const std::string& path) {
  auto pattern = open_pattern(plugin_settings);
  if (!pattern) return false;
  try {
    return std::regex_search(path, std::regex(*pattern, std::regex::ECMAScript));
  } catch (const std::regex_error&) {
    return false;  // a pattern that does not compile admits nothing
  }
}

Result<process::ProgramRun> read_run(const CommandCall& call) {
  const auto args = call.arguments();
  auto program = args.get<std::string>("program");
  if (!program) return program.error();
  auto program_args = args.get_or("args", std::vector<std::string>());
  if (!program_args) return program_args.error();
  auto options = args.object_or_empty("options");
  if (!options) return options.error();
  auto cwd = options.value().optional<std::string>("cwd");
  if (!cwd) return cwd.error();
  auto env = options.value().get_or("env", std::map<std::string, std::string>());
  if (!env) return env.error();
  return process::ProgramRun{std::move(program).value(), std::move(program_args).value(),
                             std::move(cwd).value(), std::move(env).value()};
}

json output_json(const process::ProgramOutput& out) {
  return {{"code", out.code ? json(*out.code) : json(nullptr)},
          {"signal", out.signal ? json(*out.signal) : json(nullptr)},
          {"stdout", text::to_valid_utf8(out.stdout_text)},
          {"stderr", text::to_valid_utf8(out.stderr_text)}};
}

class ProcessService final : public Service {
 public:
  explicit ProcessService(Launcher launcher) : launcher_(std::move(launcher)) {
    add_command("execute", execute);
    add_command("spawn", spawn);
    add_command("open", [this](const CommandCall& c) { return open(c); });
  }
  std::string_view name() const override { return "shell"; }
  std::vector<std::string> page_scripts() const override { return {std::string(embedded::script_shell_links)}; }

 private:
  static Result<bridge::Payload> execute(const CommandCall& call) {
    auto run = read_run(call);
    if (!run) return run.error();
    if (auto allowed = bridge::check_shell_program(call.scope(), run.value().program, run.value().args);
        !allowed)
      return allowed.error();
    auto output = process::run_program(run.value());
    if (!output) return output.error();
    return bridge::Payload::of_json(output_json(output.value()));
  }

  // Spawned programs talk back over response channels, which this shell does
  // not offer; the scope still decides first, as for execute.
  static Result<bridge::Payload> spawn(const CommandCall& call) {
    auto run = read_run(call);
    if (!run) return run.error();
    if (auto allowed = bridge::check_shell_program(call.scope(), run.value().program, run.value().args);
        !allowed)
      return allowed.error();
    return make_error("spawned programs are not supported; use execute");
  }

  Result<bridge::Payload> open(const CommandCall& call) {
    const auto args = call.arguments();
    auto path = args.get<std::string>("path");
    if (!path) return path.error();
    if (args.has("with") || !open_admits(call.context.config.pluginSettings, path.value()))
      return make_error("address not allowed on the configured shell open scope: " + path.value());
    auto started = launcher_({kDesktopOpener, path.value()});
    if (!started) return started.error();
    return bridge::Payload::null();
  }

  Launcher launcher_;
};

}  // namespace

std::unique_ptr<Service> make_process_service(Launcher launcher) {
  return std::make_unique<ProcessService>(std::move(launcher));
}

std::unique_ptr<Service> make_process_service() { return make_process_service(system_launcher()); }

}  // namespace sorv
