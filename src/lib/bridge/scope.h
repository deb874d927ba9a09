#pragma once
// Scopes: what a granted command may reach (addresses, paths, programs).

#include <string>
#include <string_view>
#include <vector>

#include "config/access.h"

namespace sorv::bridge {

// The allow and deny entries of every command scope that a matching grant
// names, plus the service's global scope.
config::ScopeGrant collect_scope(const config::AccessTables& tables, std::string_view service,
                                 const std::vector<config::CommandGrant>& grants);

}  // namespace sorv::bridge
