/*
 * Turns the grant and scope JSON compiled into the program into the access tables.
 * load_access_tables parses both texts and writes the service host into the scope strings. It then
 * builds the allowed map from each service's command lists, the denied map from an optional
 * "denied" object, and the two scope maps. Every command grant made here is a local one that
 * carries the shared "windows" and "webviews" pattern lists, and grants_of decides how many grants
 * a command gets and which scope ids they point to. Malformed JSON or a missing key throws from
 * nlohmann's parse or at.
 */
#include "config/access_data.h"

#include <string_view>

#include "bridge/url.h"

namespace sorv::embedded {
extern const std::string_view config_grants;
extern const std::string_view config_scopes;
}  // namespace sorv::embedded

namespace sorv::config {
namespace {

using nlohmann::json;

void fill_in_host(json& value, const std::string& host) {
  if (value.is_string()) {
    std::string text = value.get<std::string>();
    static constexpr std::string_view kHost = "{service_host}";
    if (auto at = text.find(kHost); at != std::string::npos) value = text.replace(at, kHost.size(), host);
  } else if (value.is_structured()) {
    for (auto& item : value) fill_in_host(item, host);
  }
}

// A missing "allow" or "deny" list counts as empty, and entries are kept as raw JSON values.
ScopeGrant scope_grant(const json& data) {
  ScopeGrant scope;
  for (const auto& entry : data.value("allow", json::array())) scope.allow.push_back(entry);
  for (const auto& entry : data.value("deny", json::array())) scope.deny.push_back(entry);
  return scope;
}

CommandGrant local_grant(const json& grants, std::optional<std::uint64_t> scope_id) {
  CommandGrant grant;
  grant.origin.kind = OriginKind::Kind::Local;
  grant.window_patterns = grants.at("windows").get<std::vector<std::string>>();
  grant.webview_patterns = grants.at("webviews").get<std::vector<std::string>>();
  grant.scope_id = scope_id;
  return grant;
}

// One grant without a scope per command, unless "grants" spells out the
// command's grants (null for none, else a scope id); alike grants stay separate.
std::vector<CommandGrant> grants_of(const json& grants, const std::string& command) {
  const json& listed = grants.at("grants");
  auto it = listed.find(command);
  if (it == listed.end()) return {local_grant(grants, std::nullopt)};
  std::vector<CommandGrant> out;
  for (const auto& id : *it)
    out.push_back(local_grant(grants, id.is_null() ? std::nullopt : std::optional(id.get<std::uint64_t>())));
  return out;
}

}  // namespace

std::string service_host(std::string_view origin) {
  auto parsed = bridge::parse_url(origin);
  if (!parsed) return {};
  // The parser has already dropped a port that is the scheme's default.
  return parsed->port.empty() ? parsed->host : parsed->host + ":" + parsed->port;
}

AccessTables load_access_tables() {
  const json grants = json::parse(embedded::config_grants);
  json scopes = json::parse(embedded::config_scopes);
  fill_in_host(scopes, service_host(SORV_SERVICE_ORIGIN));

  AccessTables tables;
  // Granted alike; the split only records which of them a service answers.
  for (const char* part : {"answered", "unanswered"}) {
    for (const auto& [service, commands] : grants.at(part).items()) {
      for (const auto& command : commands) {
        // Names take the form "plugin:<service>|<command>": service "fs" with command "read" gives
        // "plugin:fs|read", which is also the key that grants_of looks up in "grants".
        std::string name = "plugin:" + service + "|" + command.get<std::string>();
        tables.allowed[name] = grants_of(grants, name);
      }
    }
  }
  for (const auto& [command, ids] : grants.value("denied", json::object()).items()) {
    for (const auto& id : ids)
      tables.denied[command].push_back(
          local_grant(grants, id.is_null() ? std::nullopt : std::optional(id.get<std::uint64_t>())));
  }
  // Scope ids arrive as JSON object keys, so they are text, and std::stoull throws when one is not
  // a number.
  for (const auto& [id, scope] : scopes.at("command_scopes").items())
    tables.command_scopes[std::stoull(id)] = scope_grant(scope);
  for (const auto& [service, scope] : scopes.at("global_scopes").items())
    tables.global_scopes[service] = scope_grant(scope);
  return tables;
}

}  // namespace sorv::config
