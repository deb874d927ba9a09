#pragma once
// Reading the arguments of the key-value store's commands.

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/service.h"
#include "core/result.h"

namespace sorv::store {

struct LoadOptions {
  nlohmann::json defaults = nlohmann::json::object();
  std::optional<std::chrono::milliseconds> save_delay = std::chrono::milliseconds{100};  // `autoSave`
  bool create_new = false;
  bool override_defaults = false;
};

Error invalid_rid(std::uint64_t rid);

// The full path of the call's `path` inside the roaming data folder. Paths
// that would leave the folder (absolute, or with "..") are refused.
Result<std::string> resolve_path(const CommandCall& call);
Result<LoadOptions> load_options(const CommandCall& call);

}  // namespace sorv::store
