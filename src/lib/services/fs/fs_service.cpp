// The file service ("plugin:fs|..."): of its commands the page uses only
// write_file, the one registered here; the others that the grants name are
// answered "not found" by the dispatcher.
#include "bridge/path_scope.h"
#include "bridge/scope.h"
#include "core/paths.h"
#include "services/factories.h"
#include "services/fs/write_file.h"
#include "services/path/base_directory.h"
#include "services/path/path_text.h"

namespace sorv {
namespace {

class FsService final : public Service {
 public:
  FsService() { add_command("write_file", write_file); }
  std::string_view name() const override { return "fs"; }

 private:
  static Result<std::string> target_path(const CommandCall& call, const fs::WriteOptions& options) {
    auto header = call.request.headers.find("path");
    if (header == call.request.headers.end()) return make_error("missing file path");
    auto path = fs::decode_path_header(header->second);
    if (!path) return path;
    if (!options.base_dir || path::is_absolute(path.value())) return path;
    auto base = path::resolve_base_directory(*options.base_dir, call.context.config.identifier);
    if (!base) return make_error("unknown path");
    return *base + "/" + path.value();
  }

  // A fresh account has no Download folder until something is saved there;
  // it is made then, as a file manager would make it (0755, the user's own).
  static Result<void> make_download_folder(const std::string& target) {
    auto download = paths::download_dir();
    const std::size_t slash = target.rfind('/');
    if (!download || slash == std::string::npos) return ok();
    if (target.substr(0, slash) != bridge::canonical_leading_part(*download)) return ok();
    auto made = paths::ensure_download_dir();
    if (!made)
      return make_error("failed to open file at path: " + target + " with error: " + made.error().message);
    return ok();
  }

  static Result<bridge::Payload> write_file(const CommandCall& call) {
    bridge::Bytes converted;
    auto bytes = fs::body_bytes(call.request.body, converted);
    if (!bytes) return bytes.error();
    auto options_header = call.request.headers.find("options");
    fs::WriteOptions options = options_header == call.request.headers.end()
                                   ? fs::WriteOptions{}
                                   : fs::parse_write_options(options_header->second);
    auto path = target_path(call, options);
    if (!path) return path.error();
    auto variables = bridge::app_path_variables(call.context.config.identifier);
    auto allowed = bridge::check_fs_path(call.scope(), path.value(), variables);
    if (!allowed) return allowed.error();
    if (auto made = make_download_folder(allowed.value()); !made) return made.error();
    auto written = fs::write_bytes(allowed.value(), *bytes.value(), options);
    if (!written) return written.error();
    return bridge::Payload::null();
  }
};

}  // namespace

std::unique_ptr<Service> make_fs_service() { return std::make_unique<FsService>(); }

}  // namespace sorv
