// The path module ("plugin:path|..."): well-known folders by code, and paths
// joined, normalised and taken apart as text.
#include <unistd.h>

#include "services/factories.h"
#include "services/path/base_directory.h"
#include "services/path/path_text.h"

namespace sorv {
namespace {

using nlohmann::json;

Error bad_args(const CommandCall& call, const char* key, const char* expected) {
  return make_error("invalid args `" + std::string(key) + "` for command `" + std::string(call.command) +
                    "`: expected " + expected);
}

Result<std::string> text_arg(const CommandCall& call, const char* key) {
  const json& args = call.args();
  if (!args.is_object() || !args.contains(key) || !args[key].is_string())
    return bad_args(call, key, "a text");
  return args[key].get<std::string>();
}

Result<std::vector<std::string>> texts_arg(const CommandCall& call, const char* key) {
  const json& args = call.args();
  if (!args.is_object() || !args.contains(key) || !args[key].is_array())
    return bad_args(call, key, "an array of texts");
  std::vector<std::string> parts;
  for (const auto& part : args[key]) {
    if (!part.is_string()) return bad_args(call, key, "an array of texts");
    parts.push_back(part.get<std::string>());
  }
  return parts;
}

std::string current_dir() {
  std::string buffer(4096, '\0');
  if (!::getcwd(buffer.data(), buffer.size())) return "/";
  return buffer.c_str();
}

bridge::Payload text(std::string value) { return bridge::Payload::of_json(std::move(value)); }

class PathService final : public Service {
 public:
  PathService() {
    add_command("resolve_directory", resolve_directory);
    add_command("join", [](const CommandCall& c) -> Result<bridge::Payload> {
      auto parts = texts_arg(c, "paths");
      if (!parts) return parts.error();
      return text(path::join(parts.value()));
    });
    add_command("resolve", [](const CommandCall& c) -> Result<bridge::Payload> {
      auto parts = texts_arg(c, "paths");
      if (!parts) return parts.error();
      return text(path::resolve(parts.value(), current_dir()));
    });
    add_command("normalize", with_path([](const std::string& p) -> Result<bridge::Payload> {
                  return text(path::normalize(p));
                }));
    add_command("dirname", with_path([](const std::string& p) -> Result<bridge::Payload> {
                  return text(path::dirname(p));
                }));
    add_command("is_absolute", with_path([](const std::string& p) -> Result<bridge::Payload> {
                  return bridge::Payload::of_json(path::is_absolute(p));
                }));
    add_command("extname", with_path([](const std::string& p) -> Result<bridge::Payload> {
                  auto ext = path::extname(p);
                  if (!ext) return make_error("path has no extension: " + p);
                  return text(*ext);
                }));
    add_command("basename", basename);
  }

  std::string_view name() const override { return "path"; }

 private:
  template <class F>
  static CommandHandler with_path(F f) {
    return [f](const CommandCall& c) -> Result<bridge::Payload> {
      auto p = text_arg(c, "path");
      if (!p) return p.error();
      return f(p.value());
    };
  }

  static Result<bridge::Payload> resolve_directory(const CommandCall& call) {
    const json& args = call.args();
    if (!args.is_object() || !args.contains("directory") || !args["directory"].is_number_integer())
      return bad_args(call, "directory", "a folder code");
    auto folder =
        path::resolve_base_directory(args["directory"].get<std::int64_t>(), call.context.config.identifier);
    if (!folder) return make_error("unknown path");
    if (args.contains("path") && args["path"].is_string()) return text(path::join({*folder, args["path"]}));
    return text(*folder);
  }

  static Result<bridge::Payload> basename(const CommandCall& call) {
    auto p = text_arg(call, "path");
    if (!p) return p.error();
    auto name = path::basename(p.value());
    if (!name) return make_error("path has no file name: " + p.value());
    const json& args = call.args();
    if (args.contains("ext") && args["ext"].is_string()) {
      std::string ext = args["ext"];
      if (!ext.empty() && ext.front() != '.') ext = "." + ext;
      if (ext.size() > 1 && name->size() > ext.size() && name->ends_with(ext))
        name->resize(name->size() - ext.size());
    }
    return text(*name);
  }
};

}  // namespace

std::unique_ptr<Service> make_path_service() { return std::make_unique<PathService>(); }

}  // namespace sorv
