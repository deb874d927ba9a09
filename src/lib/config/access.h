#pragma once
// Permission data of the application context: which bridge commands the
// window may call, and the scopes that limit what a granted command reaches.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sorv::config {

struct OriginKind {
  enum class Kind { Local, Remote };
  Kind kind = Kind::Local;
  std::string url_pattern;  // remote grants only
};

struct CommandGrant {
  OriginKind origin;
  std::vector<std::string> window_patterns;
  std::vector<std::string> webview_patterns;
  std::optional<std::uint64_t> scope_id;
};

struct ScopeGrant {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

struct AccessTables {
  std::map<std::string, std::vector<CommandGrant>> allowed;
  std::map<std::string, std::vector<CommandGrant>> denied;
  std::map<std::uint64_t, ScopeGrant> command_scopes;
  std::map<std::string, ScopeGrant> global_scopes;
};

}  // namespace sorv::config
