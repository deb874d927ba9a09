#include "bridge/scope.h"

#include <algorithm>
#include <map>

#include "bridge/glob.h"
#include "bridge/path_scope.h"
#include "bridge/url.h"
#include "bridge/url_pattern.h"

namespace sorv::bridge {
namespace {

using Entries = std::vector<nlohmann::json>;

const std::string* text_of(const nlohmann::json& entry, const char* key) {
  if (!entry.is_object()) return nullptr;
  auto it = entry.find(key);
  return it != entry.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

// Deny entries are read first: one match refuses whatever the allow entries say.
template <class Matches>
bool admitted(const config::ScopeGrant& scope, Matches matches) {
  if (std::any_of(scope.deny.begin(), scope.deny.end(), matches)) return false;
  return std::any_of(scope.allow.begin(), scope.allow.end(), matches);
}

bool url_entry_matches(const nlohmann::json& entry, const Url& url) {
  const std::string* text = text_of(entry, "url");
  if (!text) return false;
  auto pattern = UrlPattern::parse(*text);
  return pattern && pattern->matches(url);
}

// The folders of the path variables as the file entries use them: as written,
// and in canonical form, so a path already in canonical form (through a linked
// home folder, say) still matches. A folder's canonical form is looked up once
// for all the entries of one check, not once for each entry that names it.
class FolderForms {
 public:
  explicit FolderForms(const PathVariables& variables) : variables_(variables) {}

  // An entry's folder patterns: its variable replaced by each form of the folder.
  std::vector<std::string> patterns(const std::string& entry) {
    std::size_t slash = entry.find('/');
    std::string first = entry.substr(0, slash);
    std::string rest = slash == std::string::npos ? "" : entry.substr(slash);
    if (first.empty() || first[0] != '$') return {lexically_clean(entry)};
    auto folder = variables_.folders.find(first);
    if (folder == variables_.folders.end()) return {};
    auto known = forms_.find(first);
    if (known == forms_.end()) {
      Forms forms{glob_escape(lexically_clean(folder->second)),
                  glob_escape(canonical_leading_part(folder->second))};
      known = forms_.emplace(first, std::move(forms)).first;
    }
    std::vector<std::string> patterns = {known->second.written + rest};
    if (known->second.canonical != known->second.written) patterns.push_back(known->second.canonical + rest);
    return patterns;
  }

 private:
  struct Forms {
    std::string written, canonical;
  };
  const PathVariables& variables_;
  std::map<std::string, Forms> forms_;
};

bool path_entry_matches(const nlohmann::json& entry, const std::string& path, FolderForms& folders) {
  const std::string* text = text_of(entry, "path");
  if (!text) return false;
  // Letter case is compared exactly: on Linux "~/downloads" is another
  // folder than "~/Downloads", not a way into it.
  GlobOptions options;
  options.literal_separator = true;
  for (const auto& pattern : folders.patterns(*text))
    if (glob_match(pattern, path, options)) return true;
  return false;
}

void append(Entries& to, const Entries& from) { to.insert(to.end(), from.begin(), from.end()); }

}  // namespace

config::ScopeGrant collect_scope(const config::AccessTables& tables, std::string_view service,
                                 const std::vector<config::CommandGrant>& grants) {
  config::ScopeGrant scope;
  for (const auto& grant : grants) {
    if (!grant.scope_id) continue;
    auto it = tables.command_scopes.find(*grant.scope_id);
    if (it == tables.command_scopes.end()) continue;
    append(scope.allow, it->second.allow);
    append(scope.deny, it->second.deny);
  }
  if (auto it = tables.global_scopes.find(std::string(service)); it != tables.global_scopes.end()) {
    append(scope.allow, it->second.allow);
    append(scope.deny, it->second.deny);
  }
  return scope;
}

Result<void> check_http_url(const config::ScopeGrant& scope, std::string_view url) {
  auto parsed = parse_url(url);
  if (!parsed) return make_error("url not allowed on the configured scope: " + std::string(url));
  if (!admitted(scope, [&](const nlohmann::json& e) { return url_entry_matches(e, *parsed); }))
    return make_error("url not allowed on the configured scope: " + parsed->serialize());
  return ok();
}

Result<std::string> check_fs_path(const config::ScopeGrant& scope, const std::string& path,
                                  const PathVariables& variables) {
  auto resolved = resolve_scoped_path(path);
  FolderForms folders(variables);
  if (!resolved ||
      !admitted(scope, [&](const nlohmann::json& e) { return path_entry_matches(e, *resolved, folders); }))
    return make_error("forbidden path: " + path);
  return *resolved;
}

Result<void> check_opener_url(const config::ScopeGrant& scope, std::string_view url,
                              std::optional<std::string_view> with) {
  auto matches = [&](const nlohmann::json& entry) {
    const std::string* text = text_of(entry, "url");
    return text && !with && glob_match(*text, url);
  };
  if (!admitted(scope, matches)) return make_error("Not allowed to open url " + std::string(url));
  return ok();
}

Result<void> check_opener_path(const config::ScopeGrant& scope, const std::string& path,
                               const PathVariables& variables, std::optional<std::string_view> with) {
  auto resolved = resolve_scoped_path(path);
  FolderForms folders(variables);
  auto matches = [&](const nlohmann::json& entry) {
    return !with && path_entry_matches(entry, *resolved, folders);
  };
  if (!resolved || !admitted(scope, matches)) return make_error("Not allowed to open path " + path);
  return ok();
}

Result<void> check_shell_program(const config::ScopeGrant& scope, std::string_view program,
                                 const std::vector<std::string>& args) {
  auto matches = [&](const nlohmann::json& entry) {
    const std::string* name = text_of(entry, "name");
    if (!name || *name != program) return false;
    // "args": true admits any arguments, a list exactly those; without it, none.
    auto allowed = entry.find("args");
    if (allowed == entry.end() || *allowed == false) return args.empty();
    if (*allowed == true) return true;
    return allowed->is_array() && *allowed == nlohmann::json(args);
  };
  if (!admitted(scope, matches))
    return make_error("program not allowed on the configured shell scope: " + std::string(program));
  return ok();
}

}  // namespace sorv::bridge
