/*
 * Turns a store command's arguments into a checked file path under the roaming data folder and
 * into LoadOptions. resolve_path splits the requested path with relative_parts, refusing absolute
 * paths, NUL bytes and any "..", then joins the kept parts onto the folder. load_options starts
 * from the declared LoadOptions values and replaces each one the call supplies, returning the
 * first argument error it meets.
 */
#include "services/store/store_args.h"

#include <cmath>
#include <vector>

#include "core/paths.h"

namespace sorv::store {

using nlohmann::json;

namespace {

// The parts of a relative path, "." dropped; nothing when it names no file or
// climbs out with "..".
std::optional<std::vector<std::string>> relative_parts(const std::string& path) {
  // An empty path, a leading slash or an embedded NUL byte is refused before any splitting.
  if (path.empty() || path.front() == '/' || path.find('\0') != std::string::npos) return std::nullopt;
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The bound is inclusive so the text after the last slash is still taken. For "a//./b/" the
  // parts are "a" and "b": the empty parts and the "." part are skipped.
  while (start <= path.size()) {
    const auto slash = std::min(path.find('/', start), path.size());
    std::string part = path.substr(start, slash - start);
    start = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return std::nullopt;
    parts.push_back(std::move(part));
  }
  // A path made only of "." parts and slashes, such as "./", names no file and is refused.
  if (parts.empty()) return std::nullopt;
  return parts;
}

}  // namespace

Error invalid_rid(std::uint64_t rid) {
  return make_error("The resource id " + std::to_string(rid) + " is invalid.");
}

Result<std::string> resolve_path(const CommandCall& call) {
  auto path = call.arguments().get<std::string>("path");
  if (!path) return path.error();
  auto parts = relative_parts(path.value());
  if (!parts) return make_error("path must stay inside the application's data folder: " + path.value());
  auto folder = paths::roaming_data_dir(call.context.config.identifier);
  if (!folder) return make_error("unknown path");
  std::string full = *folder;
  // The kept parts are rejoined with single slashes, so "a//./b" becomes "<folder>/a/b".
  for (const auto& part : *parts) full += "/" + part;
  return full;
}

Result<LoadOptions> load_options(const CommandCall& call) {
  LoadOptions options;
  auto given = call.arguments().object_or_empty("options");
  if (!given) return given.error();
  const bridge::Arguments& args = given.value();
  auto defaults = args.optional<json>("defaults");
  if (!defaults) return defaults.error();
  if (defaults.value()) {
    if (!defaults.value()->is_object()) return args.invalid("defaults", "an object");
    options.defaults = std::move(*defaults.value());
  }
  // false: no delayed write; true: the usual delay; a number: its own delay.
  if (const json* auto_save = args.find("autoSave")) {
    if (auto_save->is_boolean()) {
      if (!auto_save->get<bool>()) options.save_delay.reset();
    } else if (auto_save->is_number() && auto_save->get<double>() >= 0) {
      // Fractions are cut off, so 250.9 gives 250 ms, and 0 gives a zero delay rather than none.
      options.save_delay = std::chrono::milliseconds(static_cast<std::int64_t>(auto_save->get<double>()));
    } else {
      return args.invalid("autoSave", "a boolean or a number of milliseconds of at least 0");
    }
  }
  // A missing createNew or overrideDefaults counts as false; a value of the wrong type is an
  // error.
  auto create_new = args.get_or("createNew", false);
  if (!create_new) return create_new.error();
  options.create_new = create_new.value();
  auto override_defaults = args.get_or("overrideDefaults", false);
  if (!override_defaults) return override_defaults.error();
  options.override_defaults = override_defaults.value();
  return options;
}

}  // namespace sorv::store
