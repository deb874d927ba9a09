#include "services/store/store_args.h"

#include <cmath>
#include <vector>

#include "core/paths.h"

namespace sorv::store {

using nlohmann::json;

namespace {

Error invalid_arg(const CommandCall& call, const char* key, const char* expected) {
  return make_error(std::string("invalid args `") + key + "` for command `" + std::string(call.command) +
                    "`: expected " + expected);
}

const json* find_arg(const CommandCall& call, const char* key) {
  const json& args = call.args();
  if (!args.is_object()) return nullptr;
  auto found = args.find(key);
  return found == args.end() ? nullptr : &*found;
}

// The parts of a relative path, "." dropped; nothing when it names no file or
// climbs out with "..".
std::optional<std::vector<std::string>> relative_parts(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.find('\0') != std::string::npos) return std::nullopt;
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto slash = std::min(path.find('/', start), path.size());
    std::string part = path.substr(start, slash - start);
    start = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return std::nullopt;
    parts.push_back(std::move(part));
  }
  if (parts.empty()) return std::nullopt;
  return parts;
}

}  // namespace

Result<std::string> text_arg(const CommandCall& call, const char* key) {
  const json* value = find_arg(call, key);
  if (value == nullptr || !value->is_string()) return invalid_arg(call, key, "a text");
  return value->get<std::string>();
}

Result<std::uint64_t> rid_arg(const CommandCall& call) {
  const json* value = find_arg(call, "rid");
  if (value != nullptr && value->is_number_unsigned()) return value->get<std::uint64_t>();
  if (value != nullptr && value->is_number_integer() && value->get<std::int64_t>() >= 0)
    return static_cast<std::uint64_t>(value->get<std::int64_t>());
  if (value != nullptr && value->is_number_float()) {
    const double number = value->get<double>();
    if (number >= 0 && number < 1.8e19 && std::floor(number) == number)
      return static_cast<std::uint64_t>(number);
  }
  return invalid_arg(call, "rid", "a resource id");
}

Error invalid_rid(std::uint64_t rid) {
  return make_error("The resource id " + std::to_string(rid) + " is invalid.");
}

Result<std::string> resolve_path(const CommandCall& call) {
  auto path = text_arg(call, "path");
  if (!path) return path.error();
  auto parts = relative_parts(path.value());
  if (!parts) return make_error("path must stay inside the application's data folder: " + path.value());
  auto folder = paths::roaming_data_dir(call.context.config.identifier);
  if (!folder) return make_error("unknown path");
  std::string full = *folder;
  for (const auto& part : *parts) full += "/" + part;
  return full;
}

LoadOptions load_options(const CommandCall& call) {
  LoadOptions options;
  const json* given = find_arg(call, "options");
  if (given == nullptr || !given->is_object()) return options;
  if (auto d = given->find("defaults"); d != given->end() && d->is_object()) options.defaults = *d;
  if (auto a = given->find("autoSave"); a != given->end()) {
    if (a->is_boolean() && !a->get<bool>()) options.save_delay.reset();
    if (a->is_number() && a->get<double>() >= 0)
      options.save_delay = std::chrono::milliseconds(static_cast<std::int64_t>(a->get<double>()));
  }
  options.create_new = given->value("createNew", false);
  options.override_defaults = given->value("overrideDefaults", false);
  return options;
}

}  // namespace sorv::store
