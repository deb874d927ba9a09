#pragma once
// The permission check of every bridge call.

#include <optional>
#include <string_view>
#include <vector>

#include "bridge/payload.h"
#include "config/access.h"

namespace sorv::bridge {

// The grants of `command` that match the call, in table order; nothing when
// the command is denied, absent from the table, or no grant matches.
std::optional<std::vector<config::CommandGrant>> find_grants(const config::AccessTables& tables,
                                                             std::string_view command,
                                                             std::string_view window_label,
                                                             std::string_view webview_label,
                                                             const Origin& origin);

}  // namespace sorv::bridge
