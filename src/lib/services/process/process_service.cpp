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

// Each page gets this through page_scripts. It ignores clicks the page already prevented. A link
// with a matching prefix is kept from navigating and posted as {path: href} to the bridge's open
// command, with the token header when the meta tag exists. A failed request is ignored, so a link
// the open pattern refuses simply does nothing.
const char* const kShellLinkScript = R"JS((function () {
  var prefixes = ['http://', 'https://', 'mailto:', 'tel:'];
  function token() {
    var meta = document.querySelector('meta[name="sorv-bridge-token"]');
    return meta ? meta.getAttribute('content') : null;
  }
  function onClick(event) {
    if (event.defaultPrevented) return;
    var link = event.target instanceof Element ? event.target.closest('a') : null;
    if (!link || link.target !== '_blank') return;
    var href = link.href;
    if (!prefixes.some(function (p) { return href.indexOf(p) === 0; })) return;
    event.preventDefault();
    var headers = { 'Content-Type': 'application/json' };
    var t = token();
    if (t) headers['X-Bridge-Token'] = t;
    fetch('/ipc/' + encodeURIComponent('plugin:shell|open'), {
      method: 'POST', headers: headers, body: JSON.stringify({ path: href })
    }).catch(function () {});
  }
  function attach() { document.body.addEventListener('click', onClick); }
  if (document.body) attach(); else document.addEventListener('DOMContentLoaded', attach);
})();)JS";

namespace {

using nlohmann::json;

// Builds messages like "invalid args `path` for command `open`: expected a text".
Error bad_args(const CommandCall& call, const char* key, const char* expected) {
  return make_error("invalid args `" + std::string(key) + "` for command `" + std::string(call.command) +
                    "`: expected " + expected);
}

// The pattern "open" admits: {"open": true} the default one, a text its own
// pattern, anything else none.
std::optional<std::string> open_pattern(const json& plugin_settings) {
  // Reads settings.shell.open; a missing or non-object "shell" admits nothing.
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
    // regex_search finds a match anywhere in the text, so a pattern must anchor itself, as the
    // default does with "^". The pattern is compiled again on every call.
    return std::regex_search(path, std::regex(*pattern, std::regex::ECMAScript));
  } catch (const std::regex_error&) {
    return false;  // a pattern that does not compile admits nothing
  }
}

// Only "program" is required. Non-text entries in "args", a non-text "cwd" and non-text "env"
// values are dropped silently rather than rejected, and a missing "options" reads as an empty
// object.
Result<process::ProgramRun> read_run(const CommandCall& call) {
  const json& args = call.args();
  if (!args.is_object() || !args.contains("program") || !args["program"].is_string())
    return bad_args(call, "program", "a text");
  process::ProgramRun run{args["program"], {}, {}, {}};
  if (args.contains("args") && args["args"].is_array())
    for (const auto& a : args["args"])
      if (a.is_string()) run.args.push_back(a);
  const json options = args.value("options", json::object());
  if (options.is_object() && options.contains("cwd") && options["cwd"].is_string()) run.cwd = options["cwd"];
  if (options.is_object() && options.contains("env") && options["env"].is_object())
    for (const auto& [k, v] : options["env"].items())
      if (v.is_string()) run.env[k] = v;
  return run;
}

// code and signal become JSON null when absent; both outputs are made valid UTF-8 before going
// into JSON.
json output_json(const process::ProgramOutput& out) {
  return {{"code", out.code ? json(*out.code) : json(nullptr)},
          {"signal", out.signal ? json(*out.signal) : json(nullptr)},
          {"stdout", text::to_valid_utf8(out.stdout_text)},
          {"stderr", text::to_valid_utf8(out.stderr_text)}};
}

class ProcessService final : public Service {
 public:
  // Only open needs instance state (the launcher), so it is bound through a lambda capturing this;
  // execute and spawn are static. None is given a Runs value, so each takes the default placement.
  explicit ProcessService(Launcher launcher) : launcher_(std::move(launcher)) {
    add_command("execute", execute);
    add_command("spawn", spawn);
    add_command("open", [this](const CommandCall& c) { return open(c); });
  }
  std::string_view name() const override { return "shell"; }
  std::vector<std::string> page_scripts() const override { return {kShellLinkScript}; }

 private:
  static Result<bridge::Payload> execute(const CommandCall& call) {
    auto run = read_run(call);
    if (!run) return run.error();
    // The scope decides before anything starts; a refused program never runs and the scope's error
    // is returned.
    if (auto allowed = bridge::check_shell_program(call.scope(), run.value().program, run.value().args);
        !allowed)
      return allowed.error();
    // Blocks until the program ends; its input is /dev/null.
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
    // Always reached once the scope admits the program, so the caller still learns whether the
    // scope would refuse it.
    return make_error("spawned programs are not supported; use execute");
  }

  Result<bridge::Payload> open(const CommandCall& call) {
    const json& args = call.args();
    if (!args.is_object() || !args.contains("path") || !args["path"].is_string())
      return bad_args(call, "path", "a text");
    std::string path = args["path"];
    // A non-null "with" is refused whatever the pattern says; "with": null counts as absent.
    bool names_program = args.contains("with") && !args["with"].is_null();
    if (names_program || !open_admits(call.context.config.pluginSettings, path))
      return make_error("address not allowed on the configured shell open scope: " + path);
    // The launcher gets the opener and the address as its argument list; its error is passed on,
    // and success answers null.
    auto started = launcher_({kDesktopOpener, path});
    if (!started) return started.error();
    return bridge::Payload::null();
  }

  Launcher launcher_;
};

}  // namespace

std::unique_ptr<Service> make_process_service(Launcher launcher) {
  return std::make_unique<ProcessService>(std::move(launcher));
}

// Uses the system launcher, which starts real processes.
std::unique_ptr<Service> make_process_service() { return make_process_service(system_launcher()); }

}  // namespace sorv
