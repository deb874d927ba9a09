// The permission tables compiled into the program, and how they meet the
// command tables of the services.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "app/registration.h"
#include "bridge/scope.h"
#include "bridge/url.h"
#include "config/access_data.h"
#include "support/temp_home.h"

namespace sorv::embedded {
// The grants text as linked into the program; listed() parses it as JSON with an "answered" part
// and an "unanswered" part.
extern const std::string_view config_grants;
}

namespace sorv::config {
namespace {

// A function-local static: it is loaded on the first call and shared by every test, and C++ makes
// its initialisation happen once.
const AccessTables& tables() {
  static const AccessTables loaded = load_access_tables();
  return loaded;
}

// Strips the 7-character "plugin:" prefix and keeps everything up to the '|'. For
// "plugin:http|fetch", '|' is at index 11, so substr(7, 4) gives "http".
std::string service_of(const std::string& command) { return command.substr(7, command.find('|') - 7); }

// The map is ordered, so begin and rbegin give the lowest and highest scope keys, 1 and 5.
TEST(AccessTables, Shape) {
  const auto& t = tables();
  EXPECT_TRUE(t.denied.empty());
  ASSERT_EQ(t.command_scopes.size(), 5u);
  EXPECT_EQ(t.command_scopes.begin()->first, 1u);
  EXPECT_EQ(t.command_scopes.rbegin()->first, 5u);
  ASSERT_EQ(t.global_scopes.size(), 2u);
  EXPECT_EQ(t.global_scopes.count("fs"), 1u);
  EXPECT_EQ(t.global_scopes.count("opener"), 1u);
}

// Every grant must be local, bound only to the window "main", and carry no webview patterns. Only
// http grants may name a scope, and that scope must exist in command_scopes.
TEST(AccessTables, EveryGrantIsLocalToTheMainWindow) {
  for (const auto& [name, list] : tables().allowed) {
    ASSERT_EQ(name.rfind("plugin:", 0), 0u) << name;
    ASSERT_NE(name.find('|'), std::string::npos) << name;
    ASSERT_FALSE(list.empty()) << name;
    for (const auto& grant : list) {
      EXPECT_EQ(grant.origin.kind, OriginKind::Kind::Local) << name;
      EXPECT_EQ(grant.window_patterns, std::vector<std::string>{"main"}) << name;
      EXPECT_TRUE(grant.webview_patterns.empty()) << name;
      if (grant.scope_id) {
        EXPECT_EQ(service_of(name), "http") << name;
        EXPECT_EQ(tables().command_scopes.count(*grant.scope_id), 1u) << name;
      }
    }
  }
}

// The full names of the commands that the grants file lists under `part`.
std::set<std::string> listed(const char* part) {
  // at() throws if the part is missing. Each item maps a service to an array of command names; for
  // example, {"sql": ["execute"]} yields "plugin:sql|execute".
  const auto grants = nlohmann::json::parse(embedded::config_grants);
  std::set<std::string> names;
  for (const auto& [service, commands] : grants.at(part).items())
    for (const auto& command : commands) names.insert("plugin:" + service + "|" + command.get<std::string>());
  return names;
}

// The full names of the commands that the application built as the program
// builds it (core modules and the nine services) answers.
std::set<std::string> handled() {
  test_support::TempHome home;
  ShellContext context;
  // The context is built with an empty asset table, and the application is built in DevServe mode,
  // which the start-up tests show runs without a display.
  build_context(context, AssetTable{});
  auto app =
      make_shell_builder(StartMode::DevServe).build(std::move(context), platform::make_headless_platform());
  // On a build failure the error is reported and an empty set is returned; the caller's
  // ASSERT_FALSE(handlers.empty()) then stops the test.
  EXPECT_TRUE(app) << app.error().message;
  std::set<std::string> names;
  if (!app) return names;
  for (const auto& service : app.value()->services())
    for (const auto& command : service->commands())
      names.insert("plugin:" + std::string(service->name()) + "|" + command.name);
  return names;
}

// A handler that the grants leave out on purpose: the check refuses it first.
const std::set<std::string> kUngrantedHandlers = {"plugin:opener|open_path"};

// A command is declared twice, as a grant and as a handler; this keeps the two
// in step. The grants list apart the commands that the shell grants but does
// not answer (they meet "Command <name> not found").
TEST(AccessTables, EveryHandlerHasAGrantAndEveryAnsweredGrantAHandler) {
  const auto answered = listed("answered");
  const auto unanswered = listed("unanswered");
  const auto handlers = handled();
  ASSERT_FALSE(handlers.empty());
  for (const auto& name : handlers) {
    // Handlers granted on purpose are left out of the answered check; the loop at the end of the
    // test handles them instead.
    if (kUngrantedHandlers.count(name) != 0) continue;
    EXPECT_EQ(answered.count(name), 1u) << name << " has a handler but is not granted as answered";
  }
  for (const auto& name : answered)
    EXPECT_EQ(handlers.count(name), 1u) << name << " is granted but no service answers it";
  for (const auto& name : unanswered)
    EXPECT_EQ(handlers.count(name), 0u) << name << " is answered by a service but granted as unanswered";
  // An ungranted handler must really exist, and it must be absent from the allowed table.
  for (const auto& name : kUngrantedHandlers) {
    EXPECT_EQ(handlers.count(name), 1u) << name;
    EXPECT_EQ(tables().allowed.count(name), 0u) << name;
  }
  std::set<std::string> granted;
  for (const auto& [name, list] : tables().allowed) granted.insert(name);
  std::set<std::string> both = answered;
  both.insert(unanswered.begin(), unanswered.end());
  // The allowed table must hold exactly the commands of both lists.
  EXPECT_EQ(granted, both);
  // The sum of the two sizes equals the size of the union only if no name appears in both lists.
  EXPECT_EQ(answered.size() + unanswered.size(), both.size()) << "a command is listed both ways";
}

// The allowed map is sorted by key. '-' sorts before '|', so "plugin:window-state|…" keys come
// before "plugin:window|…" keys.
TEST(AccessTables, KeysSortWindowStateBeforeWindow) {
  std::vector<std::string> order;
  std::set<std::string> services;
  for (const auto& [name, list] : tables().allowed) {
    std::string service = service_of(name);
    services.insert(service);
    // Only changes of service are recorded. If the recorded count equals the number of distinct
    // services, then each service's keys form one run.
    if (order.empty() || order.back() != service) order.push_back(service);
  }
  // Returns the index of a service in the order, or order.size() if the service never appears.
  auto at = [&](const char* s) { return std::find(order.begin(), order.end(), s) - order.begin(); };
  EXPECT_EQ(order.size(), services.size()) << "each service's keys are together";
  EXPECT_LT(at("window-state"), at("window"));
}

struct GrantCount {
  const char* command;
  // The expected scope id of each grant, in table order; an empty entry means a grant with no
  // scope.
  std::vector<std::optional<std::uint64_t>> scope_ids;
};

TEST(AccessTables, GrantCountsAndScopeIds) {
  // Each http command with a scope lists exactly one scoped grant, and their ids run from 1 to 5.
  std::vector<GrantCount> cases = {{"plugin:http|fetch", {std::nullopt, 1}},
                                   {"plugin:http|fetch_cancel", {2}},
                                   {"plugin:http|fetch_send", {std::nullopt, 3}},
                                   {"plugin:http|fetch_read_body", {std::nullopt, 4}},
                                   {"plugin:http|fetch_cancel_body", {5}},
                                   {"plugin:notification|notify", {std::nullopt, std::nullopt}},
                                   {"plugin:notification|request_permission", {std::nullopt, std::nullopt}},
                                   {"plugin:shell|open", {std::nullopt, std::nullopt}},
                                   {"plugin:sql|execute", {std::nullopt}},
                                   {"plugin:fs|scope-app-index", {std::nullopt}},
                                   {"plugin:app|shell_version", {std::nullopt}}};
  // The vector of size 3 holds three empty optionals, meaning three grants with no scope; the fs
  // commands get their "plugin:fs|" prefix in the loop below.
  for (const char* three :
       {"copy_file", "create", "fstat", "ftruncate", "lstat", "open", "read", "remove", "rename", "seek",
        "stat", "truncate", "unwatch", "watch", "write", "write_file", "write_text_file"})
    cases.push_back({three, std::vector<std::optional<std::uint64_t>>(3)});
  for (const char* four : {"exists", "mkdir", "read_dir", "read_file", "read_text_file",
                           "read_text_file_lines", "read_text_file_lines_next"})
    cases.push_back({four, std::vector<std::optional<std::uint64_t>>(4)});
  for (const auto& c : cases) {
    std::string name = c.command;
    if (name.find(':') == std::string::npos) name = "plugin:fs|" + name;
    auto it = tables().allowed.find(name);
    ASSERT_NE(it, tables().allowed.end()) << name;
    std::vector<std::optional<std::uint64_t>> ids;
    // The ids are compared in grant order, so the position of the scoped grant matters as well.
    for (const auto& g : it->second) ids.push_back(g.scope_id);
    EXPECT_EQ(ids, c.scope_ids) << name;
  }
}

// "plugin:opener|open_path" has a handler but no grant; "sql|execute" is refused because it lacks
// the "plugin:" prefix.
TEST(AccessTables, WhatIsNotGranted) {
  for (const char* name :
       {"plugin:opener|open_path", "plugin:shell|kill", "plugin:shell|stdin_write", "plugin:window|set_title",
        "plugin:window|close", "plugin:webview|create_webview", "plugin:store|unknown", "sql|execute"})
    EXPECT_EQ(tables().allowed.count(name), 0u) << name;
}

TEST(AccessTables, HttpScopesNameTheServiceHostAndLoopback) {
  auto origin = sorv::bridge::parse_url(SORV_SERVICE_ORIGIN);
  ASSERT_TRUE(origin);
  for (const auto& [id, scope] : tables().command_scopes) {
    ASSERT_EQ(scope.allow.size(), 2u) << id;
    // The port is appended only when the parsed origin has one.
    const std::string host_port = origin->port.empty() ? origin->host : origin->host + ":" + origin->port;
    EXPECT_EQ(scope.allow[0], nlohmann::json({{"url", "https://" + host_port + "/*"}}));
    EXPECT_EQ(scope.allow[1], nlohmann::json({{"url", "http://localhost:*"}}));
    EXPECT_TRUE(scope.deny.empty());
  }
}

// The service's port is part of its address: a scope without it would admit
// only the default port, and the update could not reach a service elsewhere.
TEST(AccessTables, TheServiceHostKeepsItsConfiguredPort) {
  struct Case {
    const char* origin;
    const char* host;
  };
  // These cases show how service_host behaves. It lowercases the host, drops a default port (443
  // for https, 80 for http), drops the path and a trailing slash, keeps IPv6 brackets, and gives
  // an empty string for text it cannot parse.
  const Case cases[] = {
      {"https://shop.example.com", "shop.example.com"},
      {"https://shop.example.com/", "shop.example.com"},
      {"https://Shop.Example.com:8443", "shop.example.com:8443"},
      {"https://shop.example.com:443", "shop.example.com"},
      {"http://localhost:8787", "localhost:8787"},
      {"http://shop.example.com:80/api", "shop.example.com"},
      {"http://[::1]:9000", "[::1]:9000"},
      {"not an origin", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(service_host(c.origin), c.host) << c.origin;

  config::ScopeGrant scope;
  scope.allow = {{{"url", "https://" + service_host("https://shop.example.com:8443") + "/*"}}};
  // A scope that keeps port 8443 admits that port only; it refuses both the default port and 8444.
  EXPECT_TRUE(sorv::bridge::check_http_url(scope, "https://shop.example.com:8443/velta/app.json").ok());
  EXPECT_FALSE(sorv::bridge::check_http_url(scope, "https://shop.example.com/velta/app.json").ok());
  EXPECT_FALSE(sorv::bridge::check_http_url(scope, "https://shop.example.com:8444/").ok());
}

TEST(AccessTables, GlobalScopesInOrder) {
  std::vector<std::string> fs;
  for (const auto& e : tables().global_scopes.at("fs").allow) fs.push_back(e.at("path"));
  std::vector<std::string> ten = {"$APPCONFIG",    "$APPCONFIG/*",    "$APPDATA",  "$APPDATA/*",
                                  "$APPLOCALDATA", "$APPLOCALDATA/*", "$APPCACHE", "$APPCACHE/*",
                                  "$APPLOG",       "$APPLOG/*"};
  std::vector<std::string> expected = ten;
  expected.insert(expected.end(), ten.begin(), ten.end());
  // The fs list is the ten paths twice, then the APPDATA pair twice and the DOWNLOAD pair twice:
  // 10 + 10 + 4 + 4 = 28 entries. Repeated entries are kept in place rather than merged.
  for (const char* e : {"$APPDATA", "$APPDATA/*", "$APPDATA", "$APPDATA/*", "$DOWNLOAD", "$DOWNLOAD/*",
                        "$DOWNLOAD", "$DOWNLOAD/*"})
    expected.push_back(e);
  EXPECT_EQ(fs, expected);
  std::vector<std::string> opener;
  for (const auto& e : tables().global_scopes.at("opener").allow) opener.push_back(e.at("url"));
  // The opener scope allows four URL patterns, in this order.
  EXPECT_EQ(opener, (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*"}));
  EXPECT_TRUE(tables().global_scopes.at("fs").deny.empty());
  EXPECT_TRUE(tables().global_scopes.at("opener").deny.empty());
}

}  // namespace
}  // namespace sorv::config
