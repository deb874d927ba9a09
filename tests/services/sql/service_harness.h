#pragma once
// Runs a shell service's command handlers directly, as the bridge would after
// its permission check, inside a made-up home with real folders and files.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/service.h"
#include "config/context.h"
#include "support/temp_home.h"

namespace sorv::datatest {

using test_support::kIdentifier;

using TempHome = test_support::TempHome;

// Answer of one call: the JSON answer, or the error text.
struct Answer {
  bool ok = false;
  nlohmann::json value;
  std::string error;
  std::string wire;  // the answer as the bridge writes it out
};

class ServiceCaller {
 public:
  ServiceCaller() { context_.config.identifier = kIdentifier; }

  Answer call(Service& service, const std::string& command, nlohmann::json args) const {
    const CommandSpec* spec = service.find_command(command);
    if (spec == nullptr) return Answer{false, nullptr, "no command " + command, ""};
    bridge::InvokeRequest request;
    request.command = "plugin:" + std::string(service.name()) + "|" + command;
    request.body = bridge::Payload::of_json(std::move(args));
    CommandCall call{request, service.name(), command, grants_, context_};
    auto result = run_and_wait(*spec, call);
    if (!result) return Answer{false, nullptr, result.error().message, ""};
    return Answer{true, result.value().value(), "", result.value().json_dump()};
  }

  const config::ShellContext& context() const { return context_; }

 private:
  config::ShellContext context_;
  std::vector<config::CommandGrant> grants_;
};

}  // namespace sorv::datatest
