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

namespace sorv::datatest {

constexpr const char* kIdentifier = "com.sorv.merchant.desktop";

// A fresh home for one test: HOME and XDG_CONFIG_HOME point into a temporary
// folder that is removed afterwards.
class TempHome {
 public:
  TempHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sorv-data-test-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    remember("HOME");
    remember("XDG_CONFIG_HOME");
    ::setenv("HOME", root_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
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
  std::filesystem::path roaming() const { return root_ / "config" / kIdentifier; }

 private:
  void remember(const char* name) {
    const char* value = std::getenv(name);
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }

  std::filesystem::path root_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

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
    auto result = spec->run(call);
    if (!result) return Answer{false, nullptr, result.error().message, ""};
    return Answer{true, result.value().json, "", result.value().json_dump()};
  }

  const config::ShellContext& context() const { return context_; }

 private:
  config::ShellContext context_;
  std::vector<config::CommandGrant> grants_;
};

}  // namespace sorv::datatest
