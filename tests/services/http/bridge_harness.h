#pragma once
// Calls a shell service's commands the way the bridge does once a call has
// passed its permission check: with the application's real grants (so the
// scopes are the compiled-in ones), raw or JSON bodies and call headers, in a
// temporary home whose folders are real.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/service.h"
#include "bridge/acl.h"
#include "config/context.h"
#include "support/temp_home.h"

namespace sorv::nettest {

using TempHome = test_support::TempHome;

struct Answer {
  bool ok = false;
  bridge::Payload payload;
  std::string error;
  const nlohmann::json& json() const { return payload.json; }
};

struct Call {
  std::string command;
  bridge::Payload body = bridge::Payload::of_json(nlohmann::json::object());
  std::map<std::string, std::string> headers;
  std::string page_origin = "sorv://app";
};

class BridgeCaller {
 public:
  BridgeCaller() { config::build_context(context_, config::AssetTable{}); }

  config::ShellContext& context() { return context_; }

  Answer call(Service& service, const Call& c) const {
    const std::string full = "plugin:" + std::string(service.name()) + "|" + c.command;
    auto grants = bridge::find_grants(context_.access, full, "main", "main", bridge::Origin::local());
    if (!grants) return Answer{false, {}, "Command " + full + " not allowed by ACL"};
    const CommandSpec* spec = service.find_command(c.command);
    if (!spec) return Answer{false, {}, "Command " + c.command + " not found"};
    bridge::InvokeRequest request;
    request.command = full;
    request.body = c.body;
    request.headers = c.headers;
    request.page_origin = c.page_origin;
    CommandCall call{request, service.name(), c.command, *grants, context_};
    auto result = run_and_wait(*spec, call);
    if (!result) return Answer{false, {}, result.error().message};
    return Answer{true, std::move(result.value()), ""};
  }
  Answer call(Service& service, const std::string& command, nlohmann::json args) const {
    return call(service, Call{command, bridge::Payload::of_json(std::move(args)), {}, "sorv://app"});
  }

 private:
  config::ShellContext context_;
};

}  // namespace sorv::nettest
