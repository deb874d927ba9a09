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

namespace sorv::nettest {

// HOME, XDG_CONFIG_HOME and XDG_DATA_HOME inside a fresh temporary folder,
// restored and removed afterwards. The Download folder is HOME/Downloads.
class TempHome {
 public:
  TempHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sorv-net-test-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    ::setenv("HOME", root_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    std::filesystem::create_directories(downloads());
  }
  ~TempHome() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path downloads() const { return root_ / "Downloads"; }
  std::filesystem::path local_data() const { return root_ / "data" / "com.sorv.merchant.desktop"; }

 private:
  std::filesystem::path root_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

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
    auto result = spec->run(call);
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
