// Placeholder bodies; the checks refuse everything until they are filled in.
#include "bridge/scope.h"

namespace sorv::bridge {

config::ScopeGrant collect_scope(const config::AccessTables&, std::string_view,
                                 const std::vector<config::CommandGrant>&) {
  return {};
}

Result<void> check_http_url(const config::ScopeGrant&, std::string_view url) {
  return make_error("url not allowed on the configured scope: " + std::string(url));
}

Result<std::string> check_fs_path(const config::ScopeGrant&, const std::string& path, const PathVariables&) {
  return make_error("forbidden path: " + path);
}

Result<void> check_opener_url(const config::ScopeGrant&, std::string_view url, std::optional<std::string_view>) {
  return make_error("Not allowed to open url " + std::string(url));
}

Result<void> check_opener_path(const config::ScopeGrant&, const std::string& path, const PathVariables&,
                               std::optional<std::string_view>) {
  return make_error("Not allowed to open path " + path);
}

Result<void> check_shell_program(const config::ScopeGrant&, std::string_view program,
                                 const std::vector<std::string>&) {
  return make_error("program not allowed on the configured shell scope: " + std::string(program));
}

}  // namespace sorv::bridge
