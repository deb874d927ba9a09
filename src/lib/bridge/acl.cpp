/*
 * Decides which grants let a plugin command through. A denied entry refuses it outright. Otherwise
 * each allowed grant is kept when its origin matches and either its webview or its window label
 * patterns match. An empty selection becomes nullopt, so a present result always holds at least
 * one grant.
 */
#include "bridge/acl.h"

#include "bridge/glob.h"
#include "bridge/url.h"
#include "bridge/url_pattern.h"

namespace sorv::bridge {
namespace {

bool origin_matches(const config::OriginKind& grant, const Origin& call) {
  // A local grant admits local calls only. A remote grant admits only remote calls whose URL and
  // pattern both parse and match, so a pattern or URL that fails to parse refuses the call.
  if (grant.kind == config::OriginKind::Kind::Local) return call.kind == Origin::Kind::Local;
  if (call.kind != Origin::Kind::Remote) return false;
  auto pattern = UrlPattern::parse(grant.url_pattern);
  auto page = parse_url(call.url);
  return pattern && page && pattern->matches(*page);
}

// Labels are matched whole and case-sensitively: "main" admits "main" only.
bool any_label_matches(const std::vector<std::string>& patterns, std::string_view label) {
  for (const auto& pattern : patterns)
    if (glob_match(pattern, label)) return true;
  return false;
}

}  // namespace

std::optional<std::vector<config::CommandGrant>> find_grants(const config::AccessTables& tables,
                                                             std::string_view command,
                                                             std::string_view window_label,
                                                             std::string_view webview_label,
                                                             const Origin& origin) {
  std::string name(command);
  // A denial outweighs any allowed grant for the same command.
  if (tables.denied.count(name) != 0) return std::nullopt;
  auto it = tables.allowed.find(name);
  if (it == tables.allowed.end()) return std::nullopt;
  std::vector<config::CommandGrant> kept;
  for (const auto& grant : it->second) {
    if (!origin_matches(grant.origin, origin)) continue;
    // The two pattern lists are alternatives: a grant whose window patterns match "main" admits
    // any webview in that window.
    if (any_label_matches(grant.webview_patterns, webview_label) ||
        any_label_matches(grant.window_patterns, window_label))
      kept.push_back(grant);
  }
  if (kept.empty()) return std::nullopt;
  return kept;
}

}  // namespace sorv::bridge
