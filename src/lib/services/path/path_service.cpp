// The path module ("plugin:path|..."): well-known folders by code, and paths
// joined, normalised and taken apart as text.
#include <unistd.h>

#include "services/factories.h"
#include "services/path/base_directory.h"
#include "services/path/path_text.h"

namespace sorv {
namespace {

// Reads the working directory into a 4096-byte buffer; if getcwd fails, "/" is used, so resolve
// always has an absolute base. c_str() cuts the buffer at the first NUL.
std::string current_dir() {
  std::string buffer(4096, '\0');
  if (!::getcwd(buffer.data(), buffer.size())) return "/";
  return buffer.c_str();
}

// Wraps a string as a JSON text payload for the commands that answer with text.
bridge::Payload text(std::string value) { return bridge::Payload::of_json(std::move(value)); }

class PathService final : public Service {
 public:
  PathService() {
    // Reads the user's folder settings, so it runs on a worker; the others
    // work on text alone and run where the call arrives.
    add_command("resolve_directory", resolve_directory);
    constexpr Runs here = Runs::WhereReceived;
    add_command(
        "join",
        [](const CommandCall& c) -> Result<bridge::Payload> {
          auto parts = c.arguments().get<std::vector<std::string>>("paths");
          if (!parts) return parts.error();
          // A later absolute part does not start afresh: ["a/", "/b", "../c"] pushes a, b, pops b,
          // pushes c, giving "a/c".
          return text(path::join(parts.value()));
        },
        here);
    add_command(
        "resolve",
        [](const CommandCall& c) -> Result<bridge::Payload> {
          auto parts = c.arguments().get<std::vector<std::string>>("paths");
          if (!parts) return parts.error();
          // The result depends on the shell's working directory at call time: from "/home/u",
          // ["a", "../b"] gives "/home/u/b".
          return text(path::resolve(parts.value(), current_dir()));
        },
        here);
    add_command("normalize", with_path([](const std::string& p) -> Result<bridge::Payload> {
                  return text(path::normalize(p));
                }),
                here);
    add_command("dirname", with_path([](const std::string& p) -> Result<bridge::Payload> {
                  return text(path::dirname(p));
                }),
                here);
    add_command("is_absolute", with_path([](const std::string& p) -> Result<bridge::Payload> {
                  return bridge::Payload::of_json(path::is_absolute(p));
                }),
                here);
    add_command("extname", with_path([](const std::string& p) -> Result<bridge::Payload> {
                  auto ext = path::extname(p);
                  // A missing extension is an error, not an empty text: ".bashrc" and "file." both
                  // fail here.
                  if (!ext) return make_error("path has no extension: " + p);
                  return text(*ext);
                }),
                here);
    add_command("basename", basename, here);
  }

  std::string_view name() const override { return "path"; }

 private:
  // Reads and checks the "path" argument once for each single-path command; a missing or non-text
  // "path" returns the argument error before f runs.
  template <class F>
  static CommandHandler with_path(F f) {
    return [f](const CommandCall& c) -> Result<bridge::Payload> {
      auto p = c.arguments().get<std::string>("path");
      if (!p) return p.error();
      return f(p.value());
    };
  }

  // "directory" is required and "path" optional; when given, it is joined onto the folder and the
  // whole result normalised, so "a/./b" becomes the folder plus "/a/b".
  static Result<bridge::Payload> resolve_directory(const CommandCall& call) {
    const auto args = call.arguments();
    auto code = args.get<std::int64_t>("directory");
    if (!code) return code.error();
    auto inner = args.optional<std::string>("path");
    if (!inner) return inner.error();
    auto folder = path::resolve_base_directory(code.value(), call.context.config.identifier);
    // An unknown code and a folder with no location both give this error.
    if (!folder) return make_error("unknown path");
    if (inner.value()) return text(path::join({*folder, *inner.value()}));
    return text(*folder);
  }

  // The suffix is removed only when it is longer than its dot and shorter than the name. With path
  // "/x/a.tar.gz", "gz" and ".gz" both give "a.tar". A name ".gz" stays as it is, and an empty ext
  // (suffix ".") strips nothing.
  static Result<bridge::Payload> basename(const CommandCall& call) {
    const auto args = call.arguments();
    auto p = args.get<std::string>("path");
    if (!p) return p.error();
    auto ext = args.get_or<std::string>("ext", "");
    if (!ext) return ext.error();
    auto name = path::basename(p.value());
    if (!name) return make_error("path has no file name: " + p.value());
    const std::string suffix = ext.value().starts_with('.') ? ext.value() : "." + ext.value();
    if (suffix.size() > 1 && name->size() > suffix.size() && name->ends_with(suffix))
      name->resize(name->size() - suffix.size());
    return text(*name);
  }
};

}  // namespace

std::unique_ptr<Service> make_path_service() { return std::make_unique<PathService>(); }

}  // namespace sorv
