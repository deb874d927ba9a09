#pragma once
// Scopes: what a granted command may reach (addresses, paths, programs).
// collect_scope gathers the entries that apply to one call; the check_*
// functions are what the HTTP, file, opener and process services call before
// they act. Every check reads the deny entries before the allow entries, and
// each refusal is the exact error text the front end receives.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/access.h"
#include "core/result.h"

namespace sorv::bridge {

// The allow and deny entries of every command scope that a matching grant
// names, plus the service's global scope.
config::ScopeGrant collect_scope(const config::AccessTables& tables, std::string_view service,
                                 const std::vector<config::CommandGrant>& grants);

// HTTP (plugin:http|fetch): entries {"url": pattern}. Refused with
// "url not allowed on the configured scope: " + the address as parsed
// (the text unchanged when it does not parse).
Result<void> check_http_url(const config::ScopeGrant& scope, std::string_view url);

// The folders that the file entries' first components stand for:
// "$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG", "$DOWNLOAD".
// A variable whose folder is unknown is absent, and entries naming it match nothing.
struct PathVariables {
  std::map<std::string, std::string> folders;
};

// The six folders of this user for the application `identifier`
// (roaming data, local data, local data + "/logs", Download).
PathVariables app_path_variables(const std::string& identifier);

// File service: entries {"path": pattern}. `path` is the path of the call,
// already joined to its base folder. Answers the path to act on (symbolic
// links resolved, canonical where it exists, "." and repeated "/" removed);
// refused with "forbidden path: " + path. Letter case counts, as it does in
// Linux file names.
Result<std::string> check_fs_path(const config::ScopeGrant& scope, const std::string& path,
                                  const PathVariables& variables);

// Opener (plugin:opener|open_url): entries {"url": glob} matched over the whole
// address, case-sensitive, "*" crossing "/"; an entry names no program, so a
// call that names one (`with`) matches nothing. Refused with
// "Not allowed to open url " + url.
Result<void> check_opener_url(const config::ScopeGrant& scope, std::string_view url,
                              std::optional<std::string_view> with = std::nullopt);

// Opener (plugin:opener|open_path): entries {"path": pattern} as for the file
// service. Refused with "Not allowed to open path " + path.
Result<void> check_opener_path(const config::ScopeGrant& scope, const std::string& path,
                               const PathVariables& variables,
                               std::optional<std::string_view> with = std::nullopt);

// Process service (plugin:shell|execute, spawn): entries
// {"name": program, "args": true | [exact arguments]} (no "args": no arguments).
// Refused with
// "program not allowed on the configured shell scope: " + program.
Result<void> check_shell_program(const config::ScopeGrant& scope, std::string_view program,
                                 const std::vector<std::string>& args);

}  // namespace sorv::bridge
